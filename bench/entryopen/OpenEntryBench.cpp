// Opening a stored entry of 200 000 files end to end, as the entry browser's "Edit" does: the archive
// streamed out of its row and extracted, the file lists read and selected against the stored list, the
// folder watched, and the editor shown with the folder's grid painted. Two shapes: every file directly
// in the entry (a list of 200 000 items), and the files in 200 folders of 1 000 (a list of 200 items, a
// watched tree of 201 folders); the figure is the slower of the two. The anchor, measured in the same
// run, lists the same trees with QDirIterator (names and sizes). Then, in the editor of the list of
// 200 000 items, Ctrl+I in its grid inverts the selection (every item told to the entry and its
// editor) until the grid has painted. Ends with the figure line.
#include "BenchFigures.h"
#include "DatabaseCreator.h"
#include "EngineVL.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "dMainMenus.h"
#include "dMainVL.h"
#include "fEntry.h"
#include "fOpenEntries.h"
#include "uUiServices.h"

#include "ObedientStringGrid.h"

#include "dataset/ClientDataSet.h"
#include "system/AppPaths.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

namespace {
constexpr int FileCount = 200000;
constexpr int TreeFolders = 200;
constexpr int Repetitions = 5;

double Seconds(const QElapsedTimer& Timer)
{
    return double(Timer.nsecsElapsed()) / 1e9;
}

// Files of a few dozen bytes each, every one directly in Folder or in one of TreeFolders folders.
void MakeFiles(const QString& Folder, bool Tree)
{
    for (int i = 0; i < FileCount; ++i) {
        const QString sub = Tree ? u"part %1/"_s.arg(i % TreeFolders, 3, 10, QLatin1Char('0')) : QString();
        if (i < TreeFolders && Tree)
            QDir().mkpath(Folder + sub);
        QFile file(Folder + sub + u"file %1.txt"_s.arg(i, 6, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(QByteArray("notes of file ") + QByteArray::number(i)) < 0)
            qFatal("cannot write %s", qPrintable(file.fileName()));
    }
}

// What the editor and the window of open entries need of the program.
struct TProgram
{
    explicit TProgram(const QString& Home)
    {
        qputenv("LORVANE_HOME", QFile::encodeName(Home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Home + u"/config"_s));
        DatabaseCreator::CreateDatabase(AppPaths::DatabaseFileName());
        auto services = std::make_shared<TUiServices>();
        services->SetEntryEditorFactory(
            [](QObject* Host) -> QObject* { return new TfrmEntry(qobject_cast<QWidget*>(Host)); });
        services->SetOpenEntriesHostFactory([]() -> QObject* { return new TfrmOpenEntries; });
        Services.emplace(services);
        Gateway = std::make_unique<TdmConnection>();
        Storage = std::make_unique<TdmDB>();
        Main = std::make_unique<TdmMain>(*Gateway);
        if (!Main->IsInitialized())
            qFatal("the main data module did not initialise");
        Main->FNotifyEntryChanges = false;
        Main->FEditMultipleEntries = true; // the editor embedded in the window of open entries
        Menus = std::make_unique<TdmMainMenus>();
    }
    ~TProgram()
    {
        Menus.reset();
        Main.reset();
        Storage.reset();
        Gateway.reset();
        Services.reset();
    }

    // Stores the files of Folder as a new entry; answers its code.
    int Store(const QString& Folder) const
    {
        TEntryData entry(false);
        entry.LoadFromPackets(Gateway->FetchEntry(0));
        entry.SetCode(Gateway->NewEntryCode());
        entry.SetTitle(u"An entry of many files"_s);
        entry.RecordSet().FieldByName(u"DateCreated")->SetAsDateTime(TdmMain::CurrentDate().startOfDay());
        entry.RecordSet().FieldByName(u"GUID")->SetAsString(
            QUuid::createUuid().toString(QUuid::WithoutBraces));
        entry.SetCategory(1);
        entry.SetFolderOverride(Folder);
        entry.SetDeleteFilesAfterStore(false);
        entry.FolderFiles().ScanFolder(Folder);
        entry.FolderFiles().SelectAll();
        if (!entry.Save())
            qFatal("the store failed");
        return entry.Code();
    }

    // The entry opened as the user opens it, until its editor has painted.
    void Open(int Code) const
    {
        Main->EntryManager()->EditEntry(Code, false);
        QApplication::processEvents();
        auto* host = qobject_cast<QWidget*>(Main->EntryManager()->OpenEntries().Host());
        if (!host || Main->EntryManager()->OpenEntries().Count() != 1)
            qFatal("the entry did not open");
        host->repaint();
    }

    // Closes the entry, its changes of the selection forgotten (no question), and empties its working
    // folder for the next open.
    void Close(int Code) const
    {
        TOpenEntries& open = Main->EntryManager()->OpenEntries();
        while (open.Count() > 0) {
            open.GetItem(0)->Entry()->ClearModified();
            open.CloseOpenEntry(open.GetItem(0)->Entry());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDir(Main->ExtractFolder() + QString::number(Code)).removeRecursively();
    }

    std::optional<TUiServicesScope> Services;
    std::unique_ptr<TdmConnection> Gateway;
    std::unique_ptr<TdmDB> Storage;
    std::unique_ptr<TdmMain> Main;
    std::unique_ptr<TdmMainMenus> Menus;
};

struct TFixture
{
    QTemporaryDir Home;
    QString Folders[2]; // flat, tree
    int Codes[2] = {0, 0};
    std::unique_ptr<TProgram> Program;
};
TFixture* TheFixture = nullptr;

void BM_Open(benchmark::State& State)
{
    TFixture& f = *TheFixture;
    const int code = f.Codes[State.range(0)];
    for (auto _ : State) {
        QElapsedTimer timer;
        timer.start();
        f.Program->Open(code);
        State.SetIterationTime(Seconds(timer));
        f.Program->Close(code);
    }
}

// Ctrl+I in the file grid of the open editor of the flat entry, until the grid has painted.
void BM_Invert(benchmark::State& State)
{
    TFixture& f = *TheFixture;
    if (f.Program->Main->EntryManager()->OpenEntries().Count() == 0)
        f.Program->Open(f.Codes[0]);
    auto* host = qobject_cast<QWidget*>(f.Program->Main->EntryManager()->OpenEntries().Host());
    auto* editor = host ? host->findChild<TfrmEntry*>() : nullptr;
    if (!editor || !editor->grFolderFiles)
        qFatal("no editor with a file grid");
    TObedientScrollingGrid& grid = *editor->grFolderFiles;
    for (auto _ : State) {
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_I, Qt::ControlModifier);
        QApplication::sendEvent(&grid, &press);
        grid.viewport()->repaint();
        State.SetIterationTime(Seconds(timer));
    }
    State.counters["selected"] = double(editor->Entry()->FolderFiles().SelectedCount());
}

// The anchor: the same tree listed with names and sizes.
void BM_List(benchmark::State& State)
{
    TFixture& f = *TheFixture;
    for (auto _ : State) {
        QElapsedTimer timer;
        timer.start();
        qint64 bytes = 0;
        QStringList names;
        QDirIterator it(f.Folders[State.range(0)], QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            names.append(it.fileName());
            bytes += it.fileInfo().size();
        }
        benchmark::DoNotOptimize(bytes);
        State.SetIterationTime(Seconds(timer));
        State.counters["entries"] = double(names.size());
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each line as it comes, also into a file
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    TFixture fixture;
    TheFixture = &fixture;
    fixture.Program = std::make_unique<TProgram>(fixture.Home.path());
    for (int shape = 0; shape < 2; ++shape) {
        QElapsedTimer timer;
        timer.start();
        fixture.Folders[shape] = fixture.Home.path() + (shape ? u"/tree/"_s : u"/flat/"_s);
        QDir().mkpath(fixture.Folders[shape]);
        MakeFiles(fixture.Folders[shape], shape == 1);
        const double made = Seconds(timer);
        fixture.Codes[shape] = fixture.Program->Store(fixture.Folders[shape]);
        std::printf("%s: %d files made in %.1f s, stored in %.1f s\n", shape ? "tree" : "flat", FileCount,
                    made, Seconds(timer) - made);
        std::fflush(stdout);
    }

    const auto add = [&](const char* Name, void (*Function)(benchmark::State&), int Shape) {
        benchmark::RegisterBenchmark(Name, Function)
            ->Arg(Shape)
            ->Iterations(1)
            ->Repetitions(Repetitions)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    };
    for (int shape = 0; shape < 2; ++shape) {
        add("BM_Open", BM_Open, shape);
        add("BM_List", BM_List, shape);
    }
    add("BM_Invert", BM_Invert, 0);
    TFigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    fixture.Program->Close(fixture.Codes[0]);
    fixture.Program.reset();
    TheFixture = nullptr;
    benchmark::Shutdown();

    // The median of the repetitions, in seconds.
    const auto median = [&](const char* Name, int Shape) {
        return reporter.Ms[std::string(Name) + "/" + std::to_string(Shape) +
                           "/iterations:1/repeats:" + std::to_string(Repetitions) + "/manual_time_median"] /
               1000.0;
    };
    std::printf("median open: flat %.3f s, tree %.3f s\n", median("BM_Open", 0), median("BM_Open", 1));
    std::printf("median Ctrl+I over 200 000 items: %.3f s\n", median("BM_Invert", 0));
    std::printf("anchor list_200k_files_flat_s = %.3f s\n", median("BM_List", 0));
    std::printf("anchor list_200k_files_tree_s = %.3f s\n", median("BM_List", 1));
    std::printf("figure open_200k_files_s = %.3f s\n", std::max(median("BM_Open", 0), median("BM_Open", 1)));
    return 0;
}
