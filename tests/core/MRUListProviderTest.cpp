// The MRU-list provider over a real database: the texts a list and a prefix give, the list's code,
// adding texts (the database's limit on their length included), the user code and the colours of the
// drop-down; and the lists as the main data module makes them.
#include "EngineVL.h"

#include "GatewayFixture.h"

#include "MruLists.h"
#include "UserMgrVL.h"
#include "bClasses.h"
#include "dMainVL.h"

#include "dataset/ClientDataSet.h"
#include "db/SqlDatabase.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// The seeded lists are 1 "Source", 2 "Keywords" and 3 "Recent Searches"; "Source" holds texts of two
// users, with pattern characters, a quote and accents among them.
class MRUListProviderTest : public GatewayTest
{
protected:
    void SetUp() override
    {
        GatewayTest::SetUp();
        Exec(u"INSERT INTO Users (GUID, Name, Password, IsAdmin, Permit_Entry_List, Permit_Entry_View, "
             u"Permit_Entry_Edit, Permit_Entry_Add, Permit_Entry_Delete, Permit_Book_List, Permit_Book_View, "
             u"Permit_Book_Edit, Permit_Book_Add, Permit_Book_Delete) "
             u"VALUES ('G', 'other', '', 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)"_s);
        const QStringList source{u"xab"_s, u"abd"_s,  u"Abc"_s,  u"Ábaco"_s, u"a_b"_s,  u"aXb"_s,
                                 u"a%c"_s, u"abc%"_s, u"[ab]"_s, u"ab"_s,    u"a\\b"_s, u"it's"_s};
        int user = 1;
        for (const QString& text : source) {
            Exec(u"INSERT INTO MRUListItems (MRUList, aUser, Text) VALUES (1, ?1, ?2)"_s, {user, text});
            user = 3 - user;
        }
        Exec(u"INSERT INTO MRUListItems (MRUList, aUser, Text) VALUES (3, 1, 'last search')"_s);
    }
    // The texts of the loaded record set in its order.
    static QStringList Texts(TClientDataSet& DataSet)
    {
        QStringList texts;
        for (DataSet.First(); !DataSet.Eof(); DataSet.Next())
            texts << DataSet.FieldByName(u"text")->AsString();
        return texts;
    }

    // The provider's user; the current-user global stays empty, as the provider never reads it.
    TUser User;
    TColourScheme Colours = ColourSchemeColours(2);
    TMRUListProvider Provider{Gateway, Colours, User};
};

// A drop-down as the provider sees it.
class TListForm final : public QObject, public IMRUListForm
{
public:
    void SetListColours(std::int32_t Start, std::int32_t End, std::int32_t Grip) override
    {
        Colours = {Start, End, Grip};
    }
    QList<std::int32_t> Colours;
};
} // namespace

TEST_F(MRUListProviderTest, LoadItemsGivesTheTextsThatBeginWithThePrefixInAlphabeticalOrder)
{
    const QStringList all{u"[ab]"_s, u"a%c"_s,  u"a\\b"_s, u"a_b"_s, u"ab"_s,   u"Ábaco"_s,
                          u"Abc"_s,  u"abc%"_s, u"abd"_s,  u"aXb"_s, u"it's"_s, u"xab"_s};
    struct Case
    {
        const char* Name;
        QString List;
        QString Prefix;
        int Code;
        QStringList Texts;
    } cases[] = {
        {"no prefix: every text, of every user", u"source"_s, {}, 1, all},
        {"the beginning, letter case and accents ignored",
         u"source"_s,
         u"ab"_s,
         1,
         {u"ab"_s, u"Ábaco"_s, u"Abc"_s, u"abc%"_s, u"abd"_s}},
        {"an accented prefix", u"source"_s, u"ÁBC"_s, 1, {u"Abc"_s, u"abc%"_s}},
        {"a quote is a plain character", u"source"_s, u"it'"_s, 1, {u"it's"_s}},
        {"_ is a plain character", u"source"_s, u"a_"_s, 1, {u"a_b"_s}},
        {"% is a plain character", u"source"_s, u"a%"_s, 1, {u"a%c"_s}},
        {"% at the end too", u"source"_s, u"abc%"_s, 1, {u"abc%"_s}},
        {"[ is a plain character", u"source"_s, u"[a"_s, 1, {u"[ab]"_s}},
        {"the escape character is a plain character", u"source"_s, u"a\\"_s, 1, {u"a\\b"_s}},
        {"no text begins so", u"source"_s, u"abz"_s, 1, {}},
        {"list names ignore letter case and accents", u"SÓURCE"_s, u"x"_s, 1, {u"xab"_s}},
        {"the program's name of the seeded \"Recent Searches\"",
         u"Recent searches"_s,
         {},
         3,
         {u"last search"_s}},
        {"a list without texts", u"keywords"_s, {}, 2, {}},
        {"an unknown list", u"no such list"_s, {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TClientDataSet items;
        EXPECT_EQ(Provider.LoadItems(c.List, c.Prefix, items), c.Code);
        ASSERT_TRUE(items.Active());
        EXPECT_EQ(Texts(items), c.Texts);
        EXPECT_NE(items.FindField(u"MRUList"), nullptr);
        EXPECT_NE(items.FindField(u"aUser"), nullptr);
    }
}

TEST_F(MRUListProviderTest, AListAddsThroughTheProviderAndStaysUsableWhenTheDatabaseRefusesAText)
{
    const TMRUListProviderScope provider(std::make_shared<TMRUListProvider>(Gateway, Colours, User));
    TMRUList list(u"keywords"_s);
    list.Add(u"alpha"_s);
    EXPECT_EQ(list.ListCode(), 2);
    list.Add(u"ALPHA"_s);
    list.Add(QString(80, u'x'));
    EXPECT_THROW(list.Add(QString(81, u'y')), EDatabaseError);
    list.Add(u"beta"_s);
    list.Load(u"a"_s);
    EXPECT_EQ(Texts(list.Items()), QStringList{u"alpha"_s});
    list.Load(QString());
    EXPECT_EQ(Texts(list.Items()), (QStringList{u"alpha"_s, u"beta"_s, QString(80, u'x')}));
    EXPECT_EQ(Scalar(u"SELECT count(*) FROM MRUListItems WHERE MRUList = 2 AND aUser = 1"_s).toInt(), 3);
}

TEST_F(MRUListProviderTest, TheUserCodeIsTheGivenUsersWithoutACurrentUser)
{
    ASSERT_EQ(CurrentUser, nullptr);
    EXPECT_EQ(Provider.GetUserCode(), 1);
    // The code is kept: the user may go before the provider.
    auto user = std::make_unique<TUser>();
    TMRUListProvider provider(Gateway, Colours, *user);
    user.reset();
    EXPECT_EQ(provider.GetUserCode(), 1);
}

TEST_F(MRUListProviderTest, TheDropDownTakesTheHighlightAndBackgroundColoursInForce)
{
    TListForm form;
    Provider.StyleListForm(&form);
    EXPECT_EQ(form.Colours, (QList<std::int32_t>{Colours.FColourHighlightStart, Colours.FColourHighlightEnd,
                                                 Colours.FColourFormBackground}));
    Colours = ColourSchemeColours(3);
    Provider.StyleListForm(&form);
    EXPECT_EQ(form.Colours.first(), ColourSchemeColours(3).FColourHighlightStart);

    QObject other;
    EXPECT_THROW(Provider.StyleListForm(&other), Exception);
    EXPECT_THROW(Provider.StyleListForm(nullptr), Exception);
}
