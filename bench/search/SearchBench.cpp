// Searches over a knowledge base of 100 000 entries with 16 KiB archives and about 300 000 entry files,
// end to end as an entry browser runs them (the request, the statements, the packets, the search module
// loaded): two keys through the search index and by reading every row (and two keys fewer entries
// share), categories and a date range, no keys at all. Beside them, in the same run, the scan's statement
// with SQLite's own LIKE on a plain connection. The program checks that index and scan find the same rows and
// ends with one "figure" line per figure.
#include "BenchFigures.h"
#include "BenchKnowledgeBase.h"
#include "dConnectionVL.h"
#include "dMainVL.h"
#include "dSearch.h"
#include "dataset/DataSetProvider.h"
#include "db/SqlDatabase.h"

#include <QFileInfo>
#include <QTemporaryDir>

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
        } else {
            Made = Kb::Create(kept.isEmpty() ? Folder.filePath(QStringLiteral("Lorvane_Data.db")) : kept,
                              options);
        }
        std::printf("made %d entries, %d entry files, %d categories with %d-byte archives in %.1f s\n",
                    Made.Entries, Made.EntryFiles, Made.Categories, ItemsBytes,
                    std::chrono::duration<double>(Clock::now() - start).count());
        Gateway = std::make_unique<TdmConnection>(nullptr, Made.FileName);
        Gateway->OpenDatabase();
    }

    QTemporaryDir Folder;
    Kb::Made Made;
    std::unique_ptr<TdmConnection> Gateway;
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

void BM_TwoKeysIndexed(benchmark::State& state)
{
    RunEndToEnd(state, TwoKeys, true);
}
BENCHMARK(BM_TwoKeysIndexed)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same without the search module: the request, the statements and the packets.
void BM_TwoKeysRequest(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TheWorld->Gateway->SearchEntries(TwoKeys(), nullptr));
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
    TheWorld->Gateway->SearchEntries(TwoKeys(), nullptr);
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

void RunStatement(benchmark::State& state, sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, ScanStatement().c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        return;
    }
    qint64 rows = 0;
    for (auto _ : state)
        rows = StepAll(statement);
    state.counters["entries"] = double(rows);
    sqlite3_finalize(statement);
}

void BM_ScanOurs(benchmark::State& state)
{
    RunStatement(state, TheWorld->Gateway->GetConnection().Handle());
}
BENCHMARK(BM_ScanOurs)->Unit(benchmark::kMillisecond)->Iterations(5);

// SQLite's own LIKE (ASCII letter case only, no accents) on a plain connection to the same file, with
// the page cache of the program's connections.
void BM_ScanBuiltin(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(TheWorld->Made.FileName.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const std::string cache = "PRAGMA cache_size=-" + std::to_string(SqlDatabase::PageCacheKiB);
    sqlite3_exec(db, cache.c_str(), nullptr, nullptr, nullptr);
    RunStatement(state, db);
    sqlite3_close(db);
}
BENCHMARK(BM_ScanBuiltin)->Unit(benchmark::kMillisecond)->Iterations(5);

// --- figures ---------------------------------------------------------------------------------------------

void PrintFigures(TFigureReporter& r)
{
    const auto ms = [&r](const char* name) { return r.Ms[name]; };
    const auto counter = [&r](const char* name) { return r.Counters[name]; };
    std::printf("\n");
    std::printf("anchor two_keys_found = %.0f entries\n", counter("BM_TwoKeysIndexed/iterations:20/entries"));
    std::printf("anchor two_keys_request_ms = %.1f ms\n", ms("BM_TwoKeysRequest/iterations:20"));
    std::printf("anchor two_keys_scanned_ms = %.1f ms\n", ms("BM_TwoKeysScanned/iterations:5"));
    std::printf("anchor two_narrow_keys_ms = %.1f ms\n", ms("BM_TwoNarrowKeysIndexed/iterations:20"));
    std::printf("anchor two_narrow_keys_found = %.0f entries\n",
                counter("BM_TwoNarrowKeysIndexed/iterations:20/entries"));
    std::printf("anchor categories_dates_ms = %.1f ms\n", ms("BM_CategoriesAndDates/iterations:10"));
    std::printf("anchor categories_dates_found = %.0f entries\n",
                counter("BM_CategoriesAndDates/iterations:10/entries"));
    std::printf("anchor no_keys_ms = %.1f ms\n", ms("BM_NoKeys/iterations:3"));
    std::printf("anchor scan_ours_ms = %.1f ms\n", ms("BM_ScanOurs/iterations:5"));
    std::printf("anchor scan_builtin_ms = %.1f ms\n", ms("BM_ScanBuiltin/iterations:5"));
    std::printf("anchor scan_builtin_found = %.0f entries\n", counter("BM_ScanBuiltin/iterations:5/entries"));
    std::printf("figure search_index_ms = %.2f ms\n", ms("BM_TwoKeysIndexed/iterations:20"));
    std::printf("figure search_scan_ratio = %.2f x\n",
                ms("BM_ScanOurs/iterations:5") / ms("BM_ScanBuiltin/iterations:5"));
    std::printf("figure same_rows = %d bool\n", SameRows ? 1 : 0);
}
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TheWorld, PrintFigures);
}
