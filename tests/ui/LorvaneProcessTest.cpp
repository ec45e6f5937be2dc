// The real Lorvane executable, started as its own process with fresh data, config and runtime folders.
#include "TestDatabase.h"
#include "TestProcesses.h"
#include "db/SqlDatabase.h"
#include "system/ConfigKeys.h"
#include "system/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <utility>

using namespace Qt::StringLiterals;

namespace {
class LorvaneProcessTest : public ProcessTest
{
protected:
    void SetUp() override
    {
        ProcessTest::SetUp();
        ASSERT_TRUE(QFile::exists(Program())) << "build the program Lorvane first";
    }

    static QString Program() { return QStringLiteral(LORVANE_PROGRAM); }
    QString LockFileName() const { return ProcessTest::LockFileName(TSingleInstance::Name()); }
    bool WaitUntilRunning(const QProcess* Process) const
    {
        return WaitUntilHolding(Process, TSingleInstance::Name());
    }

    struct TFirstPaintRun
    {
        bool Painted = false;
        QByteArray Errors;
    };
    // The program offscreen to the first paint of its main window, which it reports before it ends, with
    // Extra in its environment; what it wrote to standard error.
    TFirstPaintRun RunToFirstPaint(const QList<std::pair<QString, QString>>& Extra) const
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_RUNTIME_DIR"_s, Runtime.path());
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"LORVANE_FIRST_PAINT"_s, u"1"_s);
        for (const auto& [name, value] : Extra)
            environment.insert(name, value);
        program.setProcessEnvironment(environment);
        program.start(Program(), {});
        TFirstPaintRun run;
        run.Painted = program.waitForFinished(StartTimeoutMs) &&
                      program.readAllStandardOutput().contains("first-paint ");
        run.Errors = program.readAllStandardError();
        return run;
    }
};
} // namespace

TEST_F(LorvaneProcessTest, WithoutTheFlagTheWizardBesideTheProgramIsStarted)
{
    const QString folder = Env.Root() + u"/program folder"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(Program(), folder + u"/Lorvane"_s));
    const QString wizard = folder + u"/LorvaneDBInit"_s;
    {
        QFile file(wizard);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nprintf '%s\\n' \"$#\" > \"$0.ran.tmp\" && mv \"$0.ran.tmp\" \"$0.ran\"\n");
    }
    QFile::setPermissions(wizard, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_TRUE(RunToTheEnd(folder + u"/Lorvane"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(wizard + u".ran"_s); }, StartTimeoutMs));
    QFile ran(wizard + u".ran"_s);
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    EXPECT_EQ(ran.readAll(), "0\n") << "the wizard gets no arguments";
    EXPECT_FALSE(QFile::exists(LockFileName())) << "nothing else of the program runs";
}

TEST_F(LorvaneProcessTest, ASecondCopyEndsAndTheLockOfAKilledCopyIsTakenOver)
{
    ConfigKeys::SetDatabaseInitialized(true);
    TestDatabase::MakeFresh();

    QProcess* first = Launch(Program());
    ASSERT_TRUE(WaitUntilRunning(first));
    EXPECT_TRUE(RunToTheEnd(Program())) << "a second copy ends normally";
    EXPECT_EQ(first->state(), QProcess::Running);

    first->kill();
    ASSERT_TRUE(first->waitForFinished(StartTimeoutMs));
    ASSERT_TRUE(QFile::exists(LockFileName())) << "a killed copy leaves its lock";

    QProcess* next = Launch(Program());
    ASSERT_TRUE(WaitUntilRunning(next));
    EXPECT_TRUE(RunToTheEnd(Program()));
    EXPECT_EQ(next->state(), QProcess::Running);
}

// What only some commands need is loaded when they are first used, not with the program: libzip with
// the first archive, libcurl with the first message; the single-instance socket needs no Qt Network.
// The dynamic loader lists what the program's start loads (as ldd does) and ends before main.
TEST_F(LorvaneProcessTest, TheStartLoadsNeitherTheArchiveNorTheMailNorTheNetworkLibraries)
{
    QProcess loader;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LD_TRACE_LOADED_OBJECTS"_s, u"1"_s);
    loader.setProcessEnvironment(environment);
    loader.start(Program(), {});
    ASSERT_TRUE(loader.waitForFinished(StartTimeoutMs));
    const QByteArray loaded = loader.readAllStandardOutput();
    ASSERT_TRUE(loaded.contains("libQt6Widgets.so")) << loaded.toStdString();
    ASSERT_TRUE(loaded.contains("libQt6Core.so")) << loaded.toStdString();
    for (const char* library : {"libzip.so", "libcurl", "libQt6Network.so", "libgssapi_krb5", "libproxy"})
        EXPECT_FALSE(loaded.contains(library)) << library << " is loaded at the start:\n"
                                               << loaded.toStdString();
}

// Qt's image reader loads every image format plugin installed before it reads its first picture. The
// start reads its own pictures with the program's decoders, the menu bar's arrow and the icon of a file
// without a theme's icon come from the program's style, so the start to the first paint of the main
// window loads none, also when the entry shown first has a file. The dynamic loader names each file it
// loads (LD_DEBUG=files); the platform plugin shows that the list is whole.
TEST_F(LorvaneProcessTest, TheStartToItsFirstPaintLoadsNoImageFormatPlugin)
{
    ConfigKeys::SetDatabaseInitialized(true);
    for (const bool withFile : {false, true}) {
        SCOPED_TRACE(withFile ? "an entry with a file" : "no entry");
        {
            SqlDatabase db;
            db.Open(TestDatabase::MakeFresh());
            if (withFile) {
                db.Execute(u"INSERT INTO Entries (Code, GUID, Title, Category, DateCreated, DateModified) "
                           "VALUES (1, 'G', 'One', 1, '2024-03-01 10:00:00', '2024-03-01 10:00:00')"_s);
                db.Execute(
                    u"INSERT INTO EntryFiles (Code, Entry, Type, Name) VALUES (11, 1, 1, 'notes.odt')"_s);
            }
        }
        const TFirstPaintRun run = RunToFirstPaint({{u"LD_DEBUG"_s, u"files"_s}});
        ASSERT_TRUE(run.Painted);
        const QByteArray& loaded = run.Errors;
        ASSERT_TRUE(loaded.contains("/platforms/libqoffscreen.so")) << loaded.toStdString();
        EXPECT_FALSE(loaded.contains("/imageformats/")) << loaded.toStdString();
    }
}

// The program's memory allocator, mimalloc, puts the start's memory on huge pages: the options are set
// before the process's first allocation, so mimalloc's own set-up, which tells its options with
// MIMALLOC_VERBOSE, already finds them. An option the user names in the environment holds instead.
TEST_F(LorvaneProcessTest, TheStartsHeapOptionsAreSetBeforeTheAllocatorStartsUnlessTheUserSetThem)
{
    ConfigKeys::SetDatabaseInitialized(true);
    TestDatabase::MakeFresh();
    const std::pair<QString, QString> verbose{u"MIMALLOC_VERBOSE"_s, u"1"_s};
    const TFirstPaintRun started = RunToFirstPaint({verbose});
    EXPECT_TRUE(started.Painted);
    const QByteArray& told = started.Errors;
    if (!told.contains("option 'large_os_pages'"))
        GTEST_SKIP() << "the program is built without mimalloc";
    EXPECT_TRUE(told.contains("option 'large_os_pages': 1")) << told.toStdString();
    EXPECT_TRUE(told.contains("option 'eager_commit_delay': 0")) << told.toStdString();

    const TFirstPaintRun startedOwn = RunToFirstPaint({verbose, {u"MIMALLOC_LARGE_OS_PAGES"_s, u"0"_s}});
    EXPECT_TRUE(startedOwn.Painted);
    const QByteArray& own = startedOwn.Errors;
    EXPECT_TRUE(own.contains("option 'large_os_pages': 0")) << own.toStdString();
    EXPECT_FALSE(own.contains("option 'eager_commit_delay': 0")) << own.toStdString();
}
