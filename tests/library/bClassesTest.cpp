// The scoped busy cursor, and the scopes that set and release the two global interfaces.
#include "bClasses.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {
// The shape on top of Qt's override stack, or the arrow when the stack is empty.
Qt::CursorShape Shown()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

// The cursor object lives as long as the call, so a return and a throw both leave through its
// destructor. The shape is checked first, while the object still exists.
void Busy(Qt::CursorShape Shape, bool Throw)
{
    TCursorRestore cursor(Shape);
    EXPECT_EQ(Shown(), Shape);
    if (Throw)
        throw std::runtime_error("failed");
}
} // namespace

TEST(TCursorRestore, NestedCursorsLeaveTheCursorAsItWasBefore)
{
    // The test ends by expecting an empty stack, so a cursor left over from elsewhere has to show
    // up here and not there.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        // Held through the interface, so the destruction at the end of the block also has to reach
        // TCursorRestore's own destructor from an ICursorRestore pointer.
        const std::unique_ptr<ICursorRestore> outer = std::make_unique<TCursorRestore>(crAppStart);
        EXPECT_EQ(Shown(), Qt::BusyCursor);
        {
            TCursorRestore inner(crHourGlass);
            EXPECT_EQ(Shown(), Qt::WaitCursor);
            {
                TCursorRestore same(crHourGlass); // equal to the one shown: changes nothing
                EXPECT_EQ(Shown(), Qt::WaitCursor);
            }
            // The object that pushed nothing must also pop nothing. If its destructor popped
            // regardless, inner's cursor would already be gone and the busy shape would show here.
            EXPECT_EQ(Shown(), Qt::WaitCursor);
        }
        EXPECT_EQ(Shown(), Qt::BusyCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(TCursorRestore, TheCursorReturnsWhenAnExceptionLeaves)
{
    // Unwinding destroys the cursor object inside Busy before the exception gets here, so the
    // stack must already be empty on the next line.
    EXPECT_THROW(Busy(crHourGlass, true), std::runtime_error);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    Busy(Qt::ArrowCursor, false); // the arrow is what shows: nothing is pushed
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

namespace {
// The stubs write here from their destructors, so the entries stand in order of destruction. It
// lives outside the stubs because it is read after they are gone.
std::vector<std::string> ReleaseLog;

// Reads that take a default return it and writes are dropped, so nothing but the object's lifetime
// can influence the test.
class TStubSettings final : public ISettingsManager
{
public:
    ~TStubSettings() override { ReleaseLog.push_back("settings"); }
    QString GetRootKey() override { return {}; }
    void SetRootKey(const QString&) override {}
    QString GetCurrentKey() override { return {}; }
    void OpenKey(const QString&) override {}
    bool ReadPlaceholder(qint32, const QString&) override { return true; }
    bool ReadBool(const QString&, bool D, const QString&) override { return D; }
    QDate ReadDate(const QString&, const QDate& D, const QString&) override { return D; }
    QDateTime ReadDateTime(const QString&, const QDateTime& D, const QString&) override { return D; }
    double ReadFloat(const QString&, double D, const QString&) override { return D; }
    int ReadInteger(const QString&, int D, const QString&) override { return D; }
    QString ReadString(const QString&, const QString& D, const QString&) override { return D; }
    bool ReadStrings(QStringList&, const QString&) override { return true; }
    QTime ReadTime(const QString&, const QTime& D, const QString&) override { return D; }
    void WritePlaceholder(qint32, const QString&) override {}
    void WriteBool(const QString&, bool, const QString&) override {}
    void WriteDate(const QString&, const QDate&, const QString&) override {}
    void WriteDateTime(const QString&, const QDateTime&, const QString&) override {}
    void WriteFloat(const QString&, double, const QString&) override {}
    void WriteInteger(const QString&, int, const QString&) override {}
    void WriteString(const QString&, const QString&, const QString&) override {}
    void WriteStrings(const QStringList&, const QString&) override {}
    void WriteTime(const QString&, const QTime&, const QString&) override {}
    void UseAllUsersAllComputers() override {}
    void UseAllUsersThisComputer() override {}
    void UseThisUserAllComputers() override {}
    void UseThisUserThisComputer() override {}
    void DeleteKey(const QString&) override {}
    QString GetControlKey(QObject*, const QObject*) override { return QStringLiteral("Unknown\\"); }
    void GetValueNames(QStringList&) override {}
    int ReadSection(QStringList&, QStringList*, const QString&) override { return 0; }
    int WriteSection(const QStringList&, const QStringList*, const QString&) override { return 0; }
    bool ValueExists(const QString&) override { return false; }
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void FlushSettings() override {}
};

// Every instance logs the same word, so the log tells how many providers have gone, not which one.
class TStubMRU final : public IMRUListProvider
{
public:
    ~TStubMRU() override { ReleaseLog.push_back("mru"); }
    void AddItem(int, int, const QString&) override {}
    void StyleListForm(QObject*) override {}
    int LoadItems(const QString&, const QString&, TClientDataSet&) override { return 0; }
    int GetUserCode() override { return 1; }
};
} // namespace

TEST(GlobalInterfaces, ScopesSetThemAndReleaseThemInReverseOrder)
{
    // Both globals must start out null, because the scopes put back what they found and the end of
    // the test expects null again.
    ASSERT_EQ(SettingsManager, nullptr);
    ASSERT_EQ(MRUListProvider, nullptr);
    ReleaseLog.clear();
    {
        // The order a main data module makes them in.
        const TSettingsManagerScope settings(std::make_shared<TStubSettings>());
        const TMRUListProviderScope mru(std::make_shared<TStubMRU>());
        EXPECT_NE(SettingsManager, nullptr);
        EXPECT_NE(MRUListProvider, nullptr);
        {
            // Declared before its scope and therefore destroyed after it. The stub dies when its
            // last owner lets go, so the single log entry after this block proves that neither the
            // scope nor the global still holds it.
            const auto replacement = std::make_shared<TStubMRU>();
            const TMRUListProviderScope inner(replacement);
            EXPECT_EQ(MRUListProvider, replacement);
        }
        EXPECT_EQ(ReleaseLog, std::vector<std::string>{"mru"}); // the inner one only
        // The inner scope brought back the provider it had replaced. Had it just cleared the
        // global, this would be null although the outer scope is still open.
        EXPECT_NE(MRUListProvider, nullptr);
    }
    // Locals go in reverse order of declaration: the inner provider went first, then mru, then
    // settings. Swapping the two outer declarations would put "settings" before the second "mru".
    EXPECT_EQ(ReleaseLog, (std::vector<std::string>{"mru", "mru", "settings"}));
    EXPECT_EQ(SettingsManager, nullptr);
    EXPECT_EQ(MRUListProvider, nullptr);
}
