// The entry browser over a knowledge base of 100 000 entries: the result of a search without keys shown
// in the grid, a page scrolled and the current row expanded, each timed from the call to the end of the
// repaint (a frame at 60 Hz is 16.7 ms). The same page and expansion over a result of 100 entries, in
// the same run, are the anchors: the work must not grow with the result. Ends with the figure lines.
#include "BenchKnowledgeBase.h"
#include "DBOwnerDrawnGrid.h"
#include "WidgetBenchFigures.h"
#include "dConnectionVL.h"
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
        Made = Kb::Create(Folder.filePath(QStringLiteral("Lorvane_Data.db")));
        std::printf("made %d entries, %d entry files in %.1f s\n", Made.Entries, Made.EntryFiles,
                    std::chrono::duration<double>(Clock::now() - start).count());
        Gateway = std::make_unique<TdmConnection>(nullptr, Made.FileName);
        Gateway->OpenDatabase();
        Services.emplace(std::make_shared<TUiServices>());
        Main = std::make_unique<TdmMain>(*Gateway);
        Main->FAutoExpandSearchEntries = false;
        Large = MakeBrowser(true);
        Small = MakeBrowser(false);
    }
    ~World()
    {
        Large.reset();
        Small.reset();
        Main.reset();
    }

    std::unique_ptr<TfrmEntryBrowser> MakeBrowser(bool All)
    {
        auto browser = std::make_unique<TfrmEntryBrowser>(*Gateway);
        browser->resize(900, 700);
        browser->show();
        QApplication::processEvents();
        TVeltraneSearchOptions options;
        options.FSearchAllCategories = true;
        if (!All) {
            options.FCustomWhere =
                QStringLiteral("WHERE entries.code <= (SELECT min(code) + 99 FROM entries)");
        }
        const auto start = Clock::now();
        browser->DoSearch(&options);
        browser->gr->viewport()->repaint();
        std::printf("searched and showed %d entries in %.1f ms\n", browser->GetResultCount(),
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        return browser;
    }

    QTemporaryDir Folder;
    Kb::Made Made;
    std::unique_ptr<TdmConnection> Gateway;
    std::optional<TUiServicesScope> Services;
    std::unique_ptr<TdmMain> Main;
    std::unique_ptr<TfrmEntryBrowser> Large;
    std::unique_ptr<TfrmEntryBrowser> Small;
};

World* TheWorld = nullptr;

TfrmEntryBrowser& Browser(const benchmark::State& State)
{
    return State.range(0) ? *TheWorld->Large : *TheWorld->Small;
}

void Key(TfrmEntryBrowser& Browser, int Code)
{
    QKeyEvent press(QEvent::KeyPress, Code, Qt::NoModifier);
    QApplication::sendEvent(Browser.gr, &press);
}

// The grid takes the result (its rows, its cursor, the files of the current entry) and paints.
void BM_ResultShown(benchmark::State& State)
{
    TfrmEntryBrowser& browser = Browser(State);
    TClientDataSet* result = browser.GetResultSet();
    for (auto _ : State) {
        browser.BeginGridUpdate();
        result->SetRecNo(1);
        browser.EndGridUpdate();
        browser.gr->viewport()->repaint();
    }
    State.counters["records"] = browser.GetResultCount();
}
BENCHMARK(BM_ResultShown)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Page Down (Page Up back from the end): the current row, the cursor, the entry files and the view
// move by a page, then the grid repaints.
void BM_PageScrolled(benchmark::State& State)
{
    TfrmEntryBrowser& browser = Browser(State);
    Key(browser, Qt::Key_Home);
    int step = Qt::Key_PageDown;
    for (auto _ : State) {
        if (browser.gr->Row() >= browser.GetResultCount() - 1)
            step = Qt::Key_PageUp;
        else if (browser.gr->Row() == 0)
            step = Qt::Key_PageDown;
        Key(browser, step);
        browser.gr->viewport()->repaint();
    }
    State.counters["rows_in_view"] = browser.gr->VisibleRowCount();
}
BENCHMARK(BM_PageScrolled)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Enter on the current row: it expands (its comments measured), the grid repaints; collapsed again
// outside the timing.
void BM_RowExpanded(benchmark::State& State)
{
    TfrmEntryBrowser& browser = Browser(State);
    Key(browser, Qt::Key_Home);
    for (int i = 0; i < 3; ++i)
        Key(browser, Qt::Key_PageDown);
    for (auto _ : State) {
        Key(browser, Qt::Key_Return);
        browser.gr->viewport()->repaint();
        State.PauseTiming();
        browser.CollapseRow(browser.gr->Row());
        State.ResumeTiming();
    }
}
BENCHMARK(BM_RowExpanded)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv, TheWorld, [](TFigureReporter& reporter) {
        const auto ms = [&](const char* Name) { return reporter.Ms[Name]; };
        std::printf("anchor: the same over 100 entries: shown %.3f ms, page %.3f ms, expand %.3f ms\n",
                    ms("BM_ResultShown/0"), ms("BM_PageScrolled/0"), ms("BM_RowExpanded/0"));
        std::printf("figure browser_show_ms = %.3f ms\n", ms("BM_ResultShown/1"));
        std::printf("figure browser_page_ms = %.3f ms\n", ms("BM_PageScrolled/1"));
        std::printf("figure browser_expand_ms = %.3f ms\n", ms("BM_RowExpanded/1"));
    });
}
