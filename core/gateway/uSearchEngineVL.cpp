#include "uSearchEngineVL.h"

#include "GenLib.h"
#include "SQLSupport.h"

#include "SchemaNames.h"
#include "db/TextFold.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {
bool IsBlank(QChar ch)
{
    return ch.unicode() <= 32;
}

QString TrimBlanks(const QString& text)
{
    qsizetype first = 0, last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

// --- the search index --------------------------------------------------------------------------------------

namespace S = Schema;

// The one column of every select of codes below.
const QString CodeColumn = QStringLiteral("Code");

// Trigrams: a shorter run is no help.
constexpr size_t ShortestIndexedRun = 3;
// With keys that must all match and category names searched, each key gives its own set; the first few
// narrow enough.
constexpr int MostIntersectedKeys = 4;

// A set of entry codes: none, every entry, or the rows of a select whose one column is named Code.
struct TCodes
{
    enum TKind
    {
        None,
        All,
        Some
    } Kind = None;
    QString Select;

    static TCodes Of(QString select) { return TCodes{Some, std::move(select)}; }
};

QString Operand(const TCodes& codes)
{
    return QStringLiteral("SELECT %1 FROM (").arg(CodeColumn) + codes.Select + QLatin1Char(')');
}

TCodes Union(const TCodes& a, const TCodes& b)
{
    if (a.Kind == TCodes::All || b.Kind == TCodes::All)
        return TCodes{TCodes::All, {}};
    if (a.Kind == TCodes::None)
        return b;
    if (b.Kind == TCodes::None)
        return a;
    return TCodes::Of(Operand(a) + QStringLiteral(" UNION ") + Operand(b));
}

TCodes Intersect(const TCodes& a, const TCodes& b)
{
    if (a.Kind == TCodes::None || b.Kind == TCodes::None)
        return TCodes{};
    if (a.Kind == TCodes::All)
        return b;
    if (b.Kind == TCodes::All)
        return a;
    return TCodes::Of(Operand(a) + QStringLiteral(" INTERSECT ") + Operand(b));
}

// The trigrams of a run that together cover each of its characters: one at every third character, and
// the run's last three. A row that holds the run holds all of them. The ones between (for "report"
// "epo" and "por" beside "rep" and "ort") narrow the rows little, as a text that holds the ones
// around them mostly holds them too, while the index reads every row list it is asked for.
std::vector<size_t> TrigramStarts(size_t length)
{
    std::vector<size_t> starts;
    if (length < ShortestIndexedRun)
        return starts;
    for (size_t at = 0; at + ShortestIndexedRun <= length; at += ShortestIndexedRun)
        starts.push_back(at);
    if (starts.back() + ShortestIndexedRun < length)
        starts.push_back(length - ShortestIndexedRun);
    return starts;
}

// The query of a text key for the trigram indexes: the covering trigrams of each run of its folded
// pattern that has three characters or more, all required ("rep" AND "ort" ...); empty when it has none.
// The indexes keep no positions, so this finds the rows that hold the trigrams anywhere in a column:
// every row that holds the runs, and a few more, which the exact condition then leaves out.
QString Phrases(const QString& text)
{
    const QByteArray pattern = TSearchKeyParser::KeyPattern(text).toUtf8();
    QStringList trigrams;
    for (const std::u32string& run :
         TextFold::LikePattern::FromUtf8(pattern.constData(), int(pattern.size()), 0).LiteralRuns()) {
        // A code point that only a byte outside UTF-8 folds to cannot be written as a key: no help.
        if (std::any_of(run.begin(), run.end(), [](char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }))
            continue;
        for (size_t at : TrigramStarts(run.size())) {
            QString trigram = QString::fromUcs4(run.data() + at, qsizetype(ShortestIndexedRun));
            trigram.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            trigram = QLatin1Char('"') + trigram + QLatin1Char('"');
            if (!trigrams.contains(trigram))
                trigrams.append(trigram);
        }
    }
    return trigrams.join(QStringLiteral(" AND "));
}

// The rows of an index (an entry's or a file's code) that match query.
QString IndexMatch(QLatin1String index, const QString& query, TSqlParameters& parameters)
{
    return QStringLiteral("SELECT rowid AS %1 FROM %2 WHERE %2 MATCH %3")
        .arg(CodeColumn, index, parameters.Add(query));
}

TCodes EntriesMatching(const QString& columnFilter, const QString& query, TSqlParameters& parameters)
{
    const QString filtered =
        columnFilter.isEmpty() ? query : columnFilter + QLatin1Char('(') + query + QLatin1Char(')');
    return TCodes::Of(IndexMatch(S::EntrySearchIndex::Table, filtered, parameters));
}

TCodes EntriesWithFilesMatching(const QString& query, TSqlParameters& parameters)
{
    namespace F = S::EntryFiles;
    return TCodes::Of(
        QStringLiteral("SELECT %1 AS %2 FROM %3 WHERE %4 IN (").arg(F::Entry, CodeColumn, F::Table, F::Code) +
        IndexMatch(S::EntryFileSearchIndex::Table, query, parameters) + QLatin1Char(')'));
}

TCodes EntriesInCategoriesNamed(const QList<const TSearchKey*>& keys, TSqlParameters& parameters)
{
    QStringList tests;
    for (const TSearchKey* key : keys)
        tests.append(TSearchKeyParser::GetLikeFormat().arg(
            S::Categories::Name, parameters.Add(TSearchKeyParser::KeyPattern(key->Text))));
    return TCodes::Of(QStringLiteral("SELECT %1 AS %2 FROM %3 WHERE %4 IN (SELECT %5 FROM %6 WHERE ")
                          .arg(S::Entries::Code, CodeColumn, S::Entries::Table, S::Entries::Category,
                               S::Categories::Code, S::Categories::Table) +
                      JoinBalanced(tests, QStringLiteral(" OR ")) + QStringLiteral(")"));
}

TCodes Codes(const QList<const TSearchKey*>& keys, TSqlParameters& parameters)
{
    if (keys.isEmpty())
        return TCodes{};
    QStringList codes;
    for (const TSearchKey* key : keys)
        codes.append(QString::number(key->Code));
    return TCodes::Of(
        QStringLiteral("SELECT value AS %1 FROM json_each(%2)")
            .arg(CodeColumn, parameters.Add(QString(QLatin1Char('[') + codes.join(QLatin1Char(',')) +
                                                    QLatin1Char(']')))));
}

QString Grouped(const QStringList& phrases, const QString& connective)
{
    QStringList groups;
    for (const QString& p : phrases)
        groups.append(QLatin1Char('(') + p + QLatin1Char(')'));
    return groups.join(connective);
}
} // namespace

QString SearchSelectList()
{
    namespace E = S::Entries;
    QStringList columns;
    for (QLatin1String column : {E::Code, E::DateCreated, E::DateModified, E::Category, E::Title, E::Keywords,
                                 E::PasswordProtected, E::Source, E::Comments})
        columns.append(S::Qualified(E::Table, column));
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(", -%1 AS %2, -%3 AS %4")
               .arg(S::Qualified(E::Table, E::Code), SearchResultFields::ReverseCreationOrder,
                    SQLAssistant().DateTimeToNumber(S::Qualified(E::Table, E::DateModified)),
                    SearchResultFields::ReverseDateModified);
}

const QList<TFieldDef>& SearchFieldTypes()
{
    static const QList<TFieldDef> types{{SearchResultFields::ReverseCreationOrder, TFieldType::Integer, 0},
                                        {SearchResultFields::ReverseDateModified, TFieldType::Float, 0}};
    return types;
}

// --- TSqlParameters ----------------------------------------------------------------------------------------

QString TSqlParameters::Add(const QVariant& Value)
{
    const bool text = Value.typeId() == QMetaType::QString;
    if (text) {
        const auto known = FTexts.constFind(Value.toString());
        if (known != FTexts.cend())
            return QLatin1Char('?') + QString::number(known.value());
    }
    FValues.append(Value);
    if (text)
        FTexts.insert(Value.toString(), FValues.size());
    return QLatin1Char('?') + QString::number(FValues.size());
}

QString JoinBalanced(const QStringList& Parts, const QString& Connective)
{
    // A chain this long is nested well within SQLite's limit, and short searches keep their plain text.
    constexpr qsizetype MostChained = 32;
    if (Parts.size() <= MostChained)
        return Parts.join(Connective);
    const qsizetype half = Parts.size() / 2;
    return QLatin1Char('(') + JoinBalanced(Parts.mid(0, half), Connective) + QLatin1Char(')') + Connective +
           QLatin1Char('(') + JoinBalanced(Parts.mid(half), Connective) + QLatin1Char(')');
}

// --- TSearchKeyParser --------------------------------------------------------------------------------------

const QStringList& SearchKeyOperators()
{
    static const QStringList words{QStringLiteral(" and "), QStringLiteral(" or ")};
    return words;
}

void TSearchKeyParser::SetColumns(const QString& Text)
{
    FColumns = TrimBlanks(Text);
}

QString TSearchKeyParser::GetLikeFormat()
{
    return QStringLiteral("%1 LIKE %2");
}

QString TSearchKeyParser::KeyPattern(const QString& Text)
{
    return QLatin1Char('%') + Text + QLatin1Char('%');
}

QStringList TSearchKeyParser::SplitKeys(const QString& Text)
{
    QStringList keys = CommaTextToList(Text);
    for (QString& key : keys)
        key = TrimBlanks(key);
    return keys;
}

bool TSearchKeyParser::ClassifyKeys(const QStringList& Keys, QList<TSearchKey>& Classified)
{
    Classified.clear();
    for (const QString& text : Keys) {
        if (text.isEmpty())
            return false;
        TSearchKey key;
        if (text.size() > 1 && text[0] == QLatin1Char('#') && text[1] != QLatin1Char('#')) {
            bool ok = false;
            key.Code = text.mid(1).toInt(&ok, 10);
            if (!ok)
                return false;
            key.IsCode = true;
        } else if (text.size() > 1 && text[0] == QLatin1Char('#')) {
            key.Text = text.mid(1);
        } else {
            key.Text = text;
        }
        Classified.append(key);
    }
    return true;
}

bool TSearchKeyParser::AcceptKeys(const QString& Text, int Operator, QList<TSearchKey>& Keys)
{
    Keys.clear();
    const QStringList keys = SplitKeys(Text);
    if (keys.isEmpty())
        return true;
    if (Operator < 0 || Operator >= SearchKeyOperators().size())
        return false;
    return ClassifyKeys(keys, Keys);
}

int TSearchKeyParser::Parse(QString& Clause, TSqlParameters& Parameters) const
{
    Clause.clear();
    if (FColumns.isEmpty())
        return SearchParseOk;
    QList<TSearchKey> keys;
    if (!AcceptKeys(FKeys, FOperator, keys))
        return SearchParseFailed;
    Clause = Condition(keys, Parameters);
    return SearchParseOk;
}

QString TSearchKeyParser::Condition(const QList<TSearchKey>& Keys, TSqlParameters& Parameters) const
{
    if (Keys.isEmpty() || FColumns.isEmpty() || FOperator >= SearchKeyOperators().size())
        return QString();
    QStringList columns;
    for (const QString& column : FColumns.split(QLatin1Char(',')))
        if (!TrimBlanks(column).isEmpty())
            columns.append(TrimBlanks(column));
    QStringList groups;
    for (const TSearchKey& key : Keys) {
        if (key.IsCode) {
            groups.append(QStringLiteral("(%1 = %2)").arg(FCodeColumn, Parameters.Add(key.Code)));
            continue;
        }
        const QString pattern = Parameters.Add(KeyPattern(key.Text));
        QStringList tests;
        for (const QString& column : columns)
            tests.append(GetLikeFormat().arg(column, pattern));
        groups.append(QLatin1Char('(') + tests.join(QStringLiteral(" or ")) + QLatin1Char(')'));
    }
    return QLatin1Char('(') + JoinBalanced(groups, SearchKeyOperators()[FOperator]) + QLatin1Char(')');
}

// --- the search index --------------------------------------------------------------------------------------

QString SearchCandidatesSelect(const QList<TSearchKey>& Keys, const TSearchScope& Scope,
                               TSqlParameters& Statement)
{
    // The placeholders reach the statement only with a select that uses them.
    TSqlParameters Parameters = Statement;
    QStringList columns;
    for (const auto& [on, name] : {std::pair{Scope.Titles, S::EntrySearchIndex::Title},
                                   std::pair{Scope.Keywords, S::EntrySearchIndex::Keywords},
                                   std::pair{Scope.Comments, S::EntrySearchIndex::Comments},
                                   std::pair{Scope.Source, S::EntrySearchIndex::Source}})
        if (on)
            columns.append(name);
    const bool texts = !columns.isEmpty();
    const QString filter = columns.size() == 4
                               ? QString()
                               : QLatin1Char('{') + columns.join(QLatin1Char(' ')) + QStringLiteral("} : ");

    QList<const TSearchKey*> codeKeys, textKeys;
    QStringList phrases; // of the text keys that have some
    bool allServed = true;
    for (const TSearchKey& key : Keys) {
        if (key.IsCode) {
            codeKeys.append(&key);
            continue;
        }
        textKeys.append(&key);
        const QString p = Phrases(key.Text);
        if (p.isEmpty())
            allServed = false;
        else
            phrases.append(p);
    }

    TCodes entries; // what the condition over the entries' columns can match
    TCodes files;   // what the condition over one file's name can match
    if (!Scope.AnyKey) {
        if (!codeKeys.isEmpty()) {
            // The entry must have the code of the first one (and of every other).
            entries = Codes({codeKeys.first()}, Parameters);
            files = entries;
        } else {
            if (texts && !Scope.CategoryNames) {
                entries =
                    phrases.isEmpty()
                        ? TCodes{TCodes::All, {}}
                        : EntriesMatching(filter, Grouped(phrases, QStringLiteral(" AND ")), Parameters);
            } else if (Scope.CategoryNames) {
                entries = TCodes{TCodes::All, {}};
                int used = 0;
                for (const TSearchKey* key : textKeys) {
                    if (used == MostIntersectedKeys)
                        break;
                    const QString p = Phrases(key->Text);
                    if (texts && p.isEmpty())
                        continue; // any entry may hold it in a text
                    TCodes one = EntriesInCategoriesNamed({key}, Parameters);
                    if (texts)
                        one = Union(EntriesMatching(filter, p, Parameters), one);
                    entries = Intersect(entries, one);
                    ++used;
                }
            }
            if (Scope.FileNames)
                files = phrases.isEmpty()
                            ? TCodes{TCodes::All, {}}
                            : EntriesWithFilesMatching(Grouped(phrases, QStringLiteral(" AND ")), Parameters);
        }
    } else {
        const TCodes codes = Codes(codeKeys, Parameters);
        if (texts || Scope.CategoryNames) {
            entries = codes;
            if (texts && !textKeys.isEmpty())
                entries = Union(
                    entries,
                    allServed ? EntriesMatching(filter, Grouped(phrases, QStringLiteral(" OR ")), Parameters)
                              : TCodes{TCodes::All, {}});
            if (Scope.CategoryNames && !textKeys.isEmpty() && entries.Kind != TCodes::All)
                entries = Union(entries, EntriesInCategoriesNamed(textKeys, Parameters));
        }
        files = codes;
        if (Scope.FileNames && !textKeys.isEmpty())
            files = Union(files, allServed ? EntriesWithFilesMatching(
                                                 Grouped(phrases, QStringLiteral(" OR ")), Parameters)
                                           : TCodes{TCodes::All, {}});
    }
    const TCodes candidates = Scope.FileNames ? Union(entries, files) : entries;
    if (candidates.Kind != TCodes::Some)
        return QString();
    Statement = Parameters;
    return candidates.Select;
}
