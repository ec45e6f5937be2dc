// The folder watcher on real folders: what each kind of change is reported as, changes below
// sub-folders (also ones made or renamed while watched), bursts reported together, a stopped watch,
// one system watch per folder however many files, and a watch the system refuses.
#include "TestEnv.h"
#include "TestFiles.h"
#include "WatchLimit.h"

#include "shell/FileOperations.h"
#include "shell/FolderWatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <ostream>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using TChange = TFolderWatcher::TChange;
using TChangeKind = TFolderWatcher::TChangeKind;

void PrintTo(const TChange& c, std::ostream* os)
{
    static const char* const kinds[] = {"ItemCreated",   "ItemDeleted",   "ItemRenamed",   "ItemUpdated",
                                        "FolderCreated", "FolderDeleted", "FolderRenamed", "FolderUpdated"};
    *os << kinds[int(c.Kind)] << ' ' << c.Path.toStdString();
    if (!c.OldPath.isEmpty())
        *os << " <- " << c.OldPath.toStdString();
}

namespace {
constexpr int Interval = 60;
constexpr int WaitLimit = 60000; // for a report on a loaded machine; no test depends on it being short

class FolderWatcherTest : public FreshEnvTest
{
public:
    void SetUp() override
    {
        Root = Env.Root() + QStringLiteral("/watched folder");
        QDir().mkpath(Root);
        Watcher.SetBurstInterval(Interval);
    }
    QString At(const char* Relative) const { return Root + QLatin1Char('/') + QString::fromUtf8(Relative); }

    // Starts the watch of Root; a folder the system refuses to watch fails the test with its reason.
    void StartWatching()
    {
        ASSERT_TRUE(Watcher.Start(Root)) << "the system refused the watch: " << qPrintable(Watcher.Refusal());
        ASSERT_EQ(Watcher.Refusal(), QString()) << "the system refused a watch";
    }

    // The changes reported after Action, all bursts together, and how many bursts there were. The
    // system has queued what Action did by the time it returns: once a report came and nothing is
    // pending, nothing more of it will come.
    QList<TChange> ChangesAfter(const std::function<void()>& Action, int* Bursts = nullptr)
    {
        QSignalSpy spy(&Watcher, &TFolderWatcher::Changed);
        Action();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !spy.isEmpty() && !Watcher.IsPending(); }, WaitLimit))
            << "no report came";
        QList<TChange> all;
        for (const QList<QVariant>& signal : spy)
            all += signal.at(0).value<QList<TChange>>();
        if (Bursts)
            *Bursts = int(spy.size());
        return all;
    }

    int Watches() const { return SystemWatchCount(Watcher.SystemDescriptor()); }

    QString Root;
    TFolderWatcher Watcher;
};
} // namespace

TEST_F(FolderWatcherTest, EachKindOfChangeIsReportedByComparingListings)
{
    struct Step
    {
        std::function<void(FolderWatcherTest&)> Act;
        QList<TChange> Expected;
    };
    struct Case
    {
        const char* Name;
        std::function<void(FolderWatcherTest&)> Prepare;
        QList<Step> Steps;
    };
    const auto write = [](const char* Path, const QByteArray& Data) {
        return [=](FolderWatcherTest& t) { WriteFile(t.At(Path), Data); };
    };
    const auto none = [](FolderWatcherTest&) {};
    // Names as the file system holds them, bytes that are not UTF-8 among them; as the shell names them.
    const auto rawPath = [](const FolderWatcherTest& t, const char* Name) {
        return QByteArray(t.Root.toUtf8() + '/' + Name);
    };
    const auto writeRaw = [=](const char* Name, QByteArray Data) {
        return [=](FolderWatcherTest& t) {
            const int fd =
                ::open(rawPath(t, Name).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            ASSERT_GE(fd, 0) << std::strerror(errno);
            EXPECT_EQ(::write(fd, Data.constData(), size_t(Data.size())), Data.size());
            ::close(fd);
        };
    };
    const auto raw = [](const char* Name) { return ShellFiles::DecodeName(QByteArray(Name)); };
    const Case cases[] = {
        {"file made", none, {{write("new.txt", "n"), {{TChangeKind::ItemCreated, u"new.txt"_s, {}}}}}},
        {"file deleted",
         write("a.txt", "a"),
         {{[](FolderWatcherTest& t) { QFile::remove(t.At("a.txt")); },
           {{TChangeKind::ItemDeleted, u"a.txt"_s, {}}}}}},
        {"file renamed",
         write("a.txt", "a"),
         {{[](FolderWatcherTest& t) { QFile::rename(t.At("a.txt"), t.At("b.txt")); },
           {{TChangeKind::ItemRenamed, u"b.txt"_s, u"a.txt"_s}}}}},
        {"file written",
         write("a.txt", "a"),
         {{[](FolderWatcherTest& t) {
               QFile f(t.At("a.txt"));
               ASSERT_TRUE(f.open(QIODevice::Append));
               f.write("more");
           },
           {{TChangeKind::ItemUpdated, u"a.txt"_s, {}}}}}},
        {"file below a sub-folder written",
         write("docs/deep/a.txt", "a"),
         {{write("docs/deep/a.txt", "changed"), {{TChangeKind::ItemUpdated, u"docs/deep/a.txt"_s, {}}}}}},
        {"link made, not followed",
         none,
         {{[](FolderWatcherTest& t) { QFile::link(t.Root, t.At("loop")); },
           {{TChangeKind::ItemCreated, u"loop"_s, {}}}}}},
        {"folder made, then a file in it",
         none,
         {{[](FolderWatcherTest& t) { QDir().mkpath(t.At("sub")); },
           {{TChangeKind::FolderCreated, u"sub"_s, {}}}},
          {write("sub/f.txt", "f"),
           {{TChangeKind::ItemCreated, u"sub/f.txt"_s, {}}, {TChangeKind::FolderUpdated, u"sub"_s, {}}}}}},
        {"folder deleted with its files",
         write("docs/x.txt", "x"),
         {{[](FolderWatcherTest& t) { QDir(t.At("docs")).removeRecursively(); },
           {{TChangeKind::FolderDeleted, u"docs"_s, {}}}}}},
        {"folder renamed, then a file in it",
         write("docs/x.txt", "x"),
         {{[](FolderWatcherTest& t) { QDir(t.Root).rename(u"docs"_s, u"papers"_s); },
           {{TChangeKind::FolderRenamed, u"papers"_s, u"docs"_s}}},
          {write("papers/y.txt", "y"),
           {{TChangeKind::ItemCreated, u"papers/y.txt"_s, {}},
            {TChangeKind::FolderUpdated, u"papers"_s, {}}}}}},
        {"file moved into a sub-folder",
         [](FolderWatcherTest& t) {
             WriteFile(t.At("a.txt"), "a");
             QDir().mkpath(t.At("docs"));
         },
         {{[](FolderWatcherTest& t) { QFile::rename(t.At("a.txt"), t.At("docs/a.txt")); },
           {{TChangeKind::ItemRenamed, u"docs/a.txt"_s, u"a.txt"_s},
            {TChangeKind::FolderUpdated, u"docs"_s, {}}}}}},
        {"names that are not UTF-8, two alike but for one byte",
         writeRaw("caf\xe9.txt", "a"),
         {{writeRaw("caf\xe8.txt", "b"), {{TChangeKind::ItemCreated, raw("caf\xe8.txt"), {}}}},
          {writeRaw("caf\xe9.txt", "more"), {{TChangeKind::ItemUpdated, raw("caf\xe9.txt"), {}}}},
          {[=](FolderWatcherTest& t) {
               ASSERT_EQ(
                   ::rename(rawPath(t, "caf\xe8.txt").constData(), rawPath(t, "d\xfcr.txt").constData()), 0);
           },
           {{TChangeKind::ItemRenamed, raw("d\xfcr.txt"), raw("caf\xe8.txt")}}},
          {[=](FolderWatcherTest& t) { ASSERT_EQ(::unlink(rawPath(t, "caf\xe9.txt").constData()), 0); },
           {{TChangeKind::ItemDeleted, raw("caf\xe9.txt"), {}}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QDir(Root).removeRecursively();
        QDir().mkpath(Root);
        c.Prepare(*this);
        StartWatching();
        for (const Step& step : c.Steps)
            EXPECT_EQ(ChangesAfter([&] { step.Act(*this); }), step.Expected);
        Watcher.Stop();
    }
}

TEST_F(FolderWatcherTest, AListingReadByTheCallerAtTheStartIsComparedAsTheWatchersOwn)
{
    WriteFile(At("a.txt"), "a");
    WriteFile(At("b.txt"), "b");
    WriteFile(At("docs/x.txt"), "x");
    const QByteArray raw = Root.toUtf8() + "/caf\xe9.txt";
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    int reads = 0;
    ASSERT_TRUE(Watcher.Start(Root, [&](QList<ShellFiles::TFolderEntry>& Entries) {
        ++reads;
        // Once the folder is watched: a file made now is in the listing or reported, never lost.
        WriteFile(At("made meanwhile.txt"), "m");
        return ShellFiles::ReadFolder(Root, Entries);
    }));
    EXPECT_EQ(reads, 1);
    // Nothing of what was there is new, gone or changed: only what is done to it is told.
    EXPECT_EQ(ChangesAfter([&] {
                  WriteFile(At("a.txt"), "changed");
                  QFile::rename(At("b.txt"), At("c.txt"));
                  QDir(Root).rename(u"docs"_s, u"papers"_s);
                  QFile::remove(At("made meanwhile.txt"));
                  ::close(::open(raw.constData(), O_WRONLY | O_APPEND | O_CLOEXEC)); // nothing written
              }),
              (QList<TChange>{{TChangeKind::ItemDeleted, u"made meanwhile.txt"_s, {}},
                              {TChangeKind::ItemRenamed, u"c.txt"_s, u"b.txt"_s},
                              {TChangeKind::FolderRenamed, u"papers"_s, u"docs"_s},
                              {TChangeKind::ItemUpdated, u"a.txt"_s, {}}}));
    EXPECT_EQ(ChangesAfter([&] { WriteFile(At("papers/y.txt"), "y"); }),
              (QList<TChange>{{TChangeKind::ItemCreated, u"papers/y.txt"_s, {}},
                              {TChangeKind::FolderUpdated, u"papers"_s, {}}}));
}

TEST_F(FolderWatcherTest, ABurstOfChangesIsReportedOnceAndAStoppedWatchReportsNothing)
{
    StartWatching();
    int bursts = 0;
    const QList<TChange> changes = ChangesAfter(
        [&] {
            for (int i = 0; i < 40; ++i)
                WriteFile(Root + QStringLiteral("/file %1.txt").arg(i), "x");
        },
        &bursts);
    EXPECT_EQ(bursts, 1);
    EXPECT_EQ(changes.size(), 40);

    // A stopped watch holds nothing of the system's, so nothing can come.
    Watcher.Stop();
    EXPECT_FALSE(Watcher.IsActive());
    EXPECT_EQ(Watcher.SystemDescriptor(), -1);
    QSignalSpy spy(&Watcher, &TFolderWatcher::Changed);
    WriteFile(Root + QStringLiteral("/late.txt"), "x");
    QCoreApplication::processEvents();
    EXPECT_FALSE(Watcher.IsPending());
    EXPECT_TRUE(spy.isEmpty());
    // A new start takes the folder as it is then.
    StartWatching();
    EXPECT_EQ(ChangesAfter([&] { QFile::remove(Root + QStringLiteral("/late.txt")); }),
              (QList<TChange>{{TChangeKind::ItemDeleted, u"late.txt"_s, {}}}));
    // A watch of a folder is what a new start would give until the folder itself goes.
    Watcher.Stop();
    QDir(Root).removeRecursively();
    WriteFile(At("docs/a.txt"), "a");
    StartWatching();
    EXPECT_TRUE(Watcher.IsWatching(Root + u'/'));
    EXPECT_FALSE(Watcher.IsWatching(Env.Root()));
    EXPECT_EQ(ChangesAfter([&] { QDir(Root).removeRecursively(); }),
              (QList<TChange>{{TChangeKind::FolderDeleted, u"docs"_s, {}}}));
    EXPECT_TRUE(Watcher.IsActive());
    EXPECT_FALSE(Watcher.IsWatching(Root));
    EXPECT_FALSE(Watcher.Start(Root + QStringLiteral("/missing")));
    EXPECT_FALSE(Watcher.IsActive());
    EXPECT_FALSE(Watcher.IsWatching(Root + QStringLiteral("/missing")));
}

TEST_F(FolderWatcherTest, ATreeTakesOneSystemWatchPerFolderHoweverManyFilesItHolds)
{
    // 20 000 files in 20 folders (the watched one, 16 below it and 3 below those).
    QStringList folders{QString()};
    for (int i = 0; i < 16; ++i)
        folders.append(u"part %1"_s.arg(i));
    for (int i = 0; i < 3; ++i)
        folders.append(u"part %1/inner"_s.arg(i));
    for (const QString& folder : std::as_const(folders)) {
        const QString path = folder.isEmpty() ? Root : Root + u'/' + folder;
        ASSERT_TRUE(QDir().mkpath(path));
        for (int i = 0; i < 1000; ++i) {
            QFile file(path + u"/file %1.txt"_s.arg(i));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
    }
    StartWatching();
    EXPECT_EQ(Watches(), 20);

    // A folder made takes a watch, one deleted with its files and folders gives theirs back, one
    // renamed keeps its own: the changes below it still come, under its new name.
    EXPECT_EQ(ChangesAfter([&] { QDir().mkpath(At("new")); }),
              (QList<TChange>{{TChangeKind::FolderCreated, u"new"_s, {}}}));
    EXPECT_EQ(Watches(), 21);
    EXPECT_EQ(ChangesAfter([&] { QDir(At("part 0")).removeRecursively(); }),
              (QList<TChange>{{TChangeKind::FolderDeleted, u"part 0"_s, {}}}));
    EXPECT_EQ(Watches(), 19);
    EXPECT_EQ(ChangesAfter([&] { QDir(Root).rename(u"part 1"_s, u"renamed"_s); }),
              (QList<TChange>{{TChangeKind::FolderRenamed, u"renamed"_s, u"part 1"_s}}));
    EXPECT_EQ(Watches(), 19);
    EXPECT_EQ(ChangesAfter([&] { WriteFile(At("renamed/inner/file 7.txt"), "written"); }),
              (QList<TChange>{{TChangeKind::ItemUpdated, u"renamed/inner/file 7.txt"_s, {}}}));
    // A file written in a folder of a thousand is told by its folder's watch.
    EXPECT_EQ(ChangesAfter([&] { WriteFile(At("file 999.txt"), "written"); }),
              (QList<TChange>{{TChangeKind::ItemUpdated, u"file 999.txt"_s, {}}}));
}

TEST_F(FolderWatcherTest, AWatchTheSystemRefusesIsToldOnceAndTheOtherFoldersStayWatched)
{
    for (const char* folder : {"a", "b", "c", "d"})
        ASSERT_TRUE(QDir().mkpath(At(folder)));
    if (!UnderWatchLimit(3))
        return; // the test ran in a child process under the limit
    QSignalSpy refused(&Watcher, &TFolderWatcher::WatchRefused);
    ASSERT_TRUE(Watcher.Start(Root));
    EXPECT_TRUE(Watcher.IsActive());
    EXPECT_FALSE(Watcher.IsWatching(Root)) << "a new start would try the refused folders again";
    EXPECT_EQ(Watcher.Refusal(), WatchLimitReason());
    EXPECT_EQ(Watches(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !refused.isEmpty(); }, WaitLimit));
    // The watched folder gets its watch first.
    EXPECT_TRUE(refused[0][0].toString().startsWith(Root + u'/'));
    EXPECT_EQ(refused[0][1].toString(), WatchLimitReason());

    // The watch goes on with what it has; another folder refused is not told again.
    EXPECT_EQ(ChangesAfter([&] {
                  WriteFile(At("new.txt"), "n");
                  QDir().mkpath(At("e"));
              }),
              (QList<TChange>{{TChangeKind::FolderCreated, u"e"_s, {}},
                              {TChangeKind::ItemCreated, u"new.txt"_s, {}}}));
    QCoreApplication::processEvents();
    EXPECT_EQ(refused.size(), 1);
    // A new start tells again.
    Watcher.Stop();
    EXPECT_EQ(Watcher.Refusal(), QString());
    ASSERT_TRUE(Watcher.Start(Root));
    EXPECT_TRUE(QTest::qWaitFor([&] { return refused.size() == 2; }, WaitLimit));
}
