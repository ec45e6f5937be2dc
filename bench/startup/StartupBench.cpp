// The start-up of Lorvane: the real program, from just before its exec to the first paint of its main
// window (it reports that paint with LORVANE_FIRST_PAINT set and then ends), over an empty database and
// over knowledge bases of 100 000 entries and, when LORVANE_BENCH_MILLION is set, 1 000 000 entries
// (3 000 categories; kept in the build folder between runs). The anchor, in the same paired rounds: an
// empty QMainWindow program started and painted the same way. Everything runs on the offscreen
// platform, with data, configuration and runtime folders of its own.
#include "BenchFigures.h"
#include "BenchKnowledgeBase.h"
#include "BenchPairs.h"
#include "DatabaseCreator.h"

#include "system/AppPaths.h"
#include "system/ConfigKeys.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
namespace Kb = BenchKnowledgeBase;

struct Program
{
    std::string Name;
    QString File;
    QProcessEnvironment Environment;
};

// Starts the program and answers the milliseconds from just before the start to its first paint.
double StartedMs(const Program& P)
{
    QProcess process;
    process.setProcessEnvironment(P.Environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const auto start = std::chrono::steady_clock::now();
    process.start(P.File, {});
    if (!process.waitForFinished(300000) || process.exitCode() != 0)
        throw std::runtime_error(P.Name +
                                 " did not start and end: " + process.readAllStandardError().toStdString());
    const QByteArray out = process.readAllStandardOutput();
    const qsizetype at = out.indexOf("first-paint ");
    if (at < 0)
        throw std::runtime_error(P.Name + " reported no first paint: " + out.toStdString());
    const qint64 painted = out.mid(at + 12, out.indexOf('\n', at) - at - 12).toLongLong();
    return double(painted - std::chrono::nanoseconds(start.time_since_epoch()).count()) / 1e6;
}

struct Fixture
{
    Fixture()
    {
        Base = QProcessEnvironment::systemEnvironment();
        Base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const QString folder = Folder.filePath(QString::fromLatin1(name));
            QDir().mkpath(folder);
            Base.insert(QString::fromLatin1(name), folder);
        }
        // The configuration says the database exists: no wizard.
        qputenv("XDG_CONFIG_HOME", Base.value(QStringLiteral("XDG_CONFIG_HOME")).toUtf8());
        ConfigKeys::SetDatabaseInitialized(true);

        Programs.push_back(
            {"window", QStringLiteral(LORVANE_EMPTY_WINDOW), Environment(QStringLiteral("window"))});
        Programs.push_back(Lorvane("empty", 0));
        Programs.push_back(Lorvane("100k", 100000));
        if (Kb::MillionAsked())
            Programs.push_back(Lorvane("1m", 1000000));
    }

    // The runtime folder is a memory file system, as a desktop session's is (the single-instance lock
    // is written to disk there otherwise). A kept knowledge base keeps its data folder too: the settings
    // the program stores in it name that folder.
    QProcessEnvironment Environment(const QString& Name, const QString& Home = {})
    {
        QProcessEnvironment environment = Base;
        const QString runtime = Runtime.isValid() ? Runtime.filePath(QStringLiteral("run-") + Name)
                                                  : Folder.filePath(QStringLiteral("run-") + Name);
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("LORVANE_HOME"),
                           Home.isEmpty() ? Folder.filePath(QStringLiteral("home-") + Name) : Home);
        environment.insert(QStringLiteral("LORVANE_FIRST_PAINT"), QStringLiteral("1"));
        return environment;
    }

    // The program over its own data folder: a new empty database, or a link to the kept knowledge base.
    Program Lorvane(const char* Name, int Entries)
    {
        const auto start = std::chrono::steady_clock::now();
        Kb::Made made;
        if (Entries > 0) {
            Kb::Options options;
            options.Entries = Entries;
            made = Kb::Cached(options);
        }
        const QString home = Entries > 0 ? made.FileName + QStringLiteral(".home") : QString();
        Program program{Name, QStringLiteral(LORVANE_PROGRAM), Environment(QString::fromLatin1(Name), home)};
        qputenv("LORVANE_HOME", program.Environment.value(QStringLiteral("LORVANE_HOME")).toUtf8());
        const QString database = AppPaths::DatabaseFileName();
        if (Entries == 0) {
            DatabaseCreator::CreateDatabase(database);
        } else {
            // A link left by a cache kept elsewhere before (dangling, or to another copy) is made anew.
            const QString target = QFileInfo(made.FileName).absoluteFilePath();
            const QFileInfo link(database);
            const bool stale = link.isSymLink() && link.symLinkTarget() != target;
            if (stale || (!link.isSymLink() && !link.exists())) {
                QDir().mkpath(link.path());
                if (stale)
                    QFile::remove(database);
                if (!QFile::link(target, database))
                    throw std::runtime_error("cannot link " + database.toStdString());
            }
        }
        std::printf("database of %d entries ready in %.1f s\n", Entries,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        return program;
    }

    QTemporaryDir Folder;
    QTemporaryDir Runtime{QStringLiteral("/dev/shm/bench_startup-XXXXXX")};
    QProcessEnvironment Base;
    std::vector<Program> Programs;
};
Fixture* TheFixture = nullptr;

// Each side starts its program once a round; the figures are the times to the first paint that the
// programs report (the rounds' own times include the programs' ends), medians over the rounds after the
// warm-up, and the medians of the rounds' ratios.
void BM_Startup(benchmark::State& State)
{
    std::map<std::string, std::vector<double>> painted;
    std::vector<BenchPairs::Side> sides;
    for (const Program& program : TheFixture->Programs)
        sides.push_back(
            {program.Name, [&program, &painted] { painted[program.Name].push_back(StartedMs(program)); }});
    try {
        BenchPairs::RunRounds(State, sides);
    } catch (const std::exception& error) {
        State.SkipWithError(error.what());
        return;
    }
    for (const auto& [name, values] : painted)
        State.counters[name + "_paint_ms"] = BenchPairs::Median({values.begin() + 1, values.end()});
    const auto ratio = [&painted](const std::string& Of, const std::string& Over) {
        std::vector<double> ratios;
        for (size_t i = 1; i < painted[Of].size() && i < painted[Over].size(); ++i)
            ratios.push_back(painted[Of][i] / painted[Over][i]);
        return BenchPairs::Median(ratios);
    };
    State.counters["empty_paint_ratio"] = ratio("empty", "window");
    State.counters["100k_paint_ratio"] = ratio("100k", "empty");
    if (painted.count("1m"))
        State.counters["1m_paint_ratio"] = ratio("1m", "empty");
}
// A start takes a few tens of milliseconds, and its time swings with what else the machine runs: on a
// busy virtual machine three runs of 21 rounds read 1.32, 1.59 and 1.44 for the same program at
// 1 000 000 entries, three of 61 rounds 1.53, 1.47 and 1.52 (a run takes some 25 seconds).
constexpr int Rounds = 61;
BENCHMARK(BM_Startup)->Unit(benchmark::kMillisecond)->Iterations(Rounds);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TheFixture, [](TFigureReporter& reporter) {
        const auto counter = [&](const std::string& Name) {
            return reporter.Counters["BM_Startup/iterations:" + std::to_string(Rounds) + "/" + Name];
        };
        std::printf("anchor startup_window_ms = %.1f ms\n", counter("window_paint_ms"));
        std::printf("anchor startup_empty_ms = %.1f ms\n", counter("empty_paint_ms"));
        std::printf("anchor startup_100k_ms = %.1f ms\n", counter("100k_paint_ms"));
        std::printf("figure startup_ratio_100k = %.2f x\n", counter("100k_paint_ratio"));
        if (Kb::MillionAsked()) {
            std::printf("anchor startup_1m_ms = %.1f ms\n", counter("1m_paint_ms"));
            std::printf("figure startup_ratio_1m = %.2f x\n", counter("1m_paint_ratio"));
        } else {
            std::printf("(startup_ratio_1m: run with LORVANE_BENCH_MILLION=1)\n");
        }
        std::printf("figure startup_empty_ratio = %.2f x\n", counter("empty_paint_ratio"));
    });
}
