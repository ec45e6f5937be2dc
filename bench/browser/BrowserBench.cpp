// The entry browser over a knowledge base of 100 000 entries: a search without keys run and its
// 100 000 entries shown in the grid (the search, the load of the result and the repaint), a page
// scrolled and the current row expanded, each timed from the call to the end of the repaint (a frame at
// 60 Hz is 16.7 ms). The same over a result of 100 entries are the anchors, in paired rounds with each:
// the work must not grow with the result beyond what the search itself reads. Ends with the figure lines.
#include "BenchKnowledgeBase.h"
#include "BenchPairs.h"
#include "DBOwnerDrawnGrid.h"
#include "WidgetBenchFigures.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "dMainVL.h"
#include "dSearch.h"
#include "fEntryBrowser.h"
#include "uUiServices.h"

#include "dataset/ClientDataSet.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {
namespace Kb = BenchKnowledgeBase;
using Clock = std::chrono::steady_clock;

struct World
{
    World()
    {
        qputenv("LORVANE_HOME", Folder.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", Folder.filePath(QStringLiteral("config")).toUtf8());
        const auto start = Clock::now();
        Made = Kb::Cached(); // kept in the build folder between runs; only read here
        std::printf("made %d entries, %d entry files in %.1f s\n", Made.Entries, Made.EntryFiles,
                    std::chrono::duration<double>(Clock::now() - start).count());
        Gateway = std::make_unique<TdmConnection>(nullptr, Made.FileName);
        Gateway->OpenDatabase();
        Services.emplace(std::make_shared<TUiServices>());
        Storage = std::make_unique<TdmDB>(*Gateway);
        Main = std::make_unique<TdmMain>(*Gateway, *Storage);
        MainGlobals.emplace(*Main);
        MainRun.emplace(*Main);
        Main->FAutoExpandSearchEntries = false;
        Large = MakeBrowser(true);
        Small = MakeBrowser(false);
    }
    ~World()
    {
        Large.reset();
        Small.reset();
        MainRun.reset();
        MainGlobals.reset();
        Main.reset();
        Storage.reset();
    }

    std::unique_ptr<TfrmEntryBrowser> MakeBrowser(bool All)
    {
        auto browser = std::make_unique<TfrmEntryBrowser>(*Main);
        browser->resize(900, 700);
        browser->show();
        QApplication::processEvents();
        const TVeltraneSearchOptions options = Search(All);
        const auto start = Clock::now();
        browser->DoSearch(&options);
        browser->gr->viewport()->repaint();
        std::printf("first search showed %d entries in %.1f ms\n", browser->GetResultCount(),
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        return browser;
    }

    // A search without keys: every entry, or the first 100.
    static TVeltraneSearchOptions Search(bool All)
    {
        TVeltraneSearchOptions options;
        options.FSearchAllCategories = true;
        if (!All)
            options.FCustomWhere =
                QStringLiteral("WHERE entries.code <= (SELECT min(code) + 99 FROM entries)");
        return options;
    }

    QTemporaryDir Folder;
    Kb::Made Made;
    std::unique_ptr<TdmConnection> Gateway;
    std::optional<TUiServicesScope> Services;
    std::unique_ptr<TdmDB> Storage;
    std::unique_ptr<TdmMain> Main;
    std::optional<TdmMainGlobals> MainGlobals;
    std::optional<TdmMainRun> MainRun;
    std::unique_ptr<TfrmEntryBrowser> Large;
    std::unique_ptr<TfrmEntryBrowser> Small;
};

World* TheWorld = nullptr;

void Key(TfrmEntryBrowser& Browser, int Code)
{
    QKeyEvent press(QEvent::KeyPress, Code, Qt::NoModifier);
    QApplication::sendEvent(Browser.gr, &press);
}

// The search run and its result shown: the statements, the packets, the record set, the grid's rows,
// cursor and the current entry's files, and the repaint.
void BM_SearchShown(benchmark::State& State)
{
    const auto side = [](bool All) {
        return [All] {
            TfrmEntryBrowser& browser = All ? *TheWorld->Large : *TheWorld->Small;
            const TVeltraneSearchOptions options = World::Search(All);
            browser.DoSearch(&options);
            browser.gr->viewport()->repaint();
        };
    };
    BenchPairs::RunRounds(State, {{"small", side(false)}, {"large", side(true)}});
    State.counters["records"] = TheWorld->Large->GetResultCount();
}
BENCHMARK(BM_SearchShown)->Unit(benchmark::kMillisecond)->Iterations(BenchPairs::MinRounds);

// The grid takes a result already loaded again (its rows, its cursor, the files of the current entry)
// and paints.
void BM_ResultReshown(benchmark::State& State)
{
    const auto side = [](bool All) {
        return [All] {
            TfrmEntryBrowser& browser = All ? *TheWorld->Large : *TheWorld->Small;
            browser.BeginGridUpdate();
            browser.GetResultSet()->SetRecNo(1);
            browser.EndGridUpdate();
            browser.gr->viewport()->repaint();
        };
    };
    BenchPairs::RunRounds(State, {{"small", side(false), {}, 5}, {"large", side(true), {}, 5}});
}
BENCHMARK(BM_ResultReshown)->Unit(benchmark::kMillisecond)->Iterations(2 * BenchPairs::MinRounds);

// Page Down (Page Up back from the end): the current row, the cursor, the entry files and the view
// move by a page, then the grid repaints.
void BM_PageScrolled(benchmark::State& State)
{
    for (TfrmEntryBrowser* browser : {TheWorld->Small.get(), TheWorld->Large.get()})
        Key(*browser, Qt::Key_Home);
    const auto side = [](bool All) {
        return [All, step = int(Qt::Key_PageDown)]() mutable {
            TfrmEntryBrowser& browser = All ? *TheWorld->Large : *TheWorld->Small;
            if (browser.gr->Row() >= browser.GetResultCount() - 1)
                step = Qt::Key_PageUp;
            else if (browser.gr->Row() == 0)
                step = Qt::Key_PageDown;
            Key(browser, step);
            browser.gr->viewport()->repaint();
        };
    };
    BenchPairs::RunRounds(State, {{"small", side(false), {}, 20}, {"large", side(true), {}, 20}});
    State.counters["rows_in_view"] = TheWorld->Large->gr->VisibleRowCount();
}
BENCHMARK(BM_PageScrolled)->Unit(benchmark::kMillisecond)->Iterations(2 * BenchPairs::MinRounds);

// Enter on the current row: it expands (its comments measured), the grid repaints; collapsed again
// outside the timing.
void BM_RowExpanded(benchmark::State& State)
{
    for (TfrmEntryBrowser* browser : {TheWorld->Small.get(), TheWorld->Large.get()}) {
        Key(*browser, Qt::Key_Home);
        for (int i = 0; i < 3; ++i)
            Key(*browser, Qt::Key_PageDown);
    }
    const auto side = [](bool All) -> BenchPairs::Side {
        TfrmEntryBrowser* browser = All ? TheWorld->Large.get() : TheWorld->Small.get();
        return {All ? "large" : "small",
                [browser] {
                    Key(*browser, Qt::Key_Return);
                    browser->gr->viewport()->repaint();
                },
                [browser] { browser->CollapseRow(browser->gr->Row()); }};
    };
    BenchPairs::RunRounds(State, {side(false), side(true)});
}
BENCHMARK(BM_RowExpanded)->Unit(benchmark::kMillisecond)->Iterations(4 * BenchPairs::MinRounds);
} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv, TheWorld, [](TFigureReporter& reporter) {
        const auto counter = [&](const std::string& Name) { return reporter.Counters[Name]; };
        const std::string shown = "BM_SearchShown/iterations:5/", reshown = "BM_ResultReshown/iterations:10/",
                          page = "BM_PageScrolled/iterations:10/", expand = "BM_RowExpanded/iterations:20/";
        std::printf(
            "anchor: the same over 100 entries: searched and shown %.3f ms, page %.3f ms, expand %.3f ms\n",
            counter(shown + "small_ms"), counter(page + "small_ms"), counter(expand + "small_ms"));
        std::printf("anchor browser_reshow_ms = %.3f ms\n", counter(reshown + "large_ms"));
        std::printf("figure browser_show_ms = %.3f ms\n", counter(shown + "large_ms"));
        std::printf("figure browser_page_ms = %.3f ms\n", counter(page + "large_ms"));
        std::printf("figure browser_expand_ms = %.3f ms\n", counter(expand + "large_ms"));
    });
}
