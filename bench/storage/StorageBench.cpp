// Storing and extracting one entry of 100 MB in about 300 files of mixed kinds (texts, web pages with
// their folders, uncompressed pictures, files that are compressed already), end to end through the
// entry record into and out of a real database: the store (archive built at level 9, streamed into the
// entry's row, rows applied) beside "zip -9 -r" of the same folder, and the extraction (archive
// streamed out of the row, files written) beside "unzip" of the same archive, all in one run. The peak
// memory of a store and of an extraction is measured in a child process of its own, above what that
// process holds just before it starts.
#include "BenchFigures.h"
#include "DatabaseCreator.h"
#include "EngineVL.h"
#include "IUiServices.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "dMainVL.h"

#include "dataset/ClientDataSet.h"
#include "system/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

namespace {
constexpr qint64 EntrySize = 100 * 1000 * 1000;

// ---- the folder ------------------------------------------------------------------------------------------

class TRandom
{
public:
    explicit TRandom(quint64 Seed) : FState(Seed) {}
    quint64 Next()
    {
        FState ^= FState << 13;
        FState ^= FState >> 7;
        FState ^= FState << 17;
        return FState;
    }
    int Below(int N) { return int(Next() % quint64(N)); }

private:
    quint64 FState;
};

const char* const Words[] = {"knowledge", "entry",   "category", "archive",  "report",   "meeting", "project",
                             "customer",  "invoice", "design",   "schedule", "research", "note",    "draft",
                             "Übersicht", "réunion", "año",      "zażółć",   "příliš",   "smørbrød"};

QByteArray Text(TRandom& Random, qint64 Size)
{
    QByteArray text;
    text.reserve(Size + 100);
    while (text.size() < Size) {
        for (int w = 0; w < 12; ++w) {
            text += Words[Random.Below(int(std::size(Words)))];
            text += Random.Below(9) ? ' ' : ',';
            if (Random.Below(40) == 0)
                text += QByteArray::number(Random.Below(100000));
        }
        text += '\n';
    }
    text.truncate(Size);
    return text;
}

QByteArray Html(TRandom& Random, qint64 Size)
{
    QByteArray html = "<html><head><meta charset=\"utf-8\"><title>Page</title></head><body>\n";
    while (html.size() < Size) {
        html += "<div class=\"section\"><h2>" + Text(Random, 30) + "</h2>\n<p>" + Text(Random, 600) +
                "</p>\n<table><tr><td>" + QByteArray::number(Random.Below(1000)) + "</td><td>" +
                Text(Random, 40) + "</td></tr></table></div>\n";
    }
    html.truncate(Size - 15);
    return html + "</body></html>\n";
}

// A picture as a camera's raw pixels would be: smooth colours with noise in their low bits.
QByteArray Picture(TRandom& Random, qint64 Size)
{
    QByteArray pixels = "BM";
    pixels.resize(54, '\0');
    const int width = 640;
    int x = 0;
    int y = 0;
    while (pixels.size() < Size) {
        pixels += char(((x / 3 + y) & 0xFF) ^ (Random.Next() & 0x0F));
        pixels += char(((x + y / 2) & 0xFF) ^ (Random.Next() & 0x0F));
        pixels += char(((y * 2) & 0xFF) ^ (Random.Next() & 0x0F));
        if (++x == width) {
            x = 0;
            ++y;
        }
    }
    pixels.truncate(Size);
    return pixels;
}

// What compressed formats look like to deflate: no redundancy at all.
QByteArray Compressed(TRandom& Random, qint64 Size)
{
    QByteArray data(Size, Qt::Uninitialized);
    for (qint64 i = 0; i + 8 <= Size; i += 8) {
        const quint64 v = Random.Next();
        std::memcpy(data.data() + i, &v, 8);
    }
    return data;
}

struct TFolderMade
{
    QStringList TopLevel;
    int Files = 0;
    qint64 Bytes = 0;
};

TFolderMade MakeFolder(const QString& Folder)
{
    TRandom random(20240601);
    TFolderMade made;
    const auto write = [&](const QString& Relative, const QByteArray& Data) {
        const QString path = Folder + Relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(Data) != Data.size())
            qFatal("cannot write %s", qPrintable(path));
        ++made.Files;
        made.Bytes += Data.size();
    };
    // About 22 MB of texts, 18 MB of web pages, 30 MB of pictures, 30 MB already compressed.
    for (int i = 0; i < 110; ++i)
        write(u"docs/%1/notes %2.txt"_s.arg(i % 7).arg(i), Text(random, 120000 + random.Below(160000)));
    for (int i = 0; i < 6; ++i) {
        write(u"site/page %1.html"_s.arg(i), Html(random, 200000));
        for (int j = 0; j < 12; ++j)
            write(u"site/page %1_files/part %2.html"_s.arg(i).arg(j),
                  Html(random, 60000 + random.Below(100000)));
        for (int j = 0; j < 8; ++j)
            write(u"site/page %1_files/image %2.jpg"_s.arg(i).arg(j),
                  Compressed(random, 100000 + random.Below(200000)));
    }
    for (int i = 0; i < 30; ++i)
        write(u"pictures/scan %1.bmp"_s.arg(i), Picture(random, 1000000));
    for (int i = 0; i < 40; ++i)
        write(u"archives/old %1.zip"_s.arg(i), Compressed(random, 250000 + random.Below(300000)));
    for (int i = 0; i < 10; ++i)
        write(u"report %1.txt"_s.arg(i), Text(random, 50000));
    // Topped up to the entry's size with one last compressed file.
    write(u"video.mp4"_s, Compressed(random, qMax<qint64>(1, EntrySize - made.Bytes)));
    made.TopLevel = QDir(Folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    return made;
}

// ---- the program around the entry -------------------------------------------------------------------------

class TBenchCursor final : public ICursorRestore
{
};

// No one is there to answer: every box is printed and answered with OK.
class TBenchUiServices final : public IUiServices
{
public:
    TMsgDlgBtn MessageDlg(const QString& Text, TMsgDlgType, TMsgDlgButtons) override
    {
        std::fprintf(stderr, "box: %s\n", qPrintable(Text));
        ++Boxes;
        return TMsgDlgBtn::mbOK;
    }
    void ShowTrayBalloon(const QString&, const QString&) override {}
    std::unique_ptr<ICursorRestore> BusyCursor(Qt::CursorShape) override
    {
        return std::make_unique<TBenchCursor>();
    }
    bool InputQuery(const QString&, const QString&, QString&) override { return false; }
    bool RequestEntryPassword(int, const QString&, QString&) override { return false; }
    bool AskNewEntryPassword(QString&) override { return false; }
    bool QuickNote(QString&) override { return false; }
    void ManageMonitoredFolder() override {}
    void ShowPreferences(const QString&) override {}
    bool SelectEntry(int&, int) override { return false; }
    bool ShowMergeDialog(const QList<TMergeEntryValues>&, TMergeEntryValues&) override { return false; }
    bool ShowMailDialog(const QStringList&, const QString&) override { return false; }
    void RefreshEntryBrowser() override {}
    // The benchmark stores and extracts through the engine; it opens no entry for editing.
    QObject* CreateOpenEntriesHost() override { qFatal("the benchmark opens no entry editor"); }
    QObject* CreateEntryEditor(QObject*) override { qFatal("the benchmark opens no entry editor"); }
    int Boxes = 0;
};

// The data modules of the program on the database of Home.
struct TProgram
{
    explicit TProgram(const QString& Home)
    {
        qputenv("LORVANE_HOME", QFile::encodeName(Home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Home + u"/config"_s));
        Ui = std::make_shared<TBenchUiServices>();
        Services.emplace(Ui);
        Gateway = std::make_unique<TdmConnection>();
        Storage = std::make_unique<TdmDB>(*Gateway);
        StorageGlobal.emplace(Storage.get());
        Main = std::make_unique<TdmMain>(*Gateway, *Storage);
        MainGlobals.emplace(*Main);
        MainRun.emplace(*Main);
        if (!Main->IsInitialized())
            qFatal("the main data module did not initialise");
        Main->FNotifyEntryChanges = false;
    }
    ~TProgram()
    {
        MainRun.reset();
        MainGlobals.reset();
        Main.reset();
        Storage.reset();
        Gateway.reset();
        Services.reset();
    }

    // The entry to store, working on the generated folder.
    std::unique_ptr<TEntryData> SourceEntry(int Code, const QString& Folder) const
    {
        auto entry = std::make_unique<TEntryData>(*Main, false);
        entry->SetCode(Code);
        entry->LoadFromPackets(Gateway->FetchEntry(Code));
        if (Code == 0) {
            entry->SetCode(Gateway->NewEntryCode());
            entry->SetTitle(u"The benchmark's entry"_s);
            entry->RecordSet()
                .FieldByName(u"DateCreated")
                ->SetAsDateTime(TdmMain::CurrentDate().startOfDay());
            entry->RecordSet().FieldByName(u"GUID")->SetAsString(
                QUuid::createUuid().toString(QUuid::WithoutBraces));
        }
        entry->SetFolderOverride(Folder);
        entry->SetDeleteFilesAfterStore(false);
        entry->FolderFiles().ScanFolder(Folder);
        entry->FolderFiles().SelectAll();
        return entry;
    }

    void Store(TEntryData& Entry) const
    {
        Entry.FolderFiles().SetModified(); // the archive is built every time
        if (!Entry.Save())
            qFatal("the store failed");
    }

    // An extraction of every file into the entry's own, emptied folder.
    void Extract(int Code) const
    {
        TEntryData entry(*Main, false);
        entry.SetCode(Code);
        Storage->ExtractEntry(entry);
    }

    QString WorkingFolder(int Code) const { return Main->ExtractFolder() + QString::number(Code) + u'/'; }

    std::shared_ptr<TBenchUiServices> Ui;
    std::optional<TUiServicesScope> Services;
    std::unique_ptr<TdmConnection> Gateway;
    std::unique_ptr<TdmDB> Storage;
    std::optional<TdmDBScope> StorageGlobal;
    std::unique_ptr<TdmMain> Main;
    std::optional<TdmMainGlobals> MainGlobals;
    std::optional<TdmMainRun> MainRun;
};

struct TFixture
{
    QTemporaryDir Home;
    QString Source;
    TFolderMade Made;
    int Code = 0;
    QString StoredArchive; // the entry's archive as a file, for unzip
    QString Zip;           // the peers' programs; empty when missing
    QString Unzip;
    std::unique_ptr<TProgram> Program;
    std::unique_ptr<TEntryData> Entry;
};
TFixture* TheFixture = nullptr;

double Seconds(const QElapsedTimer& Timer)
{
    return double(Timer.nsecsElapsed()) / 1e9;
}

void RunPeer(const QString& Program, const QStringList& Arguments, const QString& Folder)
{
    QProcess process;
    process.setWorkingDirectory(Folder);
    process.start(Program, Arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(Program), process.readAllStandardError().constData());
}

// Times Work alone: Prepare (emptying a target, say) runs before it, untimed.
void Measure(benchmark::State& State, const std::function<void()>& Prepare, const std::function<void()>& Work)
{
    for (auto _ : State) {
        Prepare();
        QElapsedTimer timer;
        timer.start();
        Work();
        State.SetIterationTime(Seconds(timer));
    }
    State.SetBytesProcessed(State.iterations() * TheFixture->Made.Bytes);
}

void BM_Store(benchmark::State& State)
{
    TFixture& f = *TheFixture;
    Measure(
        State, [] {}, [&] { f.Program->Store(*f.Entry); });
}

void BM_ZipPeer(benchmark::State& State)
{
    TFixture& f = *TheFixture;
    const QString out = f.Home.path() + u"/peer.zip"_s;
    Measure(
        State, [&] { QFile::remove(out); }, // zip would update an existing archive
        [&] {
            RunPeer(f.Zip, QStringList{u"-9"_s, u"-r"_s, u"-q"_s, out} + f.Made.TopLevel, f.Source);
        });
}

void BM_Extract(benchmark::State& State)
{
    TFixture& f = *TheFixture;
    Measure(
        State, [&] { QDir(f.Program->WorkingFolder(f.Code)).removeRecursively(); },
        [&] { f.Program->Extract(f.Code); });
}

void BM_UnzipPeer(benchmark::State& State)
{
    TFixture& f = *TheFixture;
    const QString target = f.Home.path() + u"/unzipped"_s;
    Measure(
        State, [&] { QDir(target).removeRecursively(); },
        [&] {
            RunPeer(f.Unzip, {u"-q"_s, u"-o"_s, f.StoredArchive, u"-d"_s, target}, f.Home.path());
        });
}

// ---- peak memory ---------------------------------------------------------------------------------------

qint64 StatusKb(const char* Field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(Field))
            return line.mid(qstrlen(Field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// In the child: the phase on the database of Home; prints what it held before and its peak.
int RunChild(const QString& Phase, const QString& Home, const QString& Source, int Code)
{
    TProgram program(Home);
    std::unique_ptr<TEntryData> entry;
    if (Phase == u"store"_s)
        entry = program.SourceEntry(Code, Source);
    else
        QDir(program.WorkingFolder(Code)).removeRecursively();
    // The high-water mark starts again from what the process holds now.
    QFile clear(u"/proc/self/clear_refs"_s);
    const bool reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    clear.close();
    const qint64 baseline = reset ? StatusKb("VmRSS:") : StatusKb("VmHWM:");
    if (Phase == u"store"_s)
        program.Store(*entry);
    else
        program.Extract(Code);
    std::printf("baseline_kb=%lld peak_kb=%lld\n", baseline, StatusKb("VmHWM:"));
    return 0;
}

// The peak in MB above the baseline of a child running Phase; -1 when it could not be measured.
double PeakAboveBaselineMb(const QString& Phase)
{
    TFixture& f = *TheFixture;
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {u"--storage-child"_s, Phase, f.Home.path(), f.Source, QString::number(f.Code)});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return -1;
    qint64 baseline = -1;
    qint64 peak = -1;
    if (std::sscanf(child.readAllStandardOutput().constData(), "baseline_kb=%lld peak_kb=%lld", &baseline,
                    &peak) != 2)
        return -1;
    return double(peak - baseline) / 1024.0;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 6 && qstrcmp(argv[1], "--storage-child") == 0)
        return RunChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                        QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]).toInt());

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    TFixture fixture;
    TheFixture = &fixture;
    fixture.Source = fixture.Home.path() + u"/the entry's folder/"_s;
    fixture.Made = MakeFolder(fixture.Source);
    qputenv("LORVANE_HOME", QFile::encodeName(fixture.Home.path()));
    DatabaseCreator::CreateDatabase(AppPaths::DatabaseFileName());
    fixture.Program = std::make_unique<TProgram>(fixture.Home.path());
    fixture.Entry = fixture.Program->SourceEntry(0, fixture.Source);
    fixture.Code = fixture.Entry->Code();
    fixture.Program->Store(*fixture.Entry); // the entry exists before anything is measured
    fixture.StoredArchive = fixture.Home.path() + u"/stored.zip"_s;
    fixture.Program->Gateway->SaveEntryItemsToFile(fixture.Code, fixture.StoredArchive);
    fixture.Zip = QStandardPaths::findExecutable(u"zip"_s);
    fixture.Unzip = QStandardPaths::findExecutable(u"unzip"_s);
    std::printf("entry: %d files, %lld bytes in %d top-level items; archive %lld bytes\n", fixture.Made.Files,
                fixture.Made.Bytes, int(fixture.Made.TopLevel.size()),
                QFileInfo(fixture.StoredArchive).size());

    const int repetitions = 5;
    const auto add = [&](const char* Name, void (*Function)(benchmark::State&)) {
        benchmark::RegisterBenchmark(Name, Function)
            ->Iterations(1)
            ->Repetitions(repetitions)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    };
    add("BM_Store", BM_Store);
    if (!fixture.Zip.isEmpty())
        add("BM_ZipPeer", BM_ZipPeer);
    add("BM_Extract", BM_Extract);
    if (!fixture.Unzip.isEmpty())
        add("BM_UnzipPeer", BM_UnzipPeer);
    TFigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double storePeak = PeakAboveBaselineMb(u"store"_s);
    const double extractPeak = PeakAboveBaselineMb(u"extract"_s);
    fixture.Entry.reset();
    fixture.Program.reset();
    TheFixture = nullptr;
    benchmark::Shutdown();

    // The median of the repetitions, in seconds.
    const auto median = [&](const char* Name) {
        return reporter.Ms[std::string(Name) + "/iterations:1/repeats:" + std::to_string(repetitions) +
                           "/manual_time_median"] /
               1000.0;
    };
    std::map<std::string, double> m;
    for (const char* name : {"BM_Store", "BM_ZipPeer", "BM_Extract", "BM_UnzipPeer"})
        m[name] = median(name);
    std::printf("median store %.3f s, extract %.3f s\n", m["BM_Store"], m["BM_Extract"]);
    if (fixture.Zip.isEmpty() || fixture.Unzip.isEmpty())
        std::printf("zip or unzip is not installed: the ratios to them are left out\n");
    if (!fixture.Zip.isEmpty())
        std::printf("anchor zip_9_r_s = %.3f s\n", m["BM_ZipPeer"]);
    if (!fixture.Unzip.isEmpty())
        std::printf("anchor unzip_s = %.3f s\n", m["BM_UnzipPeer"]);
    std::printf("extract peak above baseline: %.1f MB\n", extractPeak);
    if (!fixture.Zip.isEmpty())
        std::printf("figure store_ratio = %.2f x\n", m["BM_Store"] / m["BM_ZipPeer"]);
    if (!fixture.Unzip.isEmpty())
        std::printf("figure extract_ratio = %.2f x\n", m["BM_Extract"] / m["BM_UnzipPeer"]);
    std::printf("figure store_peak_mb = %.1f MB\n", storePeak);
    return 0;
}
