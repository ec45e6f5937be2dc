// The history of combo boxes kept in the real settings store: each scope its own, the order and the
// texts the combo holds when it is saved, and what the store refuses.
#include "MruListControls.h"

#include "SettingMgrDatabaseVL.h"
#include "UserMgrVL.h"
#include "bClasses.h"
#include "dConnectionVL.h"

#include "TestDatabase.h"
#include "TestEnv.h"

#include <QComboBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
class ComboHistoryTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        // The manager is built per test, once the members User and Gateway it is given exist.
        // TearDown drops it again while both are still alive.
        SettingsGlobal.emplace(std::make_shared<TDatabaseSettingsManager>(User, Gateway));
    }
    void TearDown() override { SettingsGlobal.reset(); }

    static QStringList Items(const QComboBox& Combo)
    {
        QStringList items;
        for (int i = 0; i < Combo.count(); ++i)
            items << Combo.itemText(i);
        return items;
    }

    // FileName has to stay above Gateway: members are initialised in the order of declaration, and
    // Gateway opens with this name.
    const QString FileName = TestDatabase::MakeFresh();
    TdmConnection Gateway{nullptr, FileName};
    TUser User;
    std::optional<TSettingsManagerScope> SettingsGlobal;
    QWidget Form;
};
} // namespace

TEST_F(ComboHistoryTest, EachScopeKeepsItsOwnHistory)
{
    // Each round uses its own object name, so what one scope saved under cbAddress0 cannot answer
    // for a later scope loading cbAddress1.
    for (int saved = 0; saved < 4; ++saved) {
        auto* combo = new QComboBox(&Form);
        combo->setObjectName(u"cbAddress%1"_s.arg(saved));
        combo->addItems({u"b@example.org"_s, u"a@example.org"_s});
        ASSERT_EQ(SaveComboHistory(combo, saved), 0);
        for (int loaded = 0; loaded < 4; ++loaded) {
            SCOPED_TRACE(testing::Message() << "saved in " << saved << ", loaded from " << loaded);
            QComboBox other(&Form);
            other.setObjectName(combo->objectName());
            // The leftover item proves that loading replaces the list: even from a scope that
            // holds nothing under this name, the load returns 0 and leaves the combo empty.
            other.addItem(u"stale"_s);
            ASSERT_EQ(LoadComboHistory(&other, loaded), 0);
            EXPECT_EQ(Items(other), loaded == saved ? Items(*combo) : QStringList());
        }
    }
}

TEST_F(ComboHistoryTest, TheSavedHistoryIsWhatTheComboHoldsNewestFirst)
{
    auto* combo = new QComboBox(&Form);
    combo->setObjectName(u"cbTo"_s);
    combo->addItems({u"a"_s, u"b"_s, u"c"_s});
    ASSERT_EQ(SaveComboHistory(combo, 0), 0);
    // Three items and 28 new ones make 31, one over the limit of thirty, so the oldest, "c", falls
    // out and "new 27" ends up first.
    for (int i = 0; i < 28; ++i)
        AddComboHistoryItem(combo, u"new %1"_s.arg(i));
    ASSERT_EQ(combo->count(), 30);
    ASSERT_EQ(SaveComboHistory(combo, 0), 0);

    QComboBox loaded(&Form);
    loaded.setObjectName(u"cbTo"_s);
    ASSERT_EQ(LoadComboHistory(&loaded, 0), 0);
    EXPECT_EQ(Items(loaded), Items(*combo));
    EXPECT_EQ(Items(loaded).first(), u"new 27"_s);
    EXPECT_FALSE(Items(loaded).contains(u"c"_s)) << "dropped when the thirty were full";

    // A text the store cannot keep as a value name is refused, the texts before it kept; nothing raises.
    combo->addItem(u"a=b"_s);
    EXPECT_EQ(SaveComboHistory(combo, 0), 1);
    ASSERT_EQ(LoadComboHistory(&loaded, 0), 0);
    EXPECT_EQ(loaded.count(), 30);
    // While this scope without a manager lives it takes the place of the fixture's, and both calls
    // report 1 instead of failing on the missing store.
    const TSettingsManagerScope none(nullptr);
    EXPECT_EQ(LoadComboHistory(&loaded, 0), 1);
    EXPECT_EQ(SaveComboHistory(&loaded, 0), 1);
}
