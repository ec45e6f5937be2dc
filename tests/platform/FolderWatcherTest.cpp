// The folder watcher on real folders: what each kind of change is reported as, changes below
// sub-folders (also ones made or renamed while watched), bursts reported together, and a stopped watch.
#include "TestEnv.h"
#include "TestFiles.h"

#include "shell/FolderWatcher.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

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

    // The changes reported after Action, all bursts together, and how many bursts there were.
    QList<TChange> ChangesAfter(const std::function<void()>& Action, int* Bursts = nullptr,
                                int Timeout = 3000)
    {
        QSignalSpy spy(&Watcher, &TFolderWatcher::Changed);
        Action();
        spy.wait(Timeout);
        QTest::qWait(3 * Interval); // a later burst of the same action would come by now
        QList<TChange> all;
        for (const QList<QVariant>& signal : spy)
            all += signal.at(0).value<QList<TChange>>();
        if (Bursts)
            *Bursts = int(spy.size());
        return all;
    }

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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QDir(Root).removeRecursively();
        QDir().mkpath(Root);
        c.Prepare(*this);
        ASSERT_TRUE(Watcher.Start(Root));
        for (const Step& step : c.Steps)
            EXPECT_EQ(ChangesAfter([&] { step.Act(*this); }), step.Expected);
        Watcher.Stop();
    }
}

TEST_F(FolderWatcherTest, ABurstOfChangesIsReportedOnceAndAStoppedWatchReportsNothing)
{
    ASSERT_TRUE(Watcher.Start(Root));
    int bursts = 0;
    const QList<TChange> changes = ChangesAfter(
        [&] {
            for (int i = 0; i < 40; ++i)
                WriteFile(Root + QStringLiteral("/file %1.txt").arg(i), "x");
        },
        &bursts);
    EXPECT_EQ(bursts, 1);
    EXPECT_EQ(changes.size(), 40);

    Watcher.Stop();
    EXPECT_FALSE(Watcher.IsActive());
    EXPECT_TRUE(
        ChangesAfter([&] { WriteFile(Root + QStringLiteral("/late.txt"), "x"); }, nullptr, 3 * Interval)
            .isEmpty());
    // A new start takes the folder as it is then.
    ASSERT_TRUE(Watcher.Start(Root));
    EXPECT_EQ(ChangesAfter([&] { QFile::remove(Root + QStringLiteral("/late.txt")); }),
              (QList<TChange>{{TChangeKind::ItemDeleted, u"late.txt"_s, {}}}));
    EXPECT_FALSE(Watcher.Start(Root + QStringLiteral("/missing")));
    EXPECT_FALSE(Watcher.IsActive());
}
