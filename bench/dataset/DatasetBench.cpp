// The record sets and the text fold over a knowledge base of 100 000 entries and about 300 000 entry
// files: a search result loaded as the search module loads it, orders and their upkeep, a master move,
// the category tree load and like() over the search columns. Each figure is printed beside its floor,
// measured in the same run; the program ends with one "figure" line per figure.
#include "BenchFigures.h"
#include "BenchKnowledgeBase.h"
#include "DBOwnerDrawnGrid.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetProvider.h"
#include "db/SqlDatabase.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
namespace Kb = BenchKnowledgeBase;

// Bytes the program holds from malloc, small blocks and mapped ones.
double Allocated()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

TDataPacket Read(SqlDatabase& db, const QString& sql, const QList<TFieldDef>& types = {})
{
    SqlStatement query(db, sql);
    return PacketFromQuery(query, types);
}

// The same statement stepped into plain rows: the floor of every load.
std::vector<QVariantList> PlainRows(SqlDatabase& db, const QString& sql)
{
    std::vector<QVariantList> rows;
    SqlStatement query(db, sql);
    const int n = query.ColumnCount();
    while (query.Step()) {
        QVariantList row;
        row.reserve(n);
        for (int c = 0; c < n; ++c)
            row.append(query.Value(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

// The two record sets of a search result, linked as the search module links them.
struct SearchSets
{
    SearchSets()
    {
        Files.SetMasterSource(&Entries);
        Files.SetMasterFields(QStringLiteral("code"));
        Files.SetIndexFieldNames(QStringLiteral("entry;type;name"));
    }
    void Load(TDataPacket entries, TDataPacket files)
    {
        Entries.SetIndexFieldNames(QString());
        Files.SetData(std::move(files));
        Entries.SetData(std::move(entries));
        Entries.SetIndexFieldNames(QStringLiteral("ReverseDateModified"));
        Entries.First();
    }
    TClientDataSet Entries;
    TClientDataSet Files;
};

struct World
{
    World()
    {
        const auto start = Clock::now();
        Made = Kb::Create(Folder.filePath(QStringLiteral("bench/Lorvane_Data.db")));
        Db.Open(Made.FileName);
        EntriesPacket = Read(Db, Kb::SearchEntriesSql(), Kb::SearchFieldTypes());
        FilesPacket = Read(Db, Kb::SearchEntryFilesSql());
        std::fprintf(stderr, "knowledge base: %d entries, %d entry files, %d categories, made in %.1f s\n",
                     Made.Entries, Made.EntryFiles, Made.Categories, Seconds(start));
    }
    QTemporaryDir Folder;
    Kb::Made Made;
    SqlDatabase Db;
    TDataPacket EntriesPacket;
    TDataPacket FilesPacket;
};
World* TheWorld = nullptr;

// --- a search result loaded --------------------------------------------------------------------------

void BM_SearchRowsFloor(benchmark::State& state)
{
    double bytes = 0;
    for (auto _ : state) {
        const double before = Allocated();
        auto entries = PlainRows(TheWorld->Db, Kb::SearchEntriesSql());
        auto files = PlainRows(TheWorld->Db, Kb::SearchEntryFilesSql());
        bytes = Allocated() - before;
        benchmark::DoNotOptimize(entries.data());
        benchmark::DoNotOptimize(files.data());
    }
    state.counters["bytes"] = bytes;
}
BENCHMARK(BM_SearchRowsFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SearchPacketLoad(benchmark::State& state)
{
    double bytes = 0;
    for (auto _ : state) {
        const double before = Allocated();
        auto sets = std::make_unique<SearchSets>();
        sets->Load(Read(TheWorld->Db, Kb::SearchEntriesSql(), Kb::SearchFieldTypes()),
                   Read(TheWorld->Db, Kb::SearchEntryFilesSql()));
        bytes = Allocated() - before;
        benchmark::DoNotOptimize(sets->Files.RecordCount());
    }
    state.counters["bytes"] = bytes;
}
BENCHMARK(BM_SearchPacketLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- orders ----------------------------------------------------------------------------------------------

// The entries with the given titles, each a fresh copy made in row order, so that both kinds of titles
// lie in memory alike and only their letters differ.
TDataPacket WithTitles(const TDataPacket& entries, const QStringList& titles)
{
    TDataPacket p = entries;
    const int title = p.FieldIndex(u"Title");
    for (int r = 0; r < p.Rows.size(); ++r)
        p.Rows[r].Values.replace(title, QString(titles.at(r).constData(), titles.at(r).size()));
    return p;
}

QStringList Titles(const TDataPacket& entries)
{
    QStringList titles;
    const int title = entries.FieldIndex(u"Title");
    for (const TPacketRow& row : entries.Rows)
        titles.append(row.Values[title].toString());
    return titles;
}

void OrderByTitle(benchmark::State& state, const TDataPacket& packet)
{
    TClientDataSet ds;
    ds.SetData(packet);
    for (auto _ : state) {
        ds.SetIndexFieldNames(QString());
        ds.RecordCount();
        const auto start = Clock::now();
        ds.SetIndexFieldNames(QStringLiteral("Title"));
        benchmark::DoNotOptimize(ds.RecordCount());
        state.SetIterationTime(Seconds(start));
    }
}

void BM_TitleOrder(benchmark::State& state)
{
    OrderByTitle(state, WithTitles(TheWorld->EntriesPacket, Titles(TheWorld->EntriesPacket)));
}
BENCHMARK(BM_TitleOrder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The titles as a search loads them, among the other values of their rows.
void BM_TitleOrderAsLoaded(benchmark::State& state)
{
    OrderByTitle(state, TheWorld->EntriesPacket);
}
BENCHMARK(BM_TitleOrderAsLoaded)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_TitleOrderAscii(benchmark::State& state)
{
    OrderByTitle(state, WithTitles(TheWorld->EntriesPacket, TheWorld->Made.AsciiTitles));
}
BENCHMARK(BM_TitleOrderAscii)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// An ordered set of entries shown in a grid, as the entry browser shows it.
struct OrderedEntries
{
    OrderedEntries()
    {
        Data.SetData(TheWorld->EntriesPacket);
        Data.SetIndexFieldNames(QStringLiteral("Title"));
        Grid.resize(800, 600);
        Grid.SetDataset(&Data);
        Grid.show();
        QApplication::processEvents();
    }
    TClientDataSet Data;
    TDBOwnerDrawnGrid Grid;
};
OrderedEntries* TheOrdered = nullptr;

void BM_ReindexSame(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        TheOrdered->Data.SetIndexFieldNames(QStringLiteral("Title"));
        benchmark::DoNotOptimize(TheOrdered->Data.RecordCount());
        state.SetIterationTime(Seconds(start));
    }
}
BENCHMARK(BM_ReindexSame)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_CloneKeepingIndex(benchmark::State& state)
{
    TClientDataSet clone;
    for (auto _ : state) {
        const auto start = Clock::now();
        clone.CloneCursor(TheOrdered->Data, false);
        benchmark::DoNotOptimize(clone.RecordCount());
        state.SetIterationTime(Seconds(start));
    }
}
BENCHMARK(BM_CloneKeepingIndex)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_PostOnOrdered(benchmark::State& state)
{
    TClientDataSet& ds = TheOrdered->Data;
    TField* title = ds.FieldByName(u"Title");
    std::mt19937 random(3);
    for (auto _ : state) {
        ds.SetRecNo(1 + int(random() % unsigned(ds.RecordCount())));
        const QString newTitle = TheWorld->EntriesPacket.Rows[int(random() % 100000)].Values[4].toString();
        const auto start = Clock::now();
        ds.Edit();
        title->SetAsString(newTitle);
        ds.Post();
        state.SetIterationTime(Seconds(start));
    }
}
BENCHMARK(BM_PostOnOrdered)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2000);

void BM_DeleteOnOrdered(benchmark::State& state)
{
    TClientDataSet& ds = TheOrdered->Data;
    std::mt19937 random(5);
    for (auto _ : state) {
        ds.SetRecNo(1 + int(random() % unsigned(ds.RecordCount())));
        const auto start = Clock::now();
        ds.Delete();
        state.SetIterationTime(Seconds(start));
    }
}
BENCHMARK(BM_DeleteOnOrdered)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2000);

// --- master and detail -----------------------------------------------------------------------------------

SearchSets* TheSearch = nullptr;

void BM_MasterMove(benchmark::State& state)
{
    TClientDataSet& entries = TheSearch->Entries;
    entries.First();
    qint64 files = 0;
    for (auto _ : state) {
        if (entries.RecNo() == entries.RecordCount())
            entries.First();
        const auto start = Clock::now();
        entries.Next();
        files += TheSearch->Files.RecordCount();
        state.SetIterationTime(Seconds(start));
    }
    state.counters["files_per_entry"] = double(files) / double(state.iterations());
}
BENCHMARK(BM_MasterMove)->Unit(benchmark::kMillisecond)->UseManualTime();

// What a move cost without the detail's order: one look at every detail row.
void BM_DetailScan(benchmark::State& state)
{
    const TDataPacket& files = TheWorld->FilesPacket;
    const int entry = files.FieldIndex(u"Entry");
    qlonglong code = 1001;
    for (auto _ : state) {
        int found = 0;
        for (const TPacketRow& row : files.Rows)
            found += DataValues::Compare(row.Values[entry], QVariant(code)) == 0;
        benchmark::DoNotOptimize(found);
        ++code;
    }
}
BENCHMARK(BM_DetailScan)->Unit(benchmark::kMillisecond);

// --- the category tree -----------------------------------------------------------------------------------

struct Category
{
    int Code = 0;
    QString Name;
    QString Description;
    int Occurences = 0;
    std::vector<std::unique_ptr<Category>> Children;
};

// One level, by name, then each category's children: depth first, as the category tree loads.
void LoadLevel(TClientDataSet& ds, int parent, std::vector<std::unique_ptr<Category>>& level)
{
    ds.SetIndexFieldNames(QStringLiteral("parent;name"));
    ds.SetRange(parent, parent);
    TField* code = ds.FieldByName(u"code");
    TField* name = ds.FieldByName(u"name");
    TField* description = ds.FieldByName(u"description");
    TField* occurences = ds.FieldByName(u"Occurences");
    for (ds.First(); !ds.Eof(); ds.Next()) {
        auto c = std::make_unique<Category>();
        c->Code = code->AsInteger();
        c->Name = name->AsString();
        c->Description = description->AsString();
        c->Occurences = occurences->AsInteger();
        level.push_back(std::move(c));
    }
    for (const auto& c : level)
        LoadLevel(ds, c->Code, c->Children);
}

int CountTree(const std::vector<std::unique_ptr<Category>>& level)
{
    int n = 0;
    for (const auto& c : level)
        n += 1 + CountTree(c->Children);
    return n;
}

void BM_CategoriesReadFloor(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainRows(TheWorld->Db, Kb::CategoriesSql()).size());
}
BENCHMARK(BM_CategoriesReadFloor)->Unit(benchmark::kMillisecond);

void BM_Tree3000(benchmark::State& state)
{
    int loaded = 0;
    for (auto _ : state) {
        TClientDataSet ds;
        ds.SetData(Read(TheWorld->Db, Kb::CategoriesSql(), Kb::CategoryFieldTypes()));
        std::vector<std::unique_ptr<Category>> root;
        LoadLevel(ds, 0, root);
        loaded = CountTree(root);
    }
    state.counters["categories"] = loaded;
}
BENCHMARK(BM_Tree3000)->Unit(benchmark::kMillisecond);

// --- like() over the search columns ---------------------------------------------------------------------

const char16_t* const LikeKeys[] = {u"%report%",      u"%été%",   u"%strasse%", u"%lodz%",
                                    u"%zurich 2019%", u"%xyzzy%", u"%mañana%",  u"%a%"};
const char* const LikeSql = "SELECT count(*) FROM Entries WHERE Title LIKE ?1 OR Keywords LIKE ?1 "
                            "OR Comments LIKE ?1 OR Source LIKE ?1";

void BM_LikeOurs(benchmark::State& state)
{
    SqlStatement query(TheWorld->Db, QString::fromLatin1(LikeSql));
    qint64 matches = 0;
    for (auto _ : state)
        for (const char16_t* key : LikeKeys) {
            query.Bind(1, QString::fromUtf16(key));
            query.Step();
            matches += query.Int64(0);
            query.Reset();
        }
    state.counters["matches"] = double(matches) / double(state.iterations());
}
BENCHMARK(BM_LikeOurs)->Unit(benchmark::kMillisecond)->Iterations(5);

// SQLite's own LIKE (ASCII letter case only) on a plain connection to the same file.
void BM_LikeBuiltin(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(TheWorld->Made.FileName.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, LikeSql, -1, &query, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    qint64 matches = 0;
    for (auto _ : state)
        for (const char16_t* key : LikeKeys) {
            const QByteArray pattern = QString::fromUtf16(key).toUtf8();
            sqlite3_bind_text(query, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
            sqlite3_step(query);
            matches += sqlite3_column_int64(query, 0);
            sqlite3_reset(query);
        }
    state.counters["matches"] = double(matches) / double(state.iterations());
    sqlite3_finalize(query);
    sqlite3_close(db);
}
BENCHMARK(BM_LikeBuiltin)->Unit(benchmark::kMillisecond)->Iterations(5);

// --- figures ---------------------------------------------------------------------------------------------

void PrintFigures(TFigureReporter& r)
{
    const auto ms = [&r](const char* name) { return r.Ms[name]; };
    const auto counter = [&r](const char* name) { return r.Counters[name]; };
    std::printf("\n");
    std::printf("anchor search_rows_ms = %.1f ms\n", ms("BM_SearchRowsFloor/iterations:3"));
    std::printf("anchor search_rows_mb = %.1f MB\n", counter("BM_SearchRowsFloor/iterations:3/bytes") / 1e6);
    std::printf("anchor search_load_ms = %.1f ms\n", ms("BM_SearchPacketLoad/iterations:3"));
    std::printf("anchor search_load_mb = %.1f MB\n", counter("BM_SearchPacketLoad/iterations:3/bytes") / 1e6);
    std::printf("anchor title_order_ms = %.2f ms\n", ms("BM_TitleOrder/iterations:5/manual_time"));
    std::printf("anchor title_order_ascii_ms = %.2f ms\n", ms("BM_TitleOrderAscii/iterations:5/manual_time"));
    std::printf("anchor title_order_as_loaded_ms = %.2f ms\n",
                ms("BM_TitleOrderAsLoaded/iterations:5/manual_time"));
    std::printf("anchor detail_scan_ms = %.3f ms\n", ms("BM_DetailScan"));
    std::printf("anchor categories_read_ms = %.2f ms\n", ms("BM_CategoriesReadFloor"));
    std::printf("anchor like_builtin_ms = %.1f ms\n", ms("BM_LikeBuiltin/iterations:5"));
    std::printf("anchor like_ours_ms = %.1f ms\n", ms("BM_LikeOurs/iterations:5"));
    std::printf("figure packet_load_ratio = %.2f\n",
                ms("BM_SearchPacketLoad/iterations:3") / ms("BM_SearchRowsFloor/iterations:3"));
    std::printf("figure packet_memory_ratio = %.2f\n", counter("BM_SearchPacketLoad/iterations:3/bytes") /
                                                           counter("BM_SearchRowsFloor/iterations:3/bytes"));
    std::printf("figure title_order_ratio = %.2f\n", ms("BM_TitleOrder/iterations:5/manual_time") /
                                                         ms("BM_TitleOrderAscii/iterations:5/manual_time"));
    std::printf("figure reindex_ms = %.4f ms\n", ms("BM_ReindexSame/manual_time"));
    std::printf("figure clone_ms = %.4f ms\n", ms("BM_CloneKeepingIndex/manual_time"));
    std::printf("figure post_ms = %.4f ms\n", ms("BM_PostOnOrdered/iterations:2000/manual_time"));
    std::printf("figure delete_ms = %.4f ms\n", ms("BM_DeleteOnOrdered/iterations:2000/manual_time"));
    std::printf("figure master_move_ms = %.4f ms\n", ms("BM_MasterMove/manual_time"));
    std::printf("figure tree3000_ms = %.2f ms\n", ms("BM_Tree3000"));
    std::printf("figure like_ratio = %.2f\n",
                ms("BM_LikeOurs/iterations:5") / ms("BM_LikeBuiltin/iterations:5"));
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    World world;
    TheWorld = &world;
    OrderedEntries ordered;
    TheOrdered = &ordered;
    SearchSets search;
    search.Load(world.EntriesPacket, world.FilesPacket);
    TheSearch = &search;
    TFigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintFigures(reporter);
    TheSearch = nullptr;
    TheOrdered = nullptr;
    TheWorld = nullptr;
    benchmark::Shutdown();
    return 0;
}
