// Searches over a knowledge base of 100 000 entries with 16 KiB archives and about 300 000 entry files,
// end to end as an entry browser runs them (the request, the statements, the packets, the search module
// loaded): two keys through the search index and by reading every row (and two keys fewer entries
// share), categories and a date range, no keys at all. Beside them, in the same run and in paired
// rounds after a warm-up of each side: the two-key search against its anchor, an FTS5 trigram index
// over the same folded texts of the same rows, queried and its rows read on a plain connection; and the
// scan's statement on the program's connection against SQLite's own LIKE on a plain connection with
// the same page cache. The program checks that index, scan and anchor find the same rows and ends with
// one "figure" line per figure.
#include "BenchFigures.h"
#include "BenchKnowledgeBase.h"
#include "BenchPairs.h"
#include "dConnectionVL.h"
#include "dMainVL.h"
#include "dSearch.h"
#include "dataset/DataSetProvider.h"
#include "db/SqlDatabase.h"
#include "db/TextFold.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
namespace Kb = BenchKnowledgeBase;

constexpr int ItemsBytes = 16 * 1024;

struct World
{
    World()
    {
        Kb::Options options;
        options.ItemsBytes = ItemsBytes;
        const auto start = Clock::now();
        // LORVANE_BENCH_DATABASE keeps the knowledge base in that file for later runs (made when missing).
        const QString kept = qEnvironmentVariable("LORVANE_BENCH_DATABASE");
        if (!kept.isEmpty() && QFileInfo::exists(kept)) {
            Made.FileName = kept;
            SqlDatabase db;
            db.Open(kept);
            Made.Entries = db.QueryValue(QStringLiteral("SELECT count(*) FROM Entries")).toInt();
            Made.EntryFiles = db.QueryValue(QStringLiteral("SELECT count(*) FROM EntryFiles")).toInt();
            Made.Categories = db.QueryValue(QStringLiteral("SELECT count(*) FROM Categories")).toInt();
        } else if (!kept.isEmpty()) {
            Made = Kb::Create(kept, options);
        } else {
            Made = Kb::Cached(options); // kept in the build folder between runs
        }
        std::printf("made %d entries, %d entry files, %d categories with %d-byte archives in %.1f s\n",
                    Made.Entries, Made.EntryFiles, Made.Categories, ItemsBytes,
                    std::chrono::duration<double>(Clock::now() - start).count());
        Gateway = std::make_unique<TdmConnection>(nullptr, Made.FileName);
        Gateway->OpenDatabase();
        MakeAnchorIndex();
    }
    ~World()
    {
        sqlite3_close(Plain);
        sqlite3_close(Anchor);
    }

    // A plain connection to the knowledge base (no collation, no like() of ours) with the program's
    // page cache; and the anchor's connection: a database of its own with an FTS5 trigram index over
    // the folded titles, keywords and comments (folded by the program's own lv_fold, so the very texts
    // its index holds) of every entry, the knowledge base attached read-only as "kb".
    void MakeAnchorIndex()
    {
        const auto start = Clock::now();
        const std::string cache = "PRAGMA cache_size=-" + std::to_string(SqlDatabase::PageCacheKiB);
        sqlite3_open_v2(Made.FileName.toUtf8().constData(), &Plain, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(Plain, cache.c_str(), nullptr, nullptr, nullptr);
        const QByteArray anchorFile = Folder.filePath(QStringLiteral("anchor.db")).toUtf8();
        sqlite3_open_v2(anchorFile.constData(), &Anchor,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr);
        sqlite3_exec(Anchor, cache.c_str(), nullptr, nullptr, nullptr);
        // The knowledge base's indexes over its names (the files of an entry among them) are ordered by
        // the program's collation: without it SQLite can use none of them and reads every file row for
        // every entry found.
        sqlite3_create_collation_v2(
            Anchor, "LV_CI_AI", SQLITE_UTF8, nullptr,
            [](void*, int LengthA, const void* A, int LengthB, const void* B) {
                return TextFold::CompareUtf8(static_cast<const char*>(A), LengthA,
                                             static_cast<const char*>(B), LengthB);
            },
            nullptr);
        const std::string attach =
            "ATTACH 'file:" + QUrl::toPercentEncoding(Made.FileName, "/").toStdString() + "?mode=ro' AS kb";
        sqlite3_exec(Anchor, attach.c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(Anchor,
                     "CREATE VIRTUAL TABLE AnchorIndex USING fts5 (Title, Keywords, Comments, "
                     "tokenize = 'trigram case_sensitive 1'); BEGIN",
                     nullptr, nullptr, nullptr);
        SqlStatement folded(
            Gateway->GetConnection(),
            QStringLiteral("SELECT Code, lv_fold(Title), lv_fold(Keywords), lv_fold(Comments) "
                           "FROM Entries"));
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(Anchor,
                           "INSERT INTO AnchorIndex (rowid, Title, Keywords, Comments) VALUES (?, ?, ?, ?)",
                           -1, &insert, nullptr);
        while (folded.Step()) {
            sqlite3_bind_int64(insert, 1, folded.Value(0).toLongLong());
            for (int column = 1; column <= 3; ++column) {
                const QByteArray text = folded.Value(column).toString().toUtf8();
                if (folded.Value(column).isNull())
                    sqlite3_bind_null(insert, column + 1);
                else
                    sqlite3_bind_text(insert, column + 1, text.constData(), int(text.size()),
                                      SQLITE_TRANSIENT);
            }
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(Anchor, "COMMIT", nullptr, nullptr, nullptr);
        std::printf("made the anchor's FTS5 trigram index in %.1f s\n",
                    std::chrono::duration<double>(Clock::now() - start).count());
    }

    QTemporaryDir Folder;
    Kb::Made Made;
    std::unique_ptr<TdmConnection> Gateway;
    sqlite3* Plain = nullptr;
    sqlite3* Anchor = nullptr;
};
World* TheWorld = nullptr;

// The searches of the program's entry browser.
TVeltraneSearchOptions TwoKeys()
{
    TVeltraneSearchOptions options; // titles, keywords and comments; every key must match
    options.FKeys = QStringLiteral("Müller report");
    options.FSearchAllCategories = true;
    return options;
}

// Two words of the accented half of the vocabulary: fewer entries hold both.
TVeltraneSearchOptions TwoNarrowKeys()
{
    TVeltraneSearchOptions options = TwoKeys();
    options.FKeys = QStringLiteral("Müller Zürich");
    return options;
}

TVeltraneSearchOptions CategoriesAndDates()
{
    TVeltraneSearchOptions options;
    // A third of the categories, over four years.
    QStringList codes;
    for (int code = 1001; code < 1000 + TheWorld->Made.Categories; code += 3)
        codes.append(QString::number(code));
    options.SetCategoryListText(codes.join(QLatin1Char(',')));
    options.FSearchInDateRange = true;
    options.FFromDate = QDate(2010, 1, 1);
    options.FToDate = QDate(2013, 12, 31);
    return options;
}

TVeltraneSearchOptions NoKeys()
{
    TVeltraneSearchOptions options;
    options.FSearchAllCategories = true;
    return options;
}

// The codes of the entries and of the entry files a search module holds.
std::pair<std::vector<int>, std::vector<int>> CodesOf(TdmSearch& search)
{
    std::vector<int> entries, files;
    for (const TPacketRow& row : search.cdsSearch.Data().Rows)
        entries.push_back(row.Values[0].toInt());
    for (const TPacketRow& row : search.cdsEntryFiles.Data().Rows)
        files.push_back(row.Values[0].toInt());
    std::sort(entries.begin(), entries.end());
    std::sort(files.begin(), files.end());
    return {entries, files};
}

bool SameRows = true;

// One search end to end, with or without the index; the first run of each search compares the rows
// of both ways.
void RunEndToEnd(benchmark::State& state, TVeltraneSearchOptions (*make)(), bool indexed)
{
    TdmConnection& gateway = *TheWorld->Gateway;
    const TVeltraneSearchOptions options = make();
    {
        TdmSearch index(gateway), scan(gateway);
        gateway.SetSearchIndexUsed(true);
        index.RunSearch(options, nullptr);
        gateway.SetSearchIndexUsed(false);
        scan.RunSearch(options, nullptr);
        if (CodesOf(index) != CodesOf(scan)) {
            SameRows = false;
            state.SkipWithError("the index and the scan found different rows");
        }
    }
    gateway.SetSearchIndexUsed(indexed);
    qint64 found = 0, files = 0;
    TdmSearch search(gateway); // as a browser keeps its own: each search replaces the last result
    for (auto _ : state) {
        search.RunSearch(options, nullptr);
        found = search.cdsSearch.RecordCount();
        files = search.cdsEntryFiles.Data().RowCount();
        benchmark::DoNotOptimize(found);
    }
    gateway.SetSearchIndexUsed(true);
    state.counters["entries"] = double(found);
    state.counters["files"] = double(files);
}

// --- the two-key search against an FTS5 trigram index over the same folded texts ------------------------

// The values of every row of a statement, read as a packet holds them.
std::vector<QVariantList> ReadRows(sqlite3_stmt* statement)
{
    std::vector<QVariantList> rows;
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                row.append(qlonglong(sqlite3_column_int64(statement, c)));
                break;
            case SQLITE_FLOAT:
                row.append(sqlite3_column_double(statement, c));
                break;
            case SQLITE_TEXT:
                row.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)),
                                             sqlite3_column_bytes(statement, c)));
                break;
            case SQLITE_NULL:
                row.append(QVariant());
                break;
            default:
                row.append(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, c)),
                                      sqlite3_column_bytes(statement, c)));
            }
        }
        rows.push_back(std::move(row));
    }
    sqlite3_reset(statement);
    return rows;
}

// The anchor's two statements: the entries whose folded title, keywords or comments hold every key
// (each key a phrase of trigrams, so an exact substring: no row to check again), with the select list of
// a search; and their files.
struct AnchorSearch
{
    explicit AnchorSearch(const TVeltraneSearchOptions& Options)
    {
        QStringList phrases;
        for (const QString& key : Options.FKeys.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            phrases.append(u'"' + TextFold::Fold(key) + u'"');
        const QByteArray match = phrases.join(QStringLiteral(" AND ")).toUtf8();
        const char* entries =
            "SELECT e.Code, e.DateCreated, e.DateModified, e.Category, e.Title, e.Keywords, "
            "e.PasswordProtected, "
            "e.Source, e.Comments, -e.Code AS ReverseCreationOrder, -julianday(e.DateModified) AS "
            "ReverseDateModified FROM AnchorIndex JOIN kb.Entries e ON e.Code = AnchorIndex.rowid "
            "WHERE AnchorIndex MATCH ?1";
        const char* files = "SELECT f.* FROM AnchorIndex JOIN kb.EntryFiles f ON f.Entry = AnchorIndex.rowid "
                            "WHERE AnchorIndex MATCH ?1";
        for (auto [sql, statement] : {std::pair{entries, &Entries}, {files, &Files}}) {
            sqlite3_prepare_v2(TheWorld->Anchor, sql, -1, statement, nullptr);
            sqlite3_bind_text(*statement, 1, match.constData(), int(match.size()), SQLITE_TRANSIENT);
        }
    }
    ~AnchorSearch()
    {
        sqlite3_finalize(Entries);
        sqlite3_finalize(Files);
    }
    std::pair<std::vector<int>, std::vector<int>> Codes()
    {
        std::vector<int> entries, files;
        for (const QVariantList& row : ReadRows(Entries))
            entries.push_back(row[0].toInt());
        for (const QVariantList& row : ReadRows(Files))
            files.push_back(row[0].toInt());
        std::sort(entries.begin(), entries.end());
        std::sort(files.begin(), files.end());
        return {entries, files};
    }

    sqlite3_stmt* Entries = nullptr;
    sqlite3_stmt* Files = nullptr;
};

void BM_TwoKeysIndexed(benchmark::State& state)
{
    TdmConnection& gateway = *TheWorld->Gateway;
    const TVeltraneSearchOptions options = TwoKeys();
    AnchorSearch anchor(options);
    TdmSearch search(gateway); // as a browser keeps its own: each search replaces the last result
    gateway.SetSearchIndexUsed(true);
    search.RunSearch(options, nullptr);
    if (anchor.Codes() != CodesOf(search)) {
        SameRows = false;
        state.SkipWithError("the anchor's index and the search found different rows");
    }
    BenchPairs::RunRounds(state, {{"fts5",
                                   [&] {
                                       benchmark::DoNotOptimize(ReadRows(anchor.Entries));
                                       benchmark::DoNotOptimize(ReadRows(anchor.Files));
                                   },
                                   {},
                                   5},
                                  {"ours", [&] { search.RunSearch(options, nullptr); }, {}, 5}});
    state.counters["entries"] = double(search.cdsSearch.RecordCount());
    state.counters["files"] = double(search.cdsEntryFiles.Data().RowCount());
}
BENCHMARK(BM_TwoKeysIndexed)->Unit(benchmark::kMillisecond)->Iterations(2 * BenchPairs::MinRounds);

// The same without the search module: the request, the statements and the packets.
void BM_TwoKeysRequest(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TheWorld->Gateway->SearchEntries(0, TwoKeys(), nullptr));
}
BENCHMARK(BM_TwoKeysRequest)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_TwoNarrowKeysIndexed(benchmark::State& state)
{
    RunEndToEnd(state, TwoNarrowKeys, true);
}
BENCHMARK(BM_TwoNarrowKeysIndexed)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_TwoKeysScanned(benchmark::State& state)
{
    RunEndToEnd(state, TwoKeys, false);
}
BENCHMARK(BM_TwoKeysScanned)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CategoriesAndDates(benchmark::State& state)
{
    RunEndToEnd(state, CategoriesAndDates, true);
}
BENCHMARK(BM_CategoriesAndDates)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_NoKeys(benchmark::State& state)
{
    RunEndToEnd(state, NoKeys, true);
}
BENCHMARK(BM_NoKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- the scan's statement, ours and SQLite's own -----------------------------------------------------------

// The entries statement of a scanned two-key search, with its values written in: the text both
// connections run.
std::string ScanStatement()
{
    static std::string text;
    if (!text.empty())
        return text;
    SqlDatabase& db = TheWorld->Gateway->GetConnection();
    sqlite3_trace_v2(
        db.Handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void*) {
            auto& out = *static_cast<std::string*>(context);
            char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
            if (out.empty() && expanded && std::strstr(expanded, " LIKE "))
                out = expanded;
            sqlite3_free(expanded);
            return 0;
        },
        &text);
    TheWorld->Gateway->SetSearchIndexUsed(false);
    TheWorld->Gateway->SearchEntries(0, TwoKeys(), nullptr);
    TheWorld->Gateway->SetSearchIndexUsed(true);
    sqlite3_trace_v2(db.Handle(), 0, nullptr, nullptr);
    return text;
}

qint64 StepAll(sqlite3_stmt* statement)
{
    qint64 rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
        ++rows;
    sqlite3_reset(statement);
    return rows;
}

// The scan's statement on the program's connection (its like() and collation) and on the plain one
// (SQLite's own LIKE: ASCII letter case only, no accents), each prepared once; paired rounds after a
// warm-up of both, the same page cache on both.
void BM_Scan(benchmark::State& state)
{
    sqlite3* ours = TheWorld->Gateway->GetConnection().Handle();
    sqlite3_stmt* builtin = nullptr;
    sqlite3_stmt* own = nullptr;
    for (auto [db, statement] : {std::pair{TheWorld->Plain, &builtin}, {ours, &own}})
        if (sqlite3_prepare_v2(db, ScanStatement().c_str(), -1, statement, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            return;
        }
    qint64 builtinRows = 0, ownRows = 0;
    BenchPairs::RunRounds(state, {{"builtin", [&] { builtinRows = StepAll(builtin); }},
                                  {"ours", [&] { ownRows = StepAll(own); }}});
    state.counters["builtin_entries"] = double(builtinRows);
    state.counters["ours_entries"] = double(ownRows);
    sqlite3_finalize(builtin);
    sqlite3_finalize(own);
}
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond)->Iterations(BenchPairs::MinRounds + 2);

// --- figures ---------------------------------------------------------------------------------------------

void PrintFigures(TFigureReporter& r)
{
    const auto ms = [&r](const char* name) { return r.Ms[name]; };
    const auto counter = [&r](const char* name) { return r.Counters[name]; };
    std::printf("\n");
    std::printf("anchor two_keys_found = %.0f entries\n", counter("BM_TwoKeysIndexed/iterations:10/entries"));
    std::printf("anchor two_keys_request_ms = %.1f ms\n", ms("BM_TwoKeysRequest/iterations:20"));
    std::printf("anchor two_keys_scanned_ms = %.1f ms\n", ms("BM_TwoKeysScanned/iterations:5"));
    std::printf("anchor two_narrow_keys_ms = %.1f ms\n", ms("BM_TwoNarrowKeysIndexed/iterations:20"));
    std::printf("anchor two_narrow_keys_found = %.0f entries\n",
                counter("BM_TwoNarrowKeysIndexed/iterations:20/entries"));
    std::printf("anchor categories_dates_ms = %.1f ms\n", ms("BM_CategoriesAndDates/iterations:10"));
    std::printf("anchor categories_dates_found = %.0f entries\n",
                counter("BM_CategoriesAndDates/iterations:10/entries"));
    std::printf("anchor no_keys_ms = %.1f ms\n", ms("BM_NoKeys/iterations:3"));
    std::printf("anchor search_index_fts5_ms = %.2f ms\n",
                counter("BM_TwoKeysIndexed/iterations:10/fts5_ms"));
    std::printf("anchor scan_ours_ms = %.1f ms\n", counter("BM_Scan/iterations:7/ours_ms"));
    std::printf("anchor scan_builtin_ms = %.1f ms\n", counter("BM_Scan/iterations:7/builtin_ms"));
    std::printf("anchor scan_builtin_found = %.0f entries\n",
                counter("BM_Scan/iterations:7/builtin_entries"));
    std::printf("figure search_index_ms = %.2f ms\n", counter("BM_TwoKeysIndexed/iterations:10/ours_ms"));
    std::printf("figure search_index_ratio = %.2f x\n",
                counter("BM_TwoKeysIndexed/iterations:10/ours_ratio"));
    std::printf("figure search_scan_ratio = %.2f x\n", counter("BM_Scan/iterations:7/ours_ratio"));
    std::printf("figure same_rows = %d bool\n", SameRows ? 1 : 0);
}
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TheWorld, PrintFigures);
}
