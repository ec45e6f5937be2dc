// Opening a stored entry of 200 000 files end to end, as the entry browser's "Edit" does: the archive
// streamed out of its row and extracted, the file lists read and selected against the stored list, the
// folder watched, and the editor shown with the folder's grid painted. Two shapes: every file directly
// in the entry (a list of 200 000 items), and the files in 200 folders of 1 000 (a list of 200 items, a
// watched tree of 201 folders); the figure is the slower of the two. Its anchor, in paired rounds with
// it, lists the same tree with QDirIterator (names and sizes). Then, with both entries open, Ctrl+I in
// each editor's grid inverts the selection (each item told to the entry and its editor) until the grid
// has painted: 200 000 items beside 200. Ends with the figure line.
//
// Each round makes 200 000 files and empties them again: where the disk discards on every delete, run
// it on a tmpfs (TMPDIR=/dev/shm).
#include "BenchPairs.h"
#include "DatabaseCreator.h"
#include "EngineVL.h"
#include "ObedientStringGrid.h"
#include "WidgetBenchFigures.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "dMainMenus.h"
#include "dMainVL.h"
#include "fEntry.h"
#include "fOpenEntries.h"
#include "uUiServices.h"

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

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

namespace {
constexpr int FileCount = 200000;
constexpr int TreeFolders = 200;
enum TShape
{
    Flat,
    Tree
};

double Seconds(const QElapsedTimer& Timer)
{
    return double(Timer.nsecsElapsed()) / 1e9;
}

// Files of a few dozen bytes each, every one directly in Folder or in one of TreeFolders folders.
void MakeFiles(const QString& Folder, TShape Shape)
{
    for (int i = 0; i < FileCount; ++i) {
        const QString sub =
            Shape == Tree ? u"part %1/"_s.arg(i % TreeFolders, 3, 10, QLatin1Char('0')) : QString();
        if (Shape == Tree && i < TreeFolders)
            QDir().mkpath(Folder + sub);
        QFile file(Folder + sub + u"file %1.txt"_s.arg(i, 6, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(QByteArray("notes of file ") + QByteArray::number(i)) < 0)
            qFatal("cannot write %s", qPrintable(file.fileName()));
    }
}

// The anchor: the tree listed with names and sizes.
qint64 ListTree(const QString& Folder)
{
    qint64 bytes = 0;
    QStringList names;
    QDirIterator it(Folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        names.append(it.fileName());
        bytes += it.fileInfo().size();
    }
    if (names.size() < FileCount)
        qFatal("the tree holds %lld entries only", qlonglong(names.size()));
    return bytes;
}

// What the editor and the window of open entries need of the program, over a fresh database.
struct TProgram
{
    explicit TProgram(const QString& Home)
    {
        qputenv("LORVANE_HOME", QFile::encodeName(Home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Home + u"/config"_s));
        DatabaseCreator::CreateDatabase(AppPaths::DatabaseFileName());
        auto services = std::make_shared<TUiServices>();
        services->SetEntryEditorFactory([this](QObject* Host) -> QObject* {
            return new TfrmEntry(*Main, *Menus, qobject_cast<QWidget*>(Host));
        });
        services->SetOpenEntriesHostFactory([this]() -> QObject* { return new TfrmOpenEntries(*Main); });
        Services.emplace(services);
        Gateway = std::make_unique<TdmConnection>();
        Storage = std::make_unique<TdmDB>(*Gateway);
        StorageGlobal.emplace(Storage.get());
        Main = std::make_unique<TdmMain>(*Gateway, *Storage);
        MainGlobals.emplace(*Main);
        MainRun.emplace(*Main);
        if (!Main->IsInitialized())
            qFatal("the main data module did not initialise");
        Main->FNotifyEntryChanges = false;
        Main->FEditMultipleEntries = true; // the editors embedded in the window of open entries
        Menus = std::make_unique<TdmMainMenus>(*Main);
        MenusGlobal.emplace(Menus.get());
    }
    ~TProgram()
    {
        MenusGlobal.reset();
        Menus.reset();
        MainRun.reset();
        MainGlobals.reset();
        Main.reset();
        Storage.reset();
        Gateway.reset();
        Services.reset();
    }

    // Stores the files of Folder as a new entry; answers its code.
    int Store(const QString& Folder) const
    {
        TEntryData entry(*Main, false);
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

    TOpenEntries& Registry() const { return Main->EntryManager()->OpenEntries(); }

    // The entry opened as the user opens it, until the window of open entries has painted.
    void Open(int Code) const
    {
        Main->EntryManager()->EditEntry(Code, false);
        QApplication::processEvents();
        auto* host = qobject_cast<QWidget*>(Registry().Host());
        if (!host || !Registry().FindEntry(Code))
            qFatal("the entry did not open");
        host->repaint();
    }

    // The editor of the open entry Code.
    TfrmEntry& Editor(int Code) const
    {
        auto* host = qobject_cast<QWidget*>(Registry().Host());
        const QList<TfrmEntry*> editors = host ? host->findChildren<TfrmEntry*>() : QList<TfrmEntry*>();
        const auto editor = std::find_if(editors.cbegin(), editors.cend(), [&](const TfrmEntry* E) {
            return E->Entry() && E->Entry()->Code() == Code;
        });
        if (editor == editors.cend() || !(*editor)->grFolderFiles)
            qFatal("no editor with a file grid for entry %d", Code);
        return **editor;
    }

    // Closes the entry, a change of its selection forgotten (no question), and empties its working
    // folder.
    void Close(int Code) const
    {
        if (TEntryData* entry = Registry().FindEntry(Code)) {
            entry->ClearModified();
            Registry().CloseOpenEntry(entry);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDir(Main->ExtractFolder() + QString::number(Code)).removeRecursively();
    }

    std::optional<TUiServicesScope> Services;
    std::unique_ptr<TdmConnection> Gateway;
    std::unique_ptr<TdmDB> Storage;
    std::optional<TdmDBScope> StorageGlobal;
    std::unique_ptr<TdmMain> Main;
    std::optional<TdmMainGlobals> MainGlobals;
    std::optional<TdmMainRun> MainRun;
    std::unique_ptr<TdmMainMenus> Menus;
    std::optional<TdmMainMenusScope> MenusGlobal;
};

struct TFixture
{
    TFixture()
    {
        std::setvbuf(stdout, nullptr, _IOLBF, 0); // each line as it comes, also into a file
        Program = std::make_unique<TProgram>(Home.path());
        for (const TShape shape : {Flat, Tree}) {
            QElapsedTimer timer;
            timer.start();
            Folders[shape] = Home.path() + (shape == Tree ? u"/tree/"_s : u"/flat/"_s);
            QDir().mkpath(Folders[shape]);
            MakeFiles(Folders[shape], shape);
            const double made = Seconds(timer);
            Codes[shape] = Program->Store(Folders[shape]);
            std::printf("%s: %d files made in %.1f s, stored in %.1f s\n", shape == Tree ? "tree" : "flat",
                        FileCount, made, Seconds(timer) - made);
        }
    }
    ~TFixture()
    {
        for (const int code : Codes)
            Program->Close(code);
    }

    QTemporaryDir Home;
    QString Folders[2];
    int Codes[2] = {0, 0};
    std::unique_ptr<TProgram> Program;
};
TFixture* TheFixture = nullptr;

// The entry of one shape opened, beside its tree listed.
void BM_Open(benchmark::State& State)
{
    TFixture& f = *TheFixture;
    const auto shape = TShape(State.range(0));
    BenchPairs::RunRounds(State, {{"list", [&] { benchmark::DoNotOptimize(ListTree(f.Folders[shape])); }},
                                  {"open", [&] { f.Program->Open(f.Codes[shape]); },
                                   [&] { f.Program->Close(f.Codes[shape]); }}});
}
BENCHMARK(BM_Open)->Arg(Flat)->Arg(Tree)->Unit(benchmark::kMillisecond)->Iterations(BenchPairs::MinRounds);

// Ctrl+I in the file grid of each open editor, until the grid has painted: 200 items, 200 000 items.
void BM_Invert(benchmark::State& State)
{
    TFixture& f = *TheFixture;
    const auto side = [&](const char* Name, TShape Shape) -> BenchPairs::Side {
        if (!f.Program->Registry().FindEntry(f.Codes[Shape]))
            f.Program->Open(f.Codes[Shape]);
        TObedientScrollingGrid* grid = f.Program->Editor(f.Codes[Shape]).grFolderFiles;
        return {Name, [grid] {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_I, Qt::ControlModifier);
                    QApplication::sendEvent(grid, &press);
                    grid->viewport()->repaint();
                }};
    };
    BenchPairs::RunRounds(State, {side("items_200", Tree), side("items_200k", Flat)});
}
BENCHMARK(BM_Invert)->Unit(benchmark::kMillisecond)->Iterations(BenchPairs::MinRounds);
} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv, TheFixture, [](TFigureReporter& reporter) {
        const auto counter = [&](const std::string& Name) { return reporter.Counters[Name]; };
        const std::string flat = "BM_Open/0/iterations:5/", tree = "BM_Open/1/iterations:5/",
                          invert = "BM_Invert/iterations:5/";
        std::printf("open: flat %.3f s (%.1f x its listing), tree %.3f s (%.1f x its listing)\n",
                    counter(flat + "open_ms") / 1000, counter(flat + "open_ratio"),
                    counter(tree + "open_ms") / 1000, counter(tree + "open_ratio"));
        std::printf("Ctrl+I: 200 items %.3f ms, 200 000 items %.3f ms\n", counter(invert + "items_200_ms"),
                    counter(invert + "items_200k_ms"));
        std::printf("anchor list_200k_files_flat_s = %.3f s\n", counter(flat + "list_ms") / 1000);
        std::printf("anchor list_200k_files_tree_s = %.3f s\n", counter(tree + "list_ms") / 1000);
        std::printf("figure open_200k_files_s = %.3f s\n",
                    std::max(counter(flat + "open_ms"), counter(tree + "open_ms")) / 1000);
    });
}
