#pragma once

#include "dataset/DataPacket.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// The values of one statement's parameters, numbered as they are added: Add answers the placeholder
// ("?1", "?2", ...) to write into the statement text, which may use it any number of times. A text
// equal to one added before answers that one's placeholder, so that a search whose keys each come in
// several clauses binds each pattern once.
class TSqlParameters final
{
public:
    QString Add(const QVariant& Value);
    const QVariantList& Values() const noexcept { return FValues; }

private:
    QVariantList FValues;
    QHash<QString, qsizetype> FTexts; // text value -> its number
};

// Parts joined by Connective (" and ", " OR ", ...), in order. Up to a few dozen parts are simply
// joined; more are split into halves in parentheses, each joined the same way, so that the
// expression's depth grows with the logarithm of their number: SQLite refuses expressions nested more
// than 1000 deep, and a plain chain of n parts is nested n deep.
QString JoinBalanced(const QStringList& Parts, const QString& Connective);

// One key of a search: a code key ("#12") with its number, or a text key with its text.
struct TSearchKey
{
    QString Text; // a text key: the text searched for ("##12" searches for "#12")
    bool IsCode = false;
    int Code = 0; // a code key: the entry code
};

// The results of TSearchKeyParser::Parse.
inline constexpr int SearchParseOk = 0;
inline constexpr int SearchParseFailed = 2;

// The words that join the key groups, by operator: 0 " and " (every key must match), 1 " or " (any).
const QStringList& SearchKeyOperators();

// Turns the keys the user typed into a condition over a list of columns.
//
// Splitting (CommaTextToList): blanks (characters 1 to 32) and commas separate keys; a key in double quotes
// runs to the closing quote (a doubled quote inside stands for one; without a closing quote the key runs to
// the end) and may hold blanks and commas; two commas with only blanks between them make an empty key, and so
// does a comma at the very end. Keys lose their leading and trailing blanks.
// Classifying: an empty key fails the parse; "#" and a number is a code key (anything but an integer
// after the "#" fails); "##" and a text searches for "#" and that text; every other key, "#" alone
// included, is a text key.
// The condition: one parenthesised group per key, joined by the operator's word (JoinBalanced, so that
// as many keys as the search bar takes make a statement SQLite runs), the whole in parentheses; a code key's
// group compares FCodeColumn with the number, a text key's group holds when any column, in list order, is
// like "%" + key + "%" (our like(): "%", "_" and "[" keep their pattern meaning; letter case and accents are
// ignored). Numbers and patterns are parameters.
class TSearchKeyParser final
{
public:
    TSearchKeyParser() = default; // no keys, no columns, no code column, operator 0

    void SetColumns(const QString& Text); // FColumns := Text without leading and trailing blanks
    // SearchParseOk and the condition (empty without keys or columns: then the keys are not even
    // classified), or SearchParseFailed. The condition's placeholders are added to Parameters.
    int Parse(QString& Clause, TSqlParameters& Parameters) const;
    // The condition of keys AcceptKeys took, over the columns (empty without keys or columns). The
    // condition's placeholders are added to Parameters.
    QString Condition(const QList<TSearchKey>& Keys, TSqlParameters& Parameters) const;
    // The form of one column test: %1 the column, %2 the pattern's placeholder.
    static QString GetLikeFormat();

    // The keys of a text, split as described above.
    static QStringList SplitKeys(const QString& Text);
    // The keys classified; false when one is empty or a code key's number is no integer.
    static bool ClassifyKeys(const QStringList& Keys, QList<TSearchKey>& Classified);
    // The rule a search applies to its keys, split and classified once: true (Keys empty) when Text
    // holds no key; false when Operator is outside SearchKeyOperators or ClassifyKeys refuses a key;
    // else true with the keys classified.
    static bool AcceptKeys(const QString& Text, int Operator, QList<TSearchKey>& Keys);
    // The like pattern of a text key.
    static QString KeyPattern(const QString& Text);

    QString FKeys;
    QString FColumns; // column names joined by commas
    quint8 FOperator = 0;
    QString FCodeColumn;
};

// The two computed fields of a search's entries that let ascending orders put the newest first: the code
// negated, and the modification date as a number of days, negated.
namespace SearchResultFields {
inline const QString ReverseCreationOrder = QStringLiteral("ReverseCreationOrder");
inline const QString ReverseDateModified = QStringLiteral("ReverseDateModified");
} // namespace SearchResultFields

// The select list of a search, "SELECT" and the entries' code, dates, category, title, keywords,
// password flag, source and comments, then the two computed fields of SearchResultFields. Extra
// columns may follow (", Bookmarks.Ordering").
QString SearchSelectList();
// The types of the computed fields of a search's entries packet.
const QList<TFieldDef>& SearchFieldTypes();

// Which parts of an entry a search reads, and how its keys combine.
struct TSearchScope
{
    bool Titles = false;
    bool Keywords = false;
    bool Comments = false;
    bool Source = false;
    bool CategoryNames = false;
    bool FileNames = false;
    bool AnyKey = false; // operator 1
};

// The search index narrows a search: from the keys, a select of entry codes that holds every entry
// the exact condition of those keys can match (the entries' searched texts and file names are in
// trigram indexes over their fold; the category names are few and read directly). The statement then
// checks only these entries with the exact condition, so the rows are those of a full scan. A key gives
// the index nothing to go by when its pattern holds no run of three characters between its wildcards
// (after folding); when the keys leave every entry possible, the answer is empty and the search reads
// every row.
QString SearchCandidatesSelect(const QList<TSearchKey>& Keys, const TSearchScope& Scope,
                               TSqlParameters& Parameters);
