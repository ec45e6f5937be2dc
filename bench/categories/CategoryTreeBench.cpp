// Loading the category tree of a knowledge base with 3 000 categories (up to five levels deep, names
// with and without accents) from a real database file: the fetch of every category row into a record
// set (the anchor: what any load must do) and the whole load, fetch and tree.
#include "BenchFigures.h"
#include "DatabaseCreator.h"
#include "EngineVL.h"
#include "dConnectionVL.h"

#include "dataset/ClientDataSet.h"
#include "db/SqlDatabase.h"
#include "system/AppPaths.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {
constexpr int CategoryCount = 3000;

// Top-level categories 1..30; every later one below an earlier one, at most five levels deep.
void FillCategories(const QString& FileName)
{
    SqlDatabase db;
    db.Open(FileName);
    SqlTransaction transaction(db);
    db.Execute(QStringLiteral("DELETE FROM Categories"));
    SqlStatement insert(db, QStringLiteral("INSERT INTO Categories (Code, GUID, Name, Description, Parent) "
                                           "VALUES (?1, ?2, ?3, ?4, ?5)"));
    std::map<int, int> depth;
    quint32 seed = 12345;
    for (int code = 1; code <= CategoryCount; ++code) {
        int parent = 0;
        if (code > 30) {
            do {
                seed = seed * 1103515245u + 12345u;
                parent = 1 + int((seed >> 8) % quint32(code - 1));
            } while (depth[parent] >= 5);
        }
        depth[code] = parent ? depth[parent] + 1 : 1;
        const QString name =
            (code % 3 ? QStringLiteral("Category %1") : QStringLiteral("Catégorie %1")).arg(code);
        insert.Bind(1, code).Bind(2, QStringLiteral("G%1").arg(code)).Bind(3, name);
        insert.Bind(4, code % 2 ? QVariant() : QVariant(QStringLiteral("About %1").arg(name)))
            .Bind(5, parent);
        insert.Exec();
        insert.Reset(true);
    }
    transaction.Commit();
}

struct Fixture
{
    Fixture()
    {
        qputenv("LORVANE_HOME", Home.path().toUtf8());
        DatabaseCreator::CreateDatabase(AppPaths::DatabaseFileName());
        FillCategories(AppPaths::DatabaseFileName());
        Gateway = std::make_unique<TdmConnection>();
        Gateway->OpenDatabase();
    }
    QTemporaryDir Home;
    std::unique_ptr<TdmConnection> Gateway;
};
Fixture* TheFixture = nullptr;

void BM_FetchCategories(benchmark::State& State)
{
    for (auto _ : State) {
        TClientDataSet rows;
        rows.SetData(TheFixture->Gateway->FetchCategories(0).value(0).value<TDataPacket>());
        benchmark::DoNotOptimize(rows.RecordCount());
    }
}
BENCHMARK(BM_FetchCategories)->Unit(benchmark::kMillisecond);

void BM_LoadCategoryTree(benchmark::State& State)
{
    int loaded = 0;
    for (auto _ : State) {
        TCategories tree(TheFixture->Gateway.get());
        tree.Load(0, nullptr);
        loaded = 0;
        TCateroryRecursiveIterator all(tree);
        for (all.First(); !all.IsDone(); all.Next())
            ++loaded;
    }
    if (loaded != CategoryCount)
        State.SkipWithError("not every category was loaded");
    State.counters["categories"] = loaded;
}
BENCHMARK(BM_LoadCategoryTree)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TheFixture, [](TFigureReporter& reporter) {
        std::printf("anchor fetch3000_ms = %.2f ms\n", reporter.Ms["BM_FetchCategories"]);
        std::printf("figure tree3000_ms = %.2f ms\n", reporter.Ms["BM_LoadCategoryTree"]);
    });
}
