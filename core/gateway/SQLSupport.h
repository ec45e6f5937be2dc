#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

// The SQL dialects: what one database writes differently from another lives here and nowhere else.
// Statements keep values out of their text: a date, a number or a text that comes from the user or from
// data is a bound parameter; the texts these classes make are either such a parameter's value as the
// dialect reads it (DateToSQL, DateTimeToSQL) or pieces of statement text built from the program's own
// names.
class ISQLAssistant
{
public:
    virtual ~ISQLAssistant() = default;

    // A date, and a date with its time, as the dialect reads them.
    virtual QString DateToSQL(const QDate& Date) const = 0;
    virtual QString DateTimeToSQL(const QDateTime& Value) const = 0;
    virtual QString DescendingKeyword() const = 0;
    // A fixed-point number with "." as the decimal separator, Digits decimals, rounded to Precision
    // significant digits first.
    virtual QString FloatToSQL(double Value, int Precision, int Digits) const = 0;
    // The comparison of operator 0 to 13 (ComparisonNames) as a QString::arg format: %1 is the operand.
    // For the six like forms the operand stands inside a literal, so it must be a text whose single
    // quotes are doubled (QuoteString without its enclosing quotes); the others take any operand.
    virtual QString ComparisonFormat(int Operator) const = 0;
    // Every "*" becomes the dialect's any-run wildcard and every "?" its one-character wildcard.
    virtual void ConvertWildcards(QString& Text) const = 0;
    // Text as a string literal: between single quotes, a quote inside doubled.
    virtual QString QuoteString(const QString& Text) const = 0;
    // The expression in lower case where the dialect compares with regard to letter case.
    virtual QString LowerExpression(const QString& Expression) const = 0;
    virtual void NoOperation() const = 0;
    virtual QString QualifiedName(const QString& Table, const QString& Field) const = 0;
    // A name with a "." is split at its first "." into QualifiedName (before, after).
    virtual QString QualifyName(const QString& Name) const = 0;
    virtual QString CountExpression() const = 0;
    // Left joined with RightTable on LeftTable.LeftField = RightTable.RightField; Kind 0 left, 1 right,
    // 2 left outer, 3 right outer, 4 inner, 5 left, 6 right.
    virtual QString JoinClause(const QString& Left, const QString& LeftTable, const QString& LeftField,
                               const QString& RightTable, const QString& RightField, int Kind) const = 0;
    // A date-time expression as a number of days, for orders and arithmetic.
    virtual QString DateTimeToNumber(const QString& Expression) const = 0;
};

// What most dialects share; dialects derive from it.
class TSQLAssistant : public ISQLAssistant
{
public:
    TSQLAssistant();

    QString DateToSQL(const QDate& Date) const override;          // "m/d/yyyy"
    QString DateTimeToSQL(const QDateTime& Value) const override; // "MM/dd/yyyy hh:mm:ss"
    QString DescendingKeyword() const override;                   // "desc"
    QString FloatToSQL(double Value, int Precision, int Digits) const override;
    QString ComparisonFormat(int Operator) const override;
    void ConvertWildcards(QString& Text) const override;
    QString QuoteString(const QString& Text) const override;
    QString LowerExpression(const QString& Expression) const override; // "lower(" + Expression + ") "
    void NoOperation() const override;
    QString QualifiedName(const QString& Table, const QString& Field) const override; // Table.Field
    QString QualifyName(const QString& Name) const override;                          // other names unchanged
    QString CountExpression() const override;                                         // " count(*) "
    QString JoinClause(const QString& Left, const QString& LeftTable, const QString& LeftField,
                       const QString& RightTable, const QString& RightField, int Kind) const override; // ""
    QString DateTimeToNumber(const QString& Expression) const override; // "cast(" + Expression + " as float)"

protected:
    QString FWildcardAny = QStringLiteral("%"); // in place of "*"
    QString FWildcardOne = QStringLiteral("_"); // in place of "?"
};

// Microsoft SQL Server.
class TSQLServerSQLAssistant : public TSQLAssistant
{
public:
    QString DateTimeToSQL(const QDateTime& Value) const override;      // "yyyy/MM/dd hh:mm:ss.zzz"
    QString LowerExpression(const QString& Expression) const override; // unchanged: it ignores case
    QString QualifiedName(const QString& Table, const QString& Field) const override; // [Table].[Field]
    QString QualifyName(const QString& Name) const override; // other names between "[" and "]"
    QString JoinClause(const QString& Left, const QString& LeftTable, const QString& LeftField,
                       const QString& RightTable, const QString& RightField, int Kind) const override;
};

// SQLite as Lorvane keeps it: dates are the texts "yyyy-MM-dd hh:mm:ss", which compare as the dates do;
// texts compare ignoring letter case and accents (the collation and like() of every connection).
class TSQLiteSQLAssistant final : public TSQLAssistant
{
public:
    QString DateToSQL(const QDate& Date) const override;               // "yyyy-MM-dd"
    QString DateTimeToSQL(const QDateTime& Value) const override;      // "yyyy-MM-dd hh:mm:ss"
    QString LowerExpression(const QString& Expression) const override; // unchanged: it ignores case
    QString QualifiedName(const QString& Table, const QString& Field) const override; // "Table"."Field"
    QString QualifyName(const QString& Name) const override; // other names between double quotes
    QString JoinClause(const QString& Left, const QString& LeftTable, const QString& LeftField,
                       const QString& RightTable, const QString& RightField, int Kind) const override;
    QString DateTimeToNumber(const QString& Expression) const override; // "julianday(" + Expression + ")"
};

// The display names of the comparison operators 0 to 13 and of the two connectives.
const QStringList& ComparisonNames();
const QStringList& ConnectiveNames();

// The dialect of the program's database.
const ISQLAssistant& SQLAssistant();
