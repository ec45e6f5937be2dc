// The record sets and the text fold over a knowledge base of 100 000 entries and about 300 000 entry
// files: a search result loaded as the search module loads it, orders and their upkeep, a master move,
// the category tree load and like() over the search columns. Each figure is printed beside its floor,
// measured in the same run; the program ends with one "figure" line per figure, and fails, saying why,
// when a figure could not be measured.
//
// The load of a search result is measured against its floor, the same two statements read with the
// SQLite C API into plain C++ rows (a std::vector of structs of std::string texts and integers): the
// time in paired rounds in this process (BenchPairs), and the memory as the peak resident size of a
// child process that loads one side, after both statements were read once (so the page cache is warm
// and the same on both sides), in pairs of children, alternating which goes first. Each ratio is the
// median of the ratios of at least five pairs. With LORVANE_BENCH_MILLION=1 the load is measured over
// 1 000 000 entries too (the figures ending in "_1m").
#include "BenchFigures.h"
#include "BenchKnowledgeBase.h"
#include "BenchPairs.h"
#include "DBOwnerDrawnGrid.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetProvider.h"
#include "db/SqlDatabase.h"

#include <QApplication>
#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
namespace Kb = BenchKnowledgeBase;

constexpr int MillionEntries = 1000000;
constexpr int TimeRounds = 7;  // paired rounds of the load's time
constexpr int MemoryPairs = 5; // pairs of child processes
const char* const ChildOption = "--dataset-child";

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Why a figure could not be measured, by the figure's benchmark.
std::map<std::string, std::string> Failures;

TDataPacket Read(SqlDatabase& db, const QString& sql, const QList<TFieldDef>& types = {})
{
    SqlStatement query(db, sql);
    return PacketFromQuery(query, types);
}

// The same statement stepped into rows of variants, as the category tree's floor.
std::vector<QVariantList> VariantRows(SqlDatabase& db, const QString& sql)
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

// --- plain C++ rows: the floor of a search result's load ---------------------------------------------

struct PlainEntry
{
    std::int64_t Code = 0;
    std::string DateCreated;
    std::string DateModified;
    std::int64_t Category = 0;
    std::string Title;
    std::string Keywords;
    std::int64_t PasswordProtected = 0;
    std::string Source;
    std::string Comments;
    std::int64_t ReverseCreationOrder = 0;
    double ReverseDateModified = 0;
};

struct PlainFile
{
    std::int64_t Code = 0;
    std::int64_t Entry = 0;
    std::int64_t Type = 0;
    std::string Name;
    std::int64_t FileSize = 0;
};

struct PlainResult
{
    std::vector<PlainEntry> Entries;
    std::vector<PlainFile> Files;
};

class RawQuery
{
public:
    RawQuery(sqlite3* db, const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &FStmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~RawQuery() { sqlite3_finalize(FStmt); }
    RawQuery(const RawQuery&) = delete;
    RawQuery& operator=(const RawQuery&) = delete;

    // Raises unless the statement's columns are these, in this order.
    void Expect(std::initializer_list<const char*> names) const
    {
        int c = 0;
        for (const char* name : names) {
            if (c >= sqlite3_column_count(FStmt) || sqlite3_stricmp(sqlite3_column_name(FStmt, c), name) != 0)
                throw std::runtime_error(std::string("the plain rows expect the column ") + name +
                                         " at position " + std::to_string(c + 1));
            ++c;
        }
        if (c != sqlite3_column_count(FStmt))
            throw std::runtime_error("the statement has columns the plain rows do not hold");
    }
    bool Step()
    {
        const int rc = sqlite3_step(FStmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errstr(rc));
        return rc == SQLITE_ROW;
    }
    std::int64_t Int(int c) const { return sqlite3_column_int64(FStmt, c); }
    double Double(int c) const { return sqlite3_column_double(FStmt, c); }
    std::string Text(int c) const
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, c));
        return text ? std::string(text, size_t(sqlite3_column_bytes(FStmt, c))) : std::string();
    }

private:
    sqlite3_stmt* FStmt = nullptr;
};

PlainResult ReadPlain(sqlite3* db)
{
    PlainResult result;
    {
        RawQuery query(db, Kb::SearchEntriesSql());
        query.Expect({"Code", "DateCreated", "DateModified", "Category", "Title", "Keywords",
                      "PasswordProtected", "Source", "Comments", "ReverseCreationOrder",
                      "ReverseDateModified"});
        while (query.Step())
            result.Entries.push_back({query.Int(0), query.Text(1), query.Text(2), query.Int(3), query.Text(4),
                                      query.Text(5), query.Int(6), query.Text(7), query.Text(8), query.Int(9),
                                      query.Double(10)});
    }
    RawQuery query(db, Kb::SearchEntryFilesSql());
    query.Expect({"Code", "Entry", "Type", "Name", "FileSize"});
    while (query.Step())
        result.Files.push_back({query.Int(0), query.Int(1), query.Int(2), query.Text(3), query.Int(4)});
    return result;
}

// Steps through both statements once, keeping nothing: the page cache then holds what the loads read.
void WarmUp(sqlite3* db)
{
    for (const QString& sql : {Kb::SearchEntriesSql(), Kb::SearchEntryFilesSql()}) {
        RawQuery query(db, sql);
        while (query.Step()) {
        }
    }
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

// A search result read into the record sets, as the search module reads it.
std::unique_ptr<SearchSets> ReadSets(SqlDatabase& db)
{
    auto sets = std::make_unique<SearchSets>();
    sets->Load(Read(db, Kb::SearchEntriesSql(), Kb::SearchFieldTypes()), Read(db, Kb::SearchEntryFilesSql()));
    benchmark::DoNotOptimize(sets->Files.RecordCount());
    return sets;
}

// The knowledge base of the given size, kept between runs (BenchKnowledgeBase::Cached), and a
// connection to it.
struct KnowledgeBase
{
    explicit KnowledgeBase(int entries)
    {
        const auto start = Clock::now();
        Kb::Options options;
        options.Entries = entries;
        Made = Kb::Cached(options);
        Db.Open(Made.FileName);
        std::fprintf(stderr, "knowledge base: %d entries, %d entry files, %d categories, ready in %.1f s\n",
                     Made.Entries, Made.EntryFiles, Made.Categories, Seconds(start));
    }
    // The titles with ASCII letters only, made from the titles as Create makes them.
    void MakeAsciiTitles()
    {
        SqlStatement query(Db, QStringLiteral("SELECT Title FROM Entries ORDER BY Code"));
        while (query.Step())
            Made.AsciiTitles.append(Kb::AsciiText(query.Text(0)));
    }
    Kb::Made Made;
    SqlDatabase Db;
};

struct World
{
    World() : Base(100000)
    {
        Base.MakeAsciiTitles();
        EntriesPacket = Read(Base.Db, Kb::SearchEntriesSql(), Kb::SearchFieldTypes());
        FilesPacket = Read(Base.Db, Kb::SearchEntryFilesSql());
    }
    KnowledgeBase Base;
    SqlDatabase& Db = Base.Db;
    Kb::Made& Made = Base.Made;
    TDataPacket EntriesPacket;
    TDataPacket FilesPacket;
    std::unique_ptr<KnowledgeBase> Million; // made when first measured
};
World* TheWorld = nullptr;

KnowledgeBase& BaseOfSize(int entries)
{
    if (entries == TheWorld->Made.Entries)
        return TheWorld->Base;
    if (!TheWorld->Million)
        TheWorld->Million = std::make_unique<KnowledgeBase>(entries);
    return *TheWorld->Million;
}

// --- a search result loaded --------------------------------------------------------------------------

// The load's time beside its floor's, in paired rounds.
void SearchLoad(benchmark::State& state, int entries, const std::string& run)
{
    try {
        KnowledgeBase& base = BaseOfSize(entries);
        sqlite3* db = base.Db.Handle();
        std::optional<PlainResult> rows;
        std::unique_ptr<SearchSets> sets;
        BenchPairs::RunRounds(state, {{"rows", [&] { rows = ReadPlain(db); }, [&] { rows.reset(); }},
                                      {"sets", [&] { sets = ReadSets(base.Db); }, [&] { sets.reset(); }}});
    } catch (const std::exception& e) { // our Exception family too
        state.SkipWithError(e.what());
        Failures[run] = e.what();
    }
}

// In the child: reads one side ("rows" or "sets") of the database after a warm-up; prints what the
// process held before the load and its peak.
qint64 StatusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

int RunChild(const QString& side, const QString& fileName)
{
    try {
        SqlDatabase db;
        db.Open(fileName);
        WarmUp(db.Handle());
        // The high-water mark starts again from what the process holds now.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) {
            std::fprintf(stderr, "cannot reset the peak resident size (/proc/self/clear_refs)\n");
            return 2;
        }
        clear.close();
        const qint64 baseline = StatusKb("VmRSS:");
        std::optional<PlainResult> rows;
        std::unique_ptr<SearchSets> sets;
        if (side == QLatin1String("rows"))
            rows = ReadPlain(db.Handle());
        else
            sets = ReadSets(db);
        const qint64 peak = StatusKb("VmHWM:");
        if (baseline < 0 || peak < 0) {
            std::fprintf(stderr, "no VmRSS or VmHWM in /proc/self/status\n");
            return 2;
        }
        std::printf("baseline_kb=%lld peak_kb=%lld\n", baseline, peak);
        std::fflush(stdout);
        std::_Exit(0);                  // the rows need no clean-up
    } catch (const std::exception& e) { // our Exception family too
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 2;
}

// The peak resident size in MB above the baseline of a child reading one side.
double ChildPeakMb(const QString& side, const QString& fileName)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ChildOption), side, fileName});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw std::runtime_error("the child reading " + side.toStdString() +
                                 " failed: " + child.readAllStandardError().trimmed().toStdString());
    long long baseline = -1, peak = -1;
    if (std::sscanf(child.readAllStandardOutput().constData(), "baseline_kb=%lld peak_kb=%lld", &baseline,
                    &peak) != 2 ||
        peak <= baseline)
        throw std::runtime_error("the child reading " + side.toStdString() + " reported no peak");
    return double(peak - baseline) / 1024.0;
}

void SearchLoadMemory(benchmark::State& state, int entries, const std::string& run)
{
    std::vector<double> rowsMb, setsMb, ratios;
    for (auto _ : state) {
        try {
            const QString fileName = BaseOfSize(entries).Made.FileName;
            for (int pair = 0; pair < MemoryPairs; ++pair) {
                double rows = 0, sets = 0;
                for (int side = 0; side < 2; ++side) {
                    if ((side == 0) == (pair % 2 == 0))
                        rows = ChildPeakMb(QStringLiteral("rows"), fileName);
                    else
                        sets = ChildPeakMb(QStringLiteral("sets"), fileName);
                }
                rowsMb.push_back(rows);
                setsMb.push_back(sets);
                ratios.push_back(sets / rows);
            }
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            Failures[run] = e.what();
            return;
        }
    }
    state.counters["rows_mb"] = BenchPairs::Median(rowsMb);
    state.counters["sets_mb"] = BenchPairs::Median(setsMb);
    state.counters["ratio"] = BenchPairs::Median(ratios);
}

void BM_SearchLoad(benchmark::State& state)
{
    SearchLoad(state, 100000, "BM_SearchLoad/iterations:7");
}
BENCHMARK(BM_SearchLoad)->Unit(benchmark::kMillisecond)->Iterations(TimeRounds);

void BM_SearchLoadMemory(benchmark::State& state)
{
    SearchLoadMemory(state, 100000, "BM_SearchLoadMemory/iterations:1");
}
BENCHMARK(BM_SearchLoadMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SearchLoad1M(benchmark::State& state)
{
    SearchLoad(state, MillionEntries, "BM_SearchLoad1M/iterations:7");
}

void BM_SearchLoadMemory1M(benchmark::State& state)
{
    SearchLoadMemory(state, MillionEntries, "BM_SearchLoadMemory1M/iterations:1");
}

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
        benchmark::DoNotOptimize(VariantRows(TheWorld->Db, Kb::CategoriesSql()).size());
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

// A measured value, or why there is none.
struct Measured
{
    std::optional<double> Value;
    std::string Why;
};

// The figure lines: each a number, or the reason it is missing.
class FigurePrinter
{
public:
    explicit FigurePrinter(TFigureReporter& r) : FReporter(r) {}

    Measured Ms(const std::string& name) const { return Find(FReporter.Ms, name, name); }
    Measured Counter(const std::string& run, const std::string& counter) const
    {
        return Find(FReporter.Counters, run + "/" + counter, run);
    }
    static Measured Ratio(const Measured& a, const Measured& b)
    {
        if (!a.Value)
            return a;
        if (!b.Value)
            return b;
        if (*b.Value == 0)
            return {std::nullopt, "its anchor measured 0"};
        return {*a.Value / *b.Value, {}};
    }
    void Line(const char* kind, const char* name, const Measured& m, const char* format, const char* unit)
    {
        if (!m.Value || !std::isfinite(*m.Value)) {
            std::printf("%s %s: not measured (%s)\n", kind, name,
                        m.Why.empty() ? "not a finite number" : m.Why.c_str());
            FFailed = true;
            return;
        }
        std::printf("%s %s = ", kind, name);
        std::printf(format, *m.Value);
        std::printf("%s%s\n", *unit ? " " : "", unit);
    }
    bool Failed() const { return FFailed; }

private:
    static Measured Find(const std::map<std::string, double>& values, const std::string& key,
                         const std::string& run)
    {
        const auto it = values.find(key);
        if (it != values.end())
            return {it->second, {}};
        const auto failure = Failures.find(run);
        return {std::nullopt, failure != Failures.end() ? failure->second : run + " did not run"};
    }

    TFigureReporter& FReporter;
    bool FFailed = false;
};

bool PrintFigures(TFigureReporter& r)
{
    FigurePrinter p(r);
    const std::string load = "BM_SearchLoad/iterations:7";
    const std::string memory = "BM_SearchLoadMemory/iterations:1";
    const std::string load1m = "BM_SearchLoad1M/iterations:7";
    const std::string memory1m = "BM_SearchLoadMemory1M/iterations:1";
    const bool million = Kb::MillionAsked();
    std::printf("\n");
    p.Line("anchor", "search_rows_ms", p.Counter(load, "rows_ms"), "%.1f", "ms");
    p.Line("anchor", "search_load_ms", p.Counter(load, "sets_ms"), "%.1f", "ms");
    p.Line("anchor", "search_rows_mb", p.Counter(memory, "rows_mb"), "%.1f", "MB");
    p.Line("anchor", "search_load_mb", p.Counter(memory, "sets_mb"), "%.1f", "MB");
    if (million) {
        p.Line("anchor", "search_rows_ms_1m", p.Counter(load1m, "rows_ms"), "%.1f", "ms");
        p.Line("anchor", "search_load_ms_1m", p.Counter(load1m, "sets_ms"), "%.1f", "ms");
        p.Line("anchor", "search_rows_mb_1m", p.Counter(memory1m, "rows_mb"), "%.1f", "MB");
        p.Line("anchor", "search_load_mb_1m", p.Counter(memory1m, "sets_mb"), "%.1f", "MB");
    }
    const auto title = p.Ms("BM_TitleOrder/iterations:5/manual_time");
    const auto titleAscii = p.Ms("BM_TitleOrderAscii/iterations:5/manual_time");
    const auto likeOurs = p.Ms("BM_LikeOurs/iterations:5");
    const auto likeBuiltin = p.Ms("BM_LikeBuiltin/iterations:5");
    p.Line("anchor", "title_order_ms", title, "%.2f", "ms");
    p.Line("anchor", "title_order_ascii_ms", titleAscii, "%.2f", "ms");
    p.Line("anchor", "title_order_as_loaded_ms", p.Ms("BM_TitleOrderAsLoaded/iterations:5/manual_time"),
           "%.2f", "ms");
    p.Line("anchor", "detail_scan_ms", p.Ms("BM_DetailScan"), "%.3f", "ms");
    p.Line("anchor", "categories_read_ms", p.Ms("BM_CategoriesReadFloor"), "%.2f", "ms");
    p.Line("anchor", "like_builtin_ms", likeBuiltin, "%.1f", "ms");
    p.Line("anchor", "like_ours_ms", likeOurs, "%.1f", "ms");
    p.Line("figure", "packet_load_ratio", p.Counter(load, "sets_ratio"), "%.2f", "");
    p.Line("figure", "packet_memory_ratio", p.Counter(memory, "ratio"), "%.2f", "");
    if (million) {
        p.Line("figure", "packet_load_ratio_1m", p.Counter(load1m, "sets_ratio"), "%.2f", "");
        p.Line("figure", "packet_memory_ratio_1m", p.Counter(memory1m, "ratio"), "%.2f", "");
    }
    p.Line("figure", "title_order_ratio", FigurePrinter::Ratio(title, titleAscii), "%.2f", "");
    p.Line("figure", "reindex_ms", p.Ms("BM_ReindexSame/manual_time"), "%.4f", "ms");
    p.Line("figure", "clone_ms", p.Ms("BM_CloneKeepingIndex/manual_time"), "%.4f", "ms");
    p.Line("figure", "post_ms", p.Ms("BM_PostOnOrdered/iterations:2000/manual_time"), "%.4f", "ms");
    p.Line("figure", "delete_ms", p.Ms("BM_DeleteOnOrdered/iterations:2000/manual_time"), "%.4f", "ms");
    p.Line("figure", "master_move_ms", p.Ms("BM_MasterMove/manual_time"), "%.4f", "ms");
    p.Line("figure", "tree3000_ms", p.Ms("BM_Tree3000"), "%.2f", "ms");
    p.Line("figure", "like_ratio", FigurePrinter::Ratio(likeOurs, likeBuiltin), "%.2f", "");
    return !p.Failed();
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], ChildOption) == 0)
        return RunChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (Kb::MillionAsked()) {
        benchmark::RegisterBenchmark("BM_SearchLoad1M", BM_SearchLoad1M)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(TimeRounds);
        benchmark::RegisterBenchmark("BM_SearchLoadMemory1M", BM_SearchLoadMemory1M)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    World world;
    TheWorld = &world;
    OrderedEntries ordered;
    TheOrdered = &ordered;
    SearchSets search;
    search.Load(world.EntriesPacket, world.FilesPacket);
    TheSearch = &search;
    TFigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool complete = PrintFigures(reporter);
    TheSearch = nullptr;
    TheOrdered = nullptr;
    TheWorld = nullptr;
    benchmark::Shutdown();
    return complete ? 0 : 1;
}
