// Loading the category tree of a knowledge base with 3 000 categories (names with and without accents,
// a few dozen on top, the others below them) and 100 000 entries, and with 1 000 000 entries when
// LORVANE_BENCH_MILLION is set (the knowledge bases are kept in the build folder between runs), from a
// real database file. In paired rounds: the fetch of every category row with its number of entries
// into a record set (the anchor: what any load must do) and the whole load, fetch and tree. The count of
// entries is what grows with the knowledge base; the load must not.
#include "BenchFigures.h"
#include "BenchKnowledgeBase.h"
#include "BenchPairs.h"
#include "EngineVL.h"
#include "dConnectionVL.h"

#include "dataset/ClientDataSet.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {
namespace Kb = BenchKnowledgeBase;
constexpr int CategoryCount = 3000;

struct Base
{
    Kb::Made Made;
    std::unique_ptr<TdmConnection> Gateway;
};

struct Fixture
{
    Fixture()
    {
        std::vector<int> sizes{100000};
        if (Kb::MillionAsked())
            sizes.push_back(1000000);
        for (int entries : sizes) {
            const auto start = std::chrono::steady_clock::now();
            Kb::Options options;
            options.Entries = entries;
            options.Categories = CategoryCount;
            Base& base = Bases[entries];
            base.Made = Kb::Cached(options);
            std::printf("knowledge base of %d entries, %d categories ready in %.1f s\n", base.Made.Entries,
                        base.Made.Categories,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            base.Gateway = std::make_unique<TdmConnection>(nullptr, base.Made.FileName);
            base.Gateway->OpenDatabase();
        }
    }
    std::map<int, Base> Bases;
};
Fixture* TheFixture = nullptr;

void BM_CategoryTree(benchmark::State& State)
{
    TdmConnection& gateway = *TheFixture->Bases.at(int(State.range(0))).Gateway;
    int loaded = 0;
    BenchPairs::RunRounds(State, {{"fetch",
                                   [&] {
                                       TClientDataSet rows;
                                       rows.SetData(gateway.FetchCategories(0).value(0).value<TDataPacket>());
                                       benchmark::DoNotOptimize(rows.RecordCount());
                                   }},
                                  {"tree", [&] {
                                       TCategories tree(&gateway);
                                       tree.Load(0, nullptr);
                                       loaded = 0;
                                       TCateroryRecursiveIterator all(tree);
                                       for (all.First(); !all.IsDone(); all.Next())
                                           ++loaded;
                                   }}});
    if (loaded != CategoryCount)
        State.SkipWithError("not every category was loaded");
    State.counters["categories"] = loaded;
}

// 1 000 000 entries only when asked.
const bool Registered = [] {
    auto* bench = benchmark::RegisterBenchmark("BM_CategoryTree", BM_CategoryTree)->Arg(100000);
    if (Kb::MillionAsked())
        bench->Arg(1000000);
    bench->Iterations(3 * BenchPairs::MinRounds)->Unit(benchmark::kMillisecond);
    return true;
}();
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TheFixture, [](TFigureReporter& reporter) {
        const auto at = [&](int entries, const char* counter) {
            return reporter
                .Counters["BM_CategoryTree/" + std::to_string(entries) + "/iterations:15/" + counter];
        };
        const int largest = Kb::MillionAsked() ? 1000000 : 100000;
        std::printf("anchor fetch3000_100k_ms = %.2f ms\n", at(100000, "fetch_ms"));
        std::printf("anchor tree3000_100k_ms = %.2f ms\n", at(100000, "tree_ms"));
        if (largest == 1000000) {
            std::printf("anchor fetch3000_1m_ms = %.2f ms\n", at(largest, "fetch_ms"));
            std::printf("anchor tree3000_1m_over_100k = %.2f x\n",
                        at(largest, "tree_ms") / at(100000, "tree_ms"));
        } else {
            std::printf("(1 000 000 entries: run with LORVANE_BENCH_MILLION=1)\n");
        }
        std::printf("anchor tree3000_entries = %d entries\n", largest);
        std::printf("figure tree3000_ms = %.2f ms\n", at(largest, "tree_ms"));
    });
}
