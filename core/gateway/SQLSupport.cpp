/*
 * Builds the pieces of SQL text that differ between databases: literals, qualified names,
 * comparisons, joins and date expressions. The base assistant supplies common forms, and the SQL
 * Server and SQLite assistants override those they write differently. Both build joins through one
 * shared helper, which calls back into the dialect for its way of writing names. Operator numbers
 * index the comparison formats and their display names alike, so the two tables must stay in step.
 * Callers get the program's dialect from SQLAssistant.
 */
#include "SQLSupport.h"

#include "db/SqlDatabase.h"

#include <QLocale>

#include <cmath>

namespace {
QString Quoted(const QString& Text, QChar Quote)
{
    QString doubled = Text;
    // Doubling comes before the enclosing quotes are added, or those would be doubled too. With a
    // single quote, it's becomes 'it''s'.
    doubled.replace(Quote, QString(2, Quote));
    return Quote + doubled + Quote;
}

// Splits a name at its first "." into table and field; false for a name without one.
bool SplitName(const QString& Name, QString& Table, QString& Field)
{
    const qsizetype dot = Name.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    // Only the first dot separates: a.b.c gives table a and field b.c. Without a dot both outputs
    // stay untouched.
    Table = Name.left(dot);
    Field = Name.mid(dot + 1);
    return true;
}

QString JoinWord(int Kind)
{
    // The index is the join kind; 5 and 6 repeat the texts of 0 and 1, and a kind outside the
    // table becomes a plain join.
    static const char* const words[] = {" left join ",        " right join ", " left outer join ",
                                        " right outer join ", " inner join ", " left join ",
                                        " right join "};
    return QString::fromLatin1(Kind >= 0 && Kind < int(std::size(words)) ? words[Kind] : " join ");
}

// Left is copied in as it stands, so the result of one call can be the Left of the next to chain
// joins. In SQLite, kind 4 with A.x and B.y on Left A gives: A inner join B on "A"."x" = "B"."y".
QString Join(const ISQLAssistant& Sql, const QString& Left, const QString& LeftTable,
             const QString& LeftField, const QString& RightTable, const QString& RightField, int Kind)
{
    return Left + JoinWord(Kind) + RightTable + QStringLiteral(" on ") +
           Sql.QualifiedName(LeftTable, LeftField) + QStringLiteral(" = ") +
           Sql.QualifiedName(RightTable, RightField);
}
} // namespace

// --- TSQLAssistant -----------------------------------------------------------------------------------------

TSQLAssistant::TSQLAssistant() = default;

QString TSQLAssistant::DateToSQL(const QDate& Date) const
{
    // Month and day are not padded with zeros: 5 March 2024 becomes 3/5/2024.
    return QStringLiteral("%1/%2/%3").arg(Date.month()).arg(Date.day()).arg(Date.year());
}

QString TSQLAssistant::DateTimeToSQL(const QDateTime& Value) const
{
    // The C locale keeps the text independent of the user's regional settings. Without an AM/PM
    // mark in the format, hh runs from 00 to 23.
    return QLocale::c().toString(Value, QStringLiteral("MM/dd/yyyy hh:mm:ss"));
}

QString TSQLAssistant::DescendingKeyword() const
{
    return QStringLiteral("desc");
}

QString TSQLAssistant::FloatToSQL(double Value, int Precision, int Digits) const
{
    // Rounding to significant digits goes through text and back: 1234.567 with Precision 3 and
    // Digits 2 becomes 1230, then 1230.00. A Precision of 0 or less skips this step, as do
    // infinities and NaN.
    if (Precision > 0 && std::isfinite(Value))
        Value = QString::number(Value, 'g', Precision).toDouble();
    return QString::number(Value, 'f', std::max(Digits, 0));
}

QString TSQLAssistant::ComparisonFormat(int Operator) const
{
    // The position is the operator number, in the order of ComparisonNames. In the like forms only
    // %1 is replaced and the other percent signs remain as SQL wildcards, so operator 10 with abc
    // gives like '%abc%'. Operator 13 has no entry and takes the fallback, as does a number out of
    // range.
    static const char* const formats[] = {
        " = %1",        " <> %1",           " > %1",           " >= %1",      " < %1",
        " <= %1",       " like '%1%'",      " not like '%1%'", " like '%%1'", " not like '%%1'",
        " like '%%1%'", " not like '%%1%'", " is null ",
    };
    return QString::fromLatin1(Operator >= 0 && Operator < int(std::size(formats)) ? formats[Operator]
                                                                                   : " is not null ");
}

void TSQLAssistant::ConvertWildcards(QString& Text) const
{
    // Changes the caller's text in place: a*b? becomes a%b_ with the default wildcards, which a
    // derived dialect may replace.
    Text.replace(QLatin1Char('*'), FWildcardAny);
    Text.replace(QLatin1Char('?'), FWildcardOne);
}

QString TSQLAssistant::QuoteString(const QString& Text) const
{
    return Quoted(Text, QLatin1Char('\''));
}

QString TSQLAssistant::LowerExpression(const QString& Expression) const
{
    return QStringLiteral("lower(") + Expression + QStringLiteral(") ");
}

void TSQLAssistant::NoOperation() const {}

QString TSQLAssistant::QualifiedName(const QString& Table, const QString& Field) const
{
    return Table + QLatin1Char('.') + Field;
}

QString TSQLAssistant::QualifyName(const QString& Name) const
{
    QString table, field;
    // QualifiedName is virtual, so a dialect that overrides only that method still gets its own
    // form for dotted names.
    return SplitName(Name, table, field) ? QualifiedName(table, field) : Name;
}

QString TSQLAssistant::CountExpression() const
{
    return QStringLiteral(" count(*) ");
}

QString TSQLAssistant::JoinClause(const QString&, const QString&, const QString&, const QString&,
                                  const QString&, int) const
{
    // The base class knows no join syntax and returns an empty text; a dialect that supports joins
    // must override this.
    return QString();
}

QString TSQLAssistant::DateTimeToNumber(const QString& Expression) const
{
    return QStringLiteral("cast(") + Expression + QStringLiteral(" as float)");
}

// --- TSQLServerSQLAssistant --------------------------------------------------------------------------------

QString TSQLServerSQLAssistant::DateTimeToSQL(const QDateTime& Value) const
{
    // The year comes first and milliseconds are kept: 2024/03/05 14:07:09.250.
    return QLocale::c().toString(Value, QStringLiteral("yyyy/MM/dd hh:mm:ss.zzz"));
}

QString TSQLServerSQLAssistant::LowerExpression(const QString& Expression) const
{
    return Expression;
}

QString TSQLServerSQLAssistant::QualifiedName(const QString& Table, const QString& Field) const
{
    return QLatin1Char('[') + Table + QStringLiteral("].[") + Field + QLatin1Char(']');
}

QString TSQLServerSQLAssistant::QualifyName(const QString& Name) const
{
    QString table, field;
    return SplitName(Name, table, field) ? QualifiedName(table, field)
                                         : QLatin1Char('[') + Name + QLatin1Char(']');
}

QString TSQLServerSQLAssistant::JoinClause(const QString& Left, const QString& LeftTable,
                                           const QString& LeftField, const QString& RightTable,
                                           const QString& RightField, int Kind) const
{
    // Passing this object makes the helper write the names of the on condition in this dialect's
    // brackets.
    return Join(*this, Left, LeftTable, LeftField, RightTable, RightField, Kind);
}

// --- TSQLiteSQLAssistant -----------------------------------------------------------------------------------

QString TSQLiteSQLAssistant::DateToSQL(const QDate& Date) const
{
    return SqlDateText(Date);
}

QString TSQLiteSQLAssistant::DateTimeToSQL(const QDateTime& Value) const
{
    // The form yyyy-MM-dd hh:mm:ss is 19 characters long; the cut drops whatever follows the
    // seconds, so that stored and compared texts have the same length.
    return SqlDateTimeText(Value.date(), Value.time()).left(19);
}

QString TSQLiteSQLAssistant::LowerExpression(const QString& Expression) const
{
    return Expression;
}

QString TSQLiteSQLAssistant::QualifiedName(const QString& Table, const QString& Field) const
{
    // Each part is quoted by itself, so the dot stays outside the quotes as the separator, and a
    // double quote within a name is doubled.
    return Quoted(Table, QLatin1Char('"')) + QLatin1Char('.') + Quoted(Field, QLatin1Char('"'));
}

QString TSQLiteSQLAssistant::QualifyName(const QString& Name) const
{
    QString table, field;
    return SplitName(Name, table, field) ? QualifiedName(table, field) : Quoted(Name, QLatin1Char('"'));
}

QString TSQLiteSQLAssistant::JoinClause(const QString& Left, const QString& LeftTable,
                                        const QString& LeftField, const QString& RightTable,
                                        const QString& RightField, int Kind) const
{
    return Join(*this, Left, LeftTable, LeftField, RightTable, RightField, Kind);
}

QString TSQLiteSQLAssistant::DateTimeToNumber(const QString& Expression) const
{
    // SQLite's julianday counts days with a fraction, so a difference of 0.5 is twelve hours.
    return QStringLiteral("julianday(") + Expression + QLatin1Char(')');
}

// --- tables ------------------------------------------------------------------------------------------------

const QStringList& ComparisonNames()
{
    // The index is the operator number given to ComparisonFormat: 6 is "begins with" here and like
    // '%1%' there. Inserting or moving a name without the same change there would pair it with
    // another comparison.
    static const QStringList names{
        QStringLiteral("is"),
        QStringLiteral("is not"),
        QStringLiteral("is greater than"),
        QStringLiteral("is greater or equal to"),
        QStringLiteral("is less than"),
        QStringLiteral("is less or equal to"),
        QStringLiteral("begins with"),
        QStringLiteral("does not begin with"),
        QStringLiteral("ends with"),
        QStringLiteral("does not end with"),
        QStringLiteral("contains"),
        QStringLiteral("does not contain"),
        QStringLiteral("is null"),
        QStringLiteral("is not null"),
    };
    return names;
}

const QStringList& ConnectiveNames()
{
    static const QStringList names{QStringLiteral("and"), QStringLiteral("or")};
    return names;
}

const ISQLAssistant& SQLAssistant()
{
    // One instance, made at the first call, serves all callers, and the reference stays valid
    // until the program ends. The choice of dialect is made here alone, since callers see only the
    // interface.
    static const TSQLiteSQLAssistant assistant;
    return assistant;
}
