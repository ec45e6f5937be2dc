// The main data module over a real database: its colour schemes and their clients, the HTML colour,
// the clean-ups of its working folders, the settings catalogue (defaults, round trip, ranges, reset),
// and what its creation and destruction do when something fails.
#include "dMainVL.h"

#include "Colors.h"
#include "EngineVL.h"
#include "FileOp.h"
#include "MruLists.h"
#include "SettingMgrDatabaseVL.h"
#include "StrLib.h"
#include "StringResources.h"
#include "UserMgrVL.h"
#include "bClasses.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "uSystemImageList.h"

#include "dataset/ClientDataSet.h"
#include "db/SqlDatabase.h"
#include "system/AppPaths.h"

#include "TestDatabase.h"
#include "TestEnv.h"
#include "TestFiles.h"
#include "TestMainModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {
// Searches the catalogue by exact name and throws when nothing matches, because a reference cannot
// say "not found". A misspelt name in a test's table therefore fails that test instead of quietly
// testing nothing. The reference points into the catalogue itself.
const TAppSettingDef& SettingNamed(const QString& Name)
{
    for (const TAppSettingDef& s : AppSettingsCatalogue())
        if (s.Name == Name)
            return s;
    throw std::runtime_error("no such setting");
}

// The fields stand in the order of the columns that Rows() selects, since it fills them by
// position. An empty Key marks "no such row": the key of a row that RowOf() finds ends with a
// backslash and so cannot be empty.
struct StoredRow
{
    QString User;
    QString Computer;
    QString Key;
    QString Values;
};

// Gateway is the connection the module works on, while Db is a second one to the same file.
// Through Db the tests see what has really reached the database, apart from what the module or its
// store still holds in memory.
class MainModuleTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        Db.Open(FileName);
        // A fixed depth keeps the colours independent of the machine that runs the tests: at 16
        // bits the highlight colours come out differently. It is set before a module starts,
        // because the start already applies a colour scheme.
        SetScreenDepthQuery([] { return 32; });
    }
    // The query is set through a free function and would outlive the fixture, so the fixed answer
    // is withdrawn here.
    void TearDown() override { SetScreenDepthQuery({}); }

    // The module lives as long as the returned object. A test that wants to look at the results of
    // the shut-down calls reset() on it or lets its scope end first; otherwise the settings of the
    // run are not saved yet.
    TestMainModule Start(TdmMainHooks Hooks = {})
    {
        TestMainModule module(Gateway, std::move(Hooks));
        EXPECT_EQ(dmMain, module.get());
        return module;
    }

    // Stores values as an earlier run would have, through a store of its own, uploaded at once.
    void Store(const std::function<void(ISettingsManager&)>& Write)
    {
        const TUser user;
        TDatabaseSettingsManager store(user, Gateway);
        // The order matters: the writes are bracketed by BeginUpdate and EndUpdate, and the flush
        // comes last, so that the rows are in the file before a module started afterwards reads
        // its settings.
        store.BeginUpdate();
        Write(store);
        store.EndUpdate();
        store.FlushSettings();
    }

    // Stores one value of the catalogue in its key and scope.
    static void Write(ISettingsManager& Store, const QString& Name, const QString& Text)
    {
        // The scope decides which row receives the value: the one of this computer or the one for
        // "ALL" computers. Taking it from the catalogue puts the value where the module looks for
        // it. The "*" passed to WriteString stands for the key opened just before.
        const TAppSettingDef& setting = SettingNamed(Name);
        if (setting.Scope == TSettingScope::ThisUserThisComputer)
            Store.UseThisUserThisComputer();
        else
            Store.UseThisUserAllComputers();
        Store.OpenKey(setting.Key);
        Store.WriteString(Name, Text, u"*"_s);
    }

    QList<StoredRow> Rows()
    {
        QList<StoredRow> rows;
        // Sorting by Code gives the rows a fixed order, which matters to RowOf() because it
        // returns the first match.
        SqlStatement st(Db, u"SELECT _User, Computer, _Key, _Values FROM Settings ORDER BY Code"_s);
        while (st.Step())
            rows.append({st.Text(0), st.Text(1), st.Text(2), st.Text(3)});
        return rows;
    }

    // The stored row of a key (its path ends with Key and "\\") of this user and Computer; an empty row
    // when there is none.
    StoredRow RowOf(const QString& Key, const QString& Computer = u"ALL"_s)
    {
        // The added separator makes the last part of the path match as a whole: "Settings\entries"
        // finds a path ending in "Settings\entries\" but not one ending in "Settings\entries2\".
        // What comes before Key in the path is left open.
        for (const StoredRow& row : Rows())
            if (row.Key.endsWith(Key + u'\\') && row.User == u"DEFAULT"_s && row.Computer == Computer)
                return row;
        return {};
    }

    // Members are built in the order of their declaration, and Gateway's initialiser reads
    // FileName, so the name has to stay above it.
    const QString FileName = TestDatabase::MakeFresh();
    TdmConnection Gateway{nullptr, FileName};
    SqlDatabase Db;
};

// ---- colour schemes

class TClient final : public QObject, public IColourSchemeClient
{
public:
    using QObject::QObject;
    // Reads the colour through dmMain during the call, which proves that the new colours are in
    // place before clients are told; dmMain must be set by then. It then passes the call on to
    // what lies below it, as a real form does, and Told shows whether that and the module's own
    // walk reach a client twice.
    void ApplyColourScheme() override
    {
        ++Told;
        Caption = dmMain->Colours().FColourCaptionText;
        ApplyColourSchemeToForm(this);
    }
    int Told = 0;
    TColor Caption = 0;
};
} // namespace

TEST_F(MainModuleTest, TheFourSchemesGiveTheirSixteenColours)
{
    using F = TColor TColourScheme::*;
    const struct
    {
        const char* Field;
        // A pointer to member lets one loop read whichever colour a row names, through
        // Colours().*row.Member.
        F Member;
        // The index is the scheme's number, so Dusk is 0 and Gold is 3. The bytes run blue, green,
        // red: 0xC66931, the menu pen of Dusk, has blue C6, green 69 and red 31.
        TColor Colour[4]; // BBGGRR for Dusk, Simple, Dawn, Gold
    } table[] = {
        {"form background", &TColourScheme::FColourFormBackground, {0xD8E9EB, 0xD8E9EB, 0xD8E9EB, 0xD8E9EB}},
        {"form font", &TColourScheme::FColourFormFont, {0x6B6945, 0x000000, 0x36365C, 0x000000}},
        {"grid background", &TColourScheme::FColourGridBackground, {0xF0FBFF, 0xF0FBFF, 0xF0FBFF, 0xF0FBFF}},
        {"highlight start", &TColourScheme::FColourHighlightStart, {0xC3B9AF, 0xCCCBCA, 0xB0B4CC, 0xBADFE3}},
        {"highlight end", &TColourScheme::FColourHighlightEnd, {0xEBE1D7, 0xF0FBFF, 0xF0FBFF, 0xCDF6FA}},
        {"highlight text", &TColourScheme::FColourHighlightText, {0x7A3F0E, 0x000000, 0x2C3E7A, 0x475052}},
        {"list font", &TColourScheme::FColourListFont, {0x000000, 0x000000, 0x000000, 0x475052}},
        {"caption text", &TColourScheme::FColourCaptionText, {0x6B6945, 0x808000, 0x555591, 0x7C898A}},
        {"notice text", &TColourScheme::FColourNoticeText, {0x000080, 0x000080, 0x000080, 0x77878A}},
        {"menu pen", &TColourScheme::FColourMenuPen, {0xC66931, 0x800000, 0x5555FF, 0x7C898A}},
        {"menu brush", &TColourScheme::FColourMenuBrush, {0xEFD3C6, 0xCFCFCD, 0xD2D2FF, 0xCDF6FA}},
        {"MRU menu pen", &TColourScheme::FColourMRUMenuPen, {0x5555FF, 0x5555FF, 0xC66931, 0x7C898A}},
        {"MRU menu brush", &TColourScheme::FColourMRUMenuBrush, {0xD2D2FF, 0xD2D2FF, 0xEFD3C6, 0xB5F3FA}},
        {"splitter arrow", &TColourScheme::FColourSplitterArrow, {0xFF0000, 0xFF0000, 0x0000FF, 0x56B0F6}},
        {"splitter button", &TColourScheme::FColourSplitterButton, {0xD8E9EB, 0xD8E9EB, 0xD8E9EB, 0xD8E9EB}},
        {"splitter button high",
         &TColourScheme::FColourSplitterButtonHigh,
         {0xFFBBBB, 0xFFBBBB, 0xB3B3FF, 0xE8F3F4}},
    };
    // A colour added to the structure stops the build here until someone looks at the table. The
    // 16 is written by hand and does not count the rows, so a new colour needs both a new row and
    // a new number.
    static_assert(sizeof(TColourScheme) == 16 * sizeof(TColor), "every colour is in the table");
    auto module = Start();
    // The order differs from that of the table, so a scheme that left a colour of its predecessor
    // in place would show. It ends with 2 on purpose: the step after the loop expects the colours
    // of scheme 2 to be still there.
    for (quint8 scheme : {3, 1, 0, 2}) {
        module->SetColourScheme(scheme);
        EXPECT_EQ(module->ColourScheme(), scheme);
        for (const auto& row : table) {
            SCOPED_TRACE(std::string(row.Field) + " of scheme " + std::to_string(scheme));
            EXPECT_EQ(module->Colours().*row.Member, row.Colour[scheme]);
        }
    }

    // Outside 0 to 3 the colours stay; on a screen of 16 bits the highlight is one flat, lighter colour.
    module->SetColourScheme(7);
    // The number is kept even though it names no scheme: ColourScheme() answers 7 while the
    // colours are still those of scheme 2.
    EXPECT_EQ(module->ColourScheme(), 7);
    EXPECT_EQ(module->Colours(), ColourSchemeColours(2));
    SetScreenDepthQuery([] { return 16; });
    module->SetColourScheme(0);
    // The flat colour is the usual start colour of Dusk, 0xC3B9AF, with 0x10 added to each byte:
    // C3 gives D3, B9 gives C9 and AF gives BF. Start and end are equal, so no gradient is left,
    // and the menu pen below is not affected by the depth.
    EXPECT_EQ(module->Colours().FColourHighlightStart, 0xD3C9BF);
    EXPECT_EQ(module->Colours().FColourHighlightEnd, 0xD3C9BF);
    EXPECT_EQ(module->Colours().FColourMenuPen, 0xC66931);
}

TEST_F(MainModuleTest, EveryColourSchemeClientIsToldOnceHoweverItsFormsNest)
{
    // main (client) > panel (plain) > inner (client) > innermost (client); main > dialog (client, a window
    // of its own too); a plain window > hosted (client).
    TClient main;
    // A plain object that is no client: the walk has to go through it to find inner below.
    QObject panel(&main);
    TClient inner(&panel);
    TClient innermost(&inner);
    TClient dialog(&main);
    QObject plainWindow;
    TClient hosted(&plainWindow);
    // The list holds duplicates on purpose. main stands in it twice, and dialog is reached both as
    // a root and as a child of main, yet each may be told just once per change.
    QObjectList roots{&main, &dialog, &plainWindow, &main};
    TdmMainHooks hooks;
    // The hook holds a reference to roots, so the list must outlive the module. It does, as do the
    // clients, because module is declared last and is therefore destroyed first.
    hooks.ColourSchemeRoots = [&] { return roots; };
    auto module = Start(std::move(hooks));

    // Starting the module may already have told the clients, so counting begins afresh here.
    for (TClient* c : {&main, &inner, &innermost, &dialog, &hosted})
        c->Told = 0;
    module->SetColourScheme(1);
    module->SetColourScheme(9); // clients are told also when the colours stay
    for (TClient* c : {&main, &inner, &innermost, &dialog, &hosted}) {
        // Two calls give a count of two, one for each SetColourScheme. The caption is that of
        // scheme 1, because scheme 9 does not exist and changed no colour.
        EXPECT_EQ(c->Told, 2);
        EXPECT_EQ(c->Caption, 0x808000);
    }
}

// ---- HTML colour

TEST_F(MainModuleTest, TheHtmlBackgroundIsSixHexDigitsAndReversesAfterPadding)
{
    auto module = Start();
    const struct
    {
        // A short text is filled with zeros on the left ("FFF" becomes "000FFF", an empty one
        // "000000") and a long one keeps its last six digits ("1234567" becomes "234567"). One
        // character that is no hex digit, a space or a sign included, turns the whole into white.
        // The case of the letters is kept.
        QString Given;
        bool AsBGR;
        QString Stored; // RRGGBB
    } cases[] = {
        {u"FFF"_s, false, u"000FFF"_s},    {u"1234567"_s, false, u"234567"_s},
        {u"a1B2c3"_s, false, u"a1B2c3"_s}, {u"12 456"_s, false, u"FFFFFF"_s},
        {u"GG0000"_s, false, u"FFFFFF"_s}, {u"-1"_s, false, u"FFFFFF"_s},
        {u""_s, false, u"000000"_s},       {u"563412"_s, true, u"123456"_s},
        {u"FF"_s, true, u"FF0000"_s}, // pure red as BBGGRR stays red
        {u"xyz"_s, true, u"FFFFFF"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Given.toStdString());
        // In the reversed form the padding comes first: "FF" is filled to "0000FF" and then turned
        // into "FF0000". The other way round it would end as "0000FF", which is blue instead of
        // red.
        if (c.AsBGR)
            module->SetHtmlBackgroundColorBGR(c.Given);
        else
            module->SetHtmlBackgroundColor(c.Given);
        EXPECT_EQ(module->HtmlBackgroundColor(), c.Stored);
    }
    module->SetHtmlBackgroundColor(u"123456"_s);
    // The getter swaps the outer pairs back: 12 34 56 is read as 56 34 12.
    EXPECT_EQ(module->GetHtmlBackgroundColorBGR(), u"563412"_s);
}

// ---- clean-ups

TEST_F(MainModuleTest, CleanUpsRemoveOnlyWhatTheProgramMadeInItsFolders)
{
    auto module = Start();
    const QString extract = module->ExtractFolder();
    const QString mail = module->MailFolder();
    const QString outside = Env.Root() + u"/outside/"_s;
    WriteFile(outside + u"kept.txt"_s, "target of a link");
    // What counts as the program's own is a top-level name made of digits, either a folder or a
    // file with ".zip" after the digits. Such a folder goes with everything in it, however deep.
    const QStringList program = {u"1001/notes.html"_s, u"1002.zip"_s, u"77/sub/deep.txt"_s};
    // Each of these misses that pattern in one way: no number, a numbered file inside a folder
    // without one, a letter among the digits, an extension in capitals, and a further extension
    // after ".zip".
    const QStringList foreign = {u"notes.txt"_s, u"Photos/1003.zip"_s, u"12a/x.txt"_s, u"1004.ZIP"_s,
                                 u"1005.zip.txt"_s};
    for (const QString& f : program + foreign)
        WriteFile(extract + f, "x");
    // The link's name is a number, so the clean-up takes it for an entry folder. Following it
    // would empty a folder outside the program's own.
    ASSERT_TRUE(QFile::link(outside, extract + u"1006"_s));

    module->CleanupTempFiles();
    // section() cuts the path down to its first part, so "77/sub/deep.txt" checks that the folder
    // "77" itself is gone and not just the file in it.
    for (const QString& f : program)
        EXPECT_FALSE(QFileInfo::exists(extract + f.section(u'/', 0, 0))) << f.toStdString();
    for (const QString& f : foreign)
        EXPECT_TRUE(QFileInfo::exists(extract + f)) << f.toStdString();
    // isSymLink() looks at the link itself, whereas exists() would follow it and answer for the
    // target, which is still there.
    EXPECT_FALSE(QFileInfo(extract + u"1006"_s).isSymLink()) << "the link itself goes";
    EXPECT_TRUE(QFileInfo::exists(outside + u"kept.txt"_s)) << "what it pointed at stays";
    EXPECT_TRUE(QFileInfo(extract).isDir());

    // The mail folder: program files written before the day before yesterday go; a folder goes when no
    // file is left in it, and empty files are files.
    const QDateTime now = QDateTime::currentDateTime();
    // Ages of one and three days lie on either side of the limit, clear of the limit itself. In
    // 2004 the new file saves its folder after the old one has gone. In 2007 "old sub" loses its
    // last file and goes, while "sub" stays because of a file without content. Foreign names stay
    // at nine days.
    const struct
    {
        QString File;
        int DaysOld;
        bool Kept;
        QByteArray Content = "x";
    } mailFiles[] = {
        {u"2001.zip"_s, 3, false},
        {u"2002.zip"_s, 1, true},
        {u"2003/a.txt"_s, 3, false},
        {u"2004/old.txt"_s, 5, false},
        {u"2004/new.txt"_s, 0, true},
        {u"old foreign.txt"_s, 9, true},
        {u"Saved/2005.zip"_s, 9, true},
        {u"2006/empty today.txt"_s, 0, true, ""},
        {u"2007/sub/empty today.txt"_s, 0, true, ""},
        {u"2007/old sub/old.txt"_s, 4, false},
    };
    for (const auto& f : mailFiles) {
        WriteFile(mail + f.File, f.Content);
        // The file is written first and dated afterwards, since writing would set the time to now
        // again. setFileTime() works on an open file, hence the opening with write access and no
        // writing.
        QFile file(mail + f.File);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(now.addDays(-f.DaysOld), QFileDevice::FileModificationTime));
    }
    module->CleanupMailFolder();
    for (const auto& f : mailFiles)
        EXPECT_EQ(QFileInfo::exists(mail + f.File), f.Kept) << f.File.toStdString();
    EXPECT_FALSE(QFileInfo::exists(mail + u"2003"_s)) << "an entry folder left empty goes";
    EXPECT_TRUE(QFileInfo(mail + u"2004"_s).isDir());
    EXPECT_FALSE(QFileInfo::exists(mail + u"2007/old sub"_s)) << "a sub-folder left without files goes";
}

TEST_F(MainModuleTest, AWorkingFolderKeptElsewhereThroughALinkIsUsedAndNoLinkBelowItIsFollowed)
{
    const QString disk = Env.Root() + u"/other disk/Extracted"_s;
    const QString outside = Env.Root() + u"/outside/"_s;
    WriteFile(disk + u"/1001/a.txt"_s, "x");
    WriteFile(outside + u"old.txt"_s, "outside");
    // The file is made nine days old so that its age alone would let it be deleted by the call
    // below. If it survives, the link is the reason.
    QFile file(outside + u"old.txt"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        file.setFileTime(QDateTime::currentDateTime().addDays(-9), QFileDevice::FileModificationTime));
    // The link has to stand before the module starts, because the start makes the folder when
    // there is none.
    ASSERT_TRUE(QFile::link(disk, AppPaths::DataFolder() + u"/Extracted"_s));
    ASSERT_TRUE(QFile::link(outside, disk + u"/up"_s));

    auto module = Start();
    const QString extract = module->ExtractFolder();
    QStringList failures;
    // The path leads through the link inside the working folder, and the limit is the present
    // moment, so the old file qualifies. The function refuses with false and gives its reason in
    // failures.
    EXPECT_FALSE(DeleteFilesOlderThan(extract + u"up/"_s, QDateTime::currentDateTime(), &failures));
    EXPECT_TRUE(failures.join(u' ').contains(u"symbolic link"_s)) << failures.join(u' ').toStdString();
    EXPECT_EQ(ReadFile(outside + u"old.txt"_s), "outside");

    module->CleanupTempFiles();
    EXPECT_FALSE(QFileInfo::exists(disk + u"/1001"_s)) << "the entry folder on the other disk went";
    // The working folder's own link is used but not replaced or removed, so the data stays on the
    // other disk for the next run as well.
    EXPECT_TRUE(QFileInfo(AppPaths::DataFolder() + u"/Extracted"_s).isSymLink());
}

TEST_F(MainModuleTest, TheCleanupSettingChoosesStartOrExit)
{
    const struct
    {
        // The values 0 and 1 both clean up at the exit, and 2, the default, at the start.
        int Setting;
        bool AtStart;
        bool AtExit;
    } cases[] = {{0, false, true}, {1, false, true}, {2, true, false}};
    const QString extract = AppPaths::DataFolder() + u"/Extracted/"_s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Setting);
        Store(
            [&](ISettingsManager& s) { Write(s, u"Cleanup temporary files"_s, QString::number(c.Setting)); });
        // The folder is made before the start and once more after it, so that both clean-ups find
        // something to remove. With 2 the first copy goes and the second stays; with 0 or 1 the
        // first is kept and the second goes.
        WriteFile(extract + u"1001/a.txt"_s, "x");
        auto module = Start();
        ASSERT_TRUE(module->IsInitialized());
        EXPECT_EQ(QFileInfo::exists(extract + u"1001"_s), !c.AtStart);
        WriteFile(extract + u"1001/a.txt"_s, "x");
        module.reset();
        EXPECT_EQ(QFileInfo::exists(extract + u"1001"_s), !c.AtExit);
        // A setting of 2 leaves its folder behind at the exit, so each round tidies up after
        // itself.
        QDir(extract + u"1001"_s).removeRecursively();
    }
}

// ---- the catalogue

TEST_F(MainModuleTest, ANewUserGetsTheDefaultsAndNothingIsStoredBeforeTheEnd)
{
    const QString data = AppPaths::DataFolder();
    const QString home = QDir::homePath() + u'/';
    auto module = Start();
    ASSERT_TRUE(module->IsInitialized());
    const QMap<QString, QVariant> expected{
        {u"Compression folder"_s, QString(data + u"/Compression/"_s)},
        {u"Extract folder"_s, QString(data + u"/Extracted/"_s)},
        {u"Monitored folder"_s, QString(data + u"/Monitored/"_s)},
        {u"Mail folder"_s, QString(data + u"/Mail/"_s)},
        {u"Export folder"_s, QString(data + u"/Export/"_s)},
        {u"Auto edit entries if files added"_s, false},
        {u"Auto edit merged entries"_s, false},
        {u"Auto expand search entries"_s, false},
        {u"Default action for multiple file entries"_s, 1},
        {u"Default action for single file entries"_s, 0},
        {u"Entries sort order"_s, 2},
        {u"Edit multiple entries"_s, false},
        {u"Allow any file size"_s, false},
        {u"Persistent entry selection search results"_s, true},
        {u"Auto select added files"_s, true},
        {u"Folder view"_s, 0},
        {u"Show tray bar icon"_s, true},
        {u"Notify when monitored folder contents are changed"_s, true},
        {u"Notify when entries are changed"_s, true},
        {u"Color scheme"_s, 0},
        {u"HTML background color"_s, u"FFFFFF"_s},
        {u"Store charset in HTML"_s, false},
        {u"HTML charset"_s, u"iso-8859-1"_s},
        {u"Clipboard text handling"_s, 1},
        {u"On drop action"_s, 0},
        {u"Show most used categories first"_s, true},
        {u"Most used categories shown"_s, 4},
        {u"Most used categories method"_s, 0},
        {u"Cleanup temporary files"_s, 2},
        {u"Mail address"_s, u"<Enter your e-mail address here>"_s},
        {u"Mail SMTP host"_s, QString()},
        {u"Mail size limit"_s, 1024},
        {u"Mail as .ZIP file"_s, true},
        {u"Backup folder"_s, home},
    };
    // The equal sizes, together with the contains() check in the loop, make the two lists match: a
    // setting added to the catalogue fails here until its default is entered above.
    EXPECT_EQ(AppSettingsCatalogue().size(), expected.size());
    for (const TAppSettingDef& s : AppSettingsCatalogue()) {
        SCOPED_TRACE(s.Name.toStdString());
        ASSERT_TRUE(expected.contains(s.Name));
        EXPECT_EQ(s.Get(*module), expected[s.Name]);
    }
    for (const QString& folder : {u"Compression"_s, u"Extracted"_s, u"Monitored"_s, u"Mail"_s, u"Export"_s})
        EXPECT_TRUE(QFileInfo(data + u'/' + folder).isDir()) << folder.toStdString();
    // This is the field name behind the default sort order of 2.
    EXPECT_EQ(module->GetSortFieldName(), u"ReverseCreationOrder"_s);
    EXPECT_EQ(module->ilSmall()->Width(), 16);
    EXPECT_EQ(module->ilLarge()->Width(), 32);
    TSystemImageList* icons = module->SystemImages();
    EXPECT_EQ(GetSearchRecIconIndex(icons, QFileInfo(data)),
              GetShellIconIndex(icons, u"any"_s, IconKindFolder));
    EXPECT_NE(GetShellIconIndex(icons, u"any"_s, 0), GetShellIconIndex(icons, u"any"_s, IconKindFolder));
    // The lookups above needed two images: the real folder and the supposed folder "any" share
    // one, and the file "any" has the other. The count therefore depends on the lookups coming
    // first.
    EXPECT_EQ(module->ilLarge()->Count(), 2);
    EXPECT_EQ(module->Colours(), ColourSchemeColours(0));
    EXPECT_EQ(Rows().size(), 0) << "one download at the start, no write before the end";

    module.reset();
    // The folders belong to one computer, so their row carries its name, while the keys checked
    // below are stored for "ALL" computers.
    const StoredRow folders = RowOf(u"Settings\\folders"_s, GetComputerNameText());
    EXPECT_TRUE(folders.Values.contains(u"Extract folder="_s + data + u"/Extracted/"_s));
    EXPECT_FALSE(folders.Values.contains(u"Compression folder"_s)) << "never written";
    for (const QString& key : {u"Settings\\entries"_s, u"Settings\\eMail"_s, u"Settings\\Search options"_s})
        EXPECT_FALSE(RowOf(key).Values.isEmpty()) << key.toStdString() << " of this user on all computers";
    EXPECT_TRUE(RowOf(u"Settings\\entries"_s, GetComputerNameText()).Key.isEmpty());
}

TEST_F(MainModuleTest, EverySettingOfTheCatalogueMakesTheRoundTripItsRowGives)
{
    QMap<QString, QVariant> chosen;
    {
        // The inner scope ends this run, and with it the settings are saved, before a second
        // module reads them.
        auto module = Start();
        for (const TAppSettingDef& s : AppSettingsCatalogue()) {
            const QVariant fallback = s.Default();
            QVariant value;
            switch (s.Type) {
            case TSettingType::Boolean:
                value = !fallback.toBool();
                break;
            case TSettingType::Integer:
                // One step up, or one down when the default is already the maximum, gives a value
                // that differs from the default but stays below the upper limit. A default of 2
                // with a Max of 2 becomes 1.
                value = fallback.toInt() < s.Max ? fallback.toInt() + 1 : fallback.toInt() - 1;
                break;
            case TSettingType::String:
                // The colour needs real hex digits: an ordinary text would be turned into FFFFFF,
                // which is the default, and the check for a changed value would fail.
                if (s.Name == u"HTML background color"_s)
                    value = u"12AB34"_s;
                else if (s.Name.endsWith(u"folder"_s))
                    value = QString(Env.Root() + u"/chosen "_s + s.Name);
                else
                    value = QString(u"value of "_s + s.Name);
                break;
            }
            s.Set(*module, value);
            // What the getter returns is remembered, not what was set, because a setter may change
            // the value: a folder gains its closing separator.
            chosen[s.Name] = s.Get(*module);
            EXPECT_NE(chosen[s.Name], fallback) << s.Name.toStdString();
        }
        EXPECT_EQ(module->ExtractFolder(), Env.Root() + u"/chosen Extract folder/"_s) << "with one separator";
    }
    auto module = Start();
    ASSERT_TRUE(module->IsInitialized());
    for (const TAppSettingDef& s : AppSettingsCatalogue()) {
        SCOPED_TRACE(s.Name.toStdString());
        // There are three outcomes. A setting with a SavedValue comes back as that value, whatever
        // was chosen. Another saved setting comes back as chosen. One that is not saved starts
        // again from its default, with the separator that folders carry.
        if (s.SavedValue.isValid())
            EXPECT_EQ(s.Get(*module), s.SavedValue);
        else if (s.Saved)
            EXPECT_EQ(s.Get(*module), chosen[s.Name]);
        else
            EXPECT_EQ(s.Get(*module), AddTrailingBackslash(s.Default().toString()));
    }
    EXPECT_TRUE(QFileInfo(Env.Root() + u"/chosen Monitored folder"_s).isDir()) << "made by the load";
}

TEST_F(MainModuleTest, StoredValuesOutsideTheirRangeReadAsTheDefault)
{
    // A byte setting is cut to eight bits before its range is checked: 259 is 256 + 3 and reads as
    // 3, whereas 300 is 256 + 44, and 44 is out of range, so the default 0 applies. The mail size
    // limit has no lower bound here, so -5 is read as it stands.
    const struct
    {
        QString Name;
        QString Stored;
        QVariant Read;
    } rounds[][7] = {
        {
            {u"Entries sort order"_s, u"7"_s, 2},
            {u"Clipboard text handling"_s, u"0"_s, 1},
            {u"Default action for single file entries"_s, u"3"_s, 0},
            {u"Default action for multiple file entries"_s, u"-1"_s, 1},
            {u"On drop action"_s, u"2"_s, 0},
            {u"Color scheme"_s, u"300"_s, 0}, // its low byte 44 is no scheme
            {u"Most used categories shown"_s, u"0"_s, 4},
        },
        {
            {u"Entries sort order"_s, u"259"_s, 3}, // a byte setting keeps the low eight bits
            {u"Clipboard text handling"_s, u"5"_s, 1},
            {u"Color scheme"_s, u"258"_s, 2},
            {u"Most used categories shown"_s, u"-3"_s, 4},
            {u"Folder view"_s, u"1"_s, 1},
            {u"Mail size limit"_s, u"-5"_s, -5},
            {u"Show tray bar icon"_s, u"yes"_s, false}, // only "1" is true
        },
    };
    // Both rounds use the same database. The module of a round is destroyed at the end of the loop
    // body, so its save comes before the next Store() and cannot overwrite the new values.
    for (const auto& round : rounds) {
        Store([&](ISettingsManager& s) {
            for (const auto& c : round)
                Write(s, c.Name, c.Stored);
        });
        auto module = Start();
        ASSERT_TRUE(module->IsInitialized());
        for (const auto& c : round)
            EXPECT_EQ(SettingNamed(c.Name).Get(*module), c.Read)
                << c.Name.toStdString() << " " << c.Stored.toStdString();
    }
    // The second round read a folder view of 1, yet its shut-down stored 0: this setting is saved
    // with a fixed value and not with the one in memory.
    EXPECT_TRUE(RowOf(u"Settings\\folders"_s).Values.contains(u"Folder view=0"_s))
        << "large icons for one run";
}

TEST_F(MainModuleTest, RestoringTheDefaultsGoesThroughTheSettersAndKeepsFoldersAndMail)
{
    auto module = Start();
    // The spies are attached after the start, so signals sent while the settings load are not
    // counted.
    QSignalSpy tray(module.get(), &TdmMain::ShowTrayIconChanged);
    QSignalSpy watcher(module.get(), &TdmMain::NotifyMonitoredFolderChangesChanged);
    module->SetShowTrayIcon(true); // the value it has: nothing happens
    EXPECT_EQ(tray.size(), 0);
    module->SetShowTrayIcon(false);
    module->SetNotifyMonitoredFolderChanges(false);
    ASSERT_EQ(tray.size(), 1);
    EXPECT_EQ(tray[0][0], QVariant(false));

    module->SetFolder(TAppFolder::Monitored, Env.Root() + u"/mine"_s);
    module->FMailAddress = u"me@example.org"_s;
    module->FMailSmtpHost = u"smtp.example.org"_s;
    module->SetFolder(TAppFolder::Backup, Env.Root() + u"/backups/"_s);
    module->FMailSizeLimit = 9;
    module->FEntriesSortOrder = 0;
    module->SetColourScheme(3);
    module->SetHtmlBackgroundColor(u"000000"_s);
    module->SearchOptions().FSearchAllCategories = false;
    module->SearchOptions().FIncludeSubcategories = false;

    // The reset has to go through the setters: writing the fields directly would restore the
    // values without a signal, and the tray icon and the folder watcher would not follow. The
    // spies therefore expect a second signal, with true, after the first with false.
    module->ResetAppSettings();
    ASSERT_EQ(tray.size(), 2);
    EXPECT_EQ(tray[1][0], QVariant(true)) << "the tray icon shows again";
    EXPECT_TRUE(module->ShowTrayIcon());
    EXPECT_EQ(watcher.size(), 2);
    EXPECT_EQ(watcher[1][0], QVariant(true));
    EXPECT_EQ(module->FMailSizeLimit, 1024);
    EXPECT_EQ(module->FEntriesSortOrder, 2);
    EXPECT_EQ(module->Colours(), ColourSchemeColours(0));
    EXPECT_EQ(module->HtmlBackgroundColor(), u"FFFFFF"_s);
    EXPECT_TRUE(module->SearchOptions().FSearchAllCategories);
    EXPECT_FALSE(module->SearchOptions().FIncludeSubcategories) << "its other options stay";
    // The folder was given without a closing separator and has one now, while the backup folder
    // below was given with one and does not get a second.
    EXPECT_EQ(module->MonitoredFolder(), Env.Root() + u"/mine/"_s);
    EXPECT_EQ(module->BackupFolder(), Env.Root() + u"/backups/"_s);
    EXPECT_EQ(module->FMailAddress, u"me@example.org"_s);
    EXPECT_EQ(module->FMailSmtpHost, u"smtp.example.org"_s);
}

// ---- creation and destruction

TEST_F(MainModuleTest, AValueThatDoesNotConvertLeavesTheModuleUninitialisedAndNothingIsSaved)
{
    // A number out of range reads as the default, but a text that is no number at all makes the
    // whole initialisation fail.
    Store([&](ISettingsManager& s) { Write(s, u"Mail size limit"_s, u"a lot"_s); });
    const QList<StoredRow> before = Rows();
    {
        auto module = Start();
        EXPECT_FALSE(module->IsInitialized());
        EXPECT_NE(CurrentUser, nullptr);
    }
    EXPECT_EQ(dmMain, nullptr);
    EXPECT_EQ(CurrentUser, nullptr);
    EXPECT_EQ(SettingsManager, nullptr);
    // After a failed load the settings in memory are not the user's. Saving them at the end would
    // replace stored values that were not read, so the rows must be as before and the faulty text
    // still in place.
    EXPECT_EQ(Rows().size(), before.size());
    EXPECT_TRUE(RowOf(u"Settings\\eMail"_s).Values.contains(u"Mail size limit=a lot"_s));
}

// A category tree loaded beforehand is the module's own, told of deletions as its own load would be; a
// null one is loaded by the module, and a failing one's failure is the module's.
TEST_F(MainModuleTest, ACategoryTreeLoadedBeforehandIsTakenOnce)
{
    {
        auto loaded = std::make_unique<TCategories>(&Gateway);
        loaded->Load(0, nullptr);
        // The plain pointer is taken before the hook moves the tree out, because loaded is null
        // from then on.
        TCategories* given = loaded.get();
        int asked = 0;
        TdmMainHooks hooks;
        // The tree can be handed over once: a second call would return null. The counter shows
        // that the module asks a single time.
        hooks.LoadedCategories = [&]() -> std::unique_ptr<TCategories> {
            ++asked;
            return std::move(loaded);
        };
        auto module = Start(std::move(hooks));
        ASSERT_TRUE(module->IsInitialized()) << module->InitializationError().toStdString();
        EXPECT_EQ(module->Categories(), given);
        EXPECT_EQ(asked, 1);
        ASSERT_GT(given->Count(), 0);
        // The code is read before the deletion, since the item may not be used afterwards. That it
        // disappears from the recent codes shows that the module listens to the tree it was given.
        const int code = given->GetItem(0)->Code();
        module->MostUsedCategories()->UseCategory(code);
        ASSERT_TRUE(module->MostUsedCategories()->RecentCodes().contains(code));
        given->DeleteCategory(given->GetItem(0));
        EXPECT_FALSE(module->MostUsedCategories()->RecentCodes().contains(code)) << "told as its own tree";
    }
    {
        TdmMainHooks hooks;
        hooks.LoadedCategories = [] { return std::unique_ptr<TCategories>(); };
        auto module = Start(std::move(hooks));
        ASSERT_TRUE(module->IsInitialized());
        EXPECT_GT(module->Categories()->Count(), 0) << "loaded by the module";
    }
    TdmMainHooks hooks;
    // The exception does not leave the start: it ends as an uninitialised module whose
    // InitializationError() carries the text.
    hooks.LoadedCategories = []() -> std::unique_ptr<TCategories> {
        throw EDatabaseError(u"the tree could not be read"_s, 1);
    };
    auto module = Start(std::move(hooks));
    EXPECT_FALSE(module->IsInitialized());
    EXPECT_TRUE(module->InitializationError().contains(u"the tree could not be read"_s))
        << module->InitializationError().toStdString();
}

namespace {
// A store whose key opening fails on demand, so that the settings save at the end raises.
class TFailingStore final : public TDatabaseSettingsManager
{
public:
    using TDatabaseSettingsManager::TDatabaseSettingsManager;
    void OpenKey(const QString& Key) override
    {
        if (Fail)
            throw Exception(u"the store fails"_s);
        TDatabaseSettingsManager::OpenKey(Key);
    }
    // Off at first, so that the module can start and the test can write through the store; the
    // test turns it on just before the shut-down.
    bool Fail = false;
};
} // namespace

TEST_F(MainModuleTest, AFailingSaveStopsNeitherTheUploadNorTheRestOfTheShutDown)
{
    WriteFile(AppPaths::DataFolder() + u"/Extracted/1001/a.txt"_s, "x");
    std::shared_ptr<TFailingStore> store;
    TdmMainHooks hooks;
    // The test keeps a share in the store the module uses, so that it can make that same object
    // fail later on.
    hooks.CreateSettingsStore = [&store](const TUser& User, TdmConnection& Connection) {
        store = std::make_shared<TFailingStore>(User, Connection);
        return store;
    };
    auto module = Start(std::move(hooks));
    ASSERT_TRUE(module->IsInitialized());
    ASSERT_EQ(SettingsManager, store);
    // The value 1 asks for the clean-up at the exit. The folder 1002 therefore shows whether the
    // shut-down carries on after the save has failed.
    module->FCleanupTemporaryFiles = 1;
    WriteFile(module->ExtractFolder() + u"1002/a.txt"_s, "x");

    // This value lies in the store's change log and is not uploaded yet. It has to be written
    // before Fail is set, because opening its key would throw as well.
    store->BeginUpdate();
    store->UseThisUserAllComputers();
    store->OpenKey(u"Settings\\written before"_s);
    store->WriteString(u"value"_s, u"1"_s, u"*"_s);
    store->EndUpdate();
    store->Fail = true;
    // The test gives up its share, so that it does not keep the store alive beyond the module's
    // shut-down.
    store.reset();

    module.reset();
    EXPECT_TRUE(RowOf(u"Settings\\written before"_s).Values.contains(u"value=1"_s)) << "uploaded after all";
    // The store's key rows went up with the upload; the values of the failed save did not.
    EXPECT_FALSE(RowOf(u"Settings\\entries"_s).Values.contains(u"Edit multiple entries"_s))
        << "the save failed";
    EXPECT_FALSE(QFileInfo::exists(AppPaths::DataFolder() + u"/Extracted/1002"_s));
    EXPECT_EQ(SettingsManager, nullptr);
    EXPECT_EQ(CurrentUser, nullptr);
    EXPECT_EQ(dmMain, nullptr);
}

TEST_F(MainModuleTest, TheModuleMakesTheMRUListProviderAndTheThreeListsOnIt)
{
    {
        auto module = Start();
        ASSERT_TRUE(module->IsInitialized());
        ASSERT_NE(dynamic_cast<TMRUListProvider*>(MRUListProvider.get()), nullptr);
        const std::pair<TMRUList*, QString> lists[] = {{module->SourceMRU(), u"source"_s},
                                                       {module->KeywordsMRU(), u"keywords"_s},
                                                       {module->RecentSearchesMRU(), u"Recent searches"_s}};
        // The three lists stand in the order of their codes, so the counter expects 1, 2 and 3 as
        // the loop goes on.
        int code = 0;
        for (const auto& [list, name] : lists) {
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->Name(), name);
            list->Add(u"text of "_s + name);
            EXPECT_EQ(list->ListCode(), ++code) << "the seeded list of that name";
        }
    }
    EXPECT_EQ(MRUListProvider, nullptr);
    // One text covers the list code, the wording and the number of items together, so an item too
    // many or in the wrong list shows as well.
    SqlStatement st(Db, u"SELECT group_concat(MRUList || ':' || Text, '|') FROM MRUListItems"_s);
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Text(0), u"1:text of source|2:text of keywords|3:text of Recent searches"_s);
}

TEST_F(MainModuleTest, ItsRootSetsItsGlobalsAroundItsRunWhoseShutDownSavesWhileTheyAreSet)
{
    // The test builds by hand what Start() otherwise wraps, to look at the steps one by one. The
    // module refers to storage, which is declared first and so destroyed after it.
    TdmDB storage(Gateway);
    TdmMain module(Gateway, storage);
    EXPECT_FALSE(module.IsInitialized());
    EXPECT_EQ(module.Categories(), nullptr) << "nothing is loaded before the start";
    for (const bool set :
         {dmMain != nullptr, CurrentUser != nullptr, SettingsManager != nullptr, MRUListProvider != nullptr})
        EXPECT_FALSE(set) << "the module sets no global itself";
    {
        // Two nested scopes fix the order: the run ends inside the lifetime of the globals, so
        // that code called while saving can still use them. Swapping the two would clear the
        // globals before the save.
        const TdmMainGlobals globals(module);
        EXPECT_EQ(dmMain, &module);
        EXPECT_EQ(CurrentUser, &module.User());
        ASSERT_NE(module.SettingsStore(), nullptr);
        EXPECT_EQ(SettingsManager, module.SettingsStore());
        EXPECT_EQ(MRUListProvider, module.MRUProvider());
        {
            const TdmMainRun run(module);
            ASSERT_TRUE(module.IsInitialized());
            ASSERT_NE(module.Categories(), nullptr);
            EXPECT_TRUE(Rows().isEmpty());
        }
        // Shut down while the globals are set: saved and uploaded, the parts it started freed.
        EXPECT_EQ(dmMain, &module);
        EXPECT_EQ(module.EntryManager(), nullptr);
        EXPECT_EQ(module.Categories(), nullptr);
        EXPECT_TRUE(RowOf(u"Settings\\entries"_s).Values.contains(u"Edit multiple entries"_s));
        EXPECT_TRUE(RowOf(u"Settings\\Most used categories"_s).Values.contains(u"Recent categories used"_s));
    }
    for (const bool set :
         {dmMain != nullptr, CurrentUser != nullptr, SettingsManager != nullptr, MRUListProvider != nullptr})
        EXPECT_FALSE(set) << "cleared by the root's scope";
    // Clearing the globals frees nothing that belongs to the module: its user can still be reached
    // through the module itself.
    EXPECT_EQ(module.User().Code(), 1) << "the objects go with the module";
}

TEST(BuildDeltaArrayTest, OneChangeLogOrNullPerRecordSetAfterPostingPendingEdits)
{
    TDataPacket packet({{u"code"_s, TFieldType::Integer, 0}, {u"name"_s, TFieldType::String, 20}});
    packet.Rows.append({{qlonglong(1), u"one"_s}, TUpdateStatus::Unmodified, {}, 0});
    TClientDataSet changed, untouched, editing;
    // The three sets start from the same row and end in three states: one change posted, no
    // change, and one edit still open.
    for (TClientDataSet* ds : {&changed, &untouched, &editing})
        ds->SetData(packet);
    changed.Edit();
    changed.FieldByName(u"name")->SetAsString(u"uno"_s);
    changed.Post();
    editing.Edit();
    editing.FieldByName(u"name")->SetAsString(u"pending"_s);

    const QVariantList deltas = BuildDeltaArray({&changed, &untouched, &editing});
    ASSERT_EQ(deltas.size(), 3);
    EXPECT_EQ(deltas[0].value<TDataPacket>(), changed.Delta());
    // The unchanged set keeps its place as a null, so that position in the result still tells
    // which set a delta belongs to.
    EXPECT_TRUE(deltas[1].isNull());
    EXPECT_EQ(editing.State(), TDataSetState::Browse) << "the pending edit was posted";
    EXPECT_EQ(deltas[2].value<TDataPacket>().RowCount(), 1);
}

TEST_F(MainModuleTest, ARestoredDatabaseIsReadAgainAndNothingOfTheRunGoesOverIt)
{
    const QString backup = Env.Root() + u"/backup.dat"_s;
    // The backup is taken with the value 1 and the database then moves on to 3, so the two can be
    // told apart after the restore.
    Store([](ISettingsManager& s) { Write(s, u"Entries sort order"_s, u"1"_s); });
    Gateway.BackupDatabase(backup, TdmConnection::LorvaneDatabase);
    Store([](ISettingsManager& s) { Write(s, u"Entries sort order"_s, u"3"_s); });

    auto module = Start();
    ASSERT_TRUE(module->IsInitialized());
    EXPECT_EQ(module->FEntriesSortOrder, 3);
    // This run's changes: a setting in memory and a value in the store's change log.
    module->FEntriesSortOrder = 0;
    // The third argument names the key directly here, so no key has to be opened first. The value
    // waits in the change log and has not reached the database when the restore comes.
    SettingsManager->WriteString(u"Mine"_s, u"1"_s, u"Settings\\Run"_s);

    Gateway.RestoreDatabase(backup, TdmConnection::LorvaneDatabase);
    // Three values compete: 3 from before the restore, 0 set in memory and 1 from the backup. The
    // module has to read its settings again to arrive at 1, and its save at the end must write
    // that 1 and not the 0.
    EXPECT_EQ(module->FEntriesSortOrder, 1);
    module.reset(); // saves the settings and uploads the store's log
    EXPECT_TRUE(RowOf(u"Settings\\entries"_s).Values.contains(u"Entries sort order=1"_s))
        << RowOf(u"Settings\\entries"_s).Values.toStdString();
    EXPECT_TRUE(RowOf(u"Settings\\Run"_s).Key.isEmpty()) << "the log of the run before the restore went up";
}

TEST_F(MainModuleTest, ABackupHoldsTheSettingsOfTheRunSoThatARestoreBringsThemBack)
{
    const QString backup = Env.Root() + u"/backup.dat"_s;
    // The two categories are hung below the one with the lowest code, so that codes 50 and 51
    // exist in the tree when the module loads it.
    const int root = Db.QueryValue(u"SELECT min(Code) FROM Categories"_s).toInt();
    for (const int code : {50, 51})
        SqlStatement(Db, u"INSERT INTO Categories (Code, GUID, Name, Parent) VALUES (?1, 'G', ?2, ?3)"_s)
            .Bind(1, code)
            .Bind(2, u"Category %1"_s.arg(code))
            .Bind(3, root)
            .Exec();
    // What the settings dialog's OK does, and a category given to an entry.
    const auto change = [](TdmMain& Module, const QString& Round, bool AnySize, int Category) {
        Module.FMailAddress = Round + u"@example.org"_s;
        Module.FMailSmtpHost = u"smtp."_s + Round;
        Module.FAllowAnyFileSize = AnySize;
        Module.SaveAppSettings();
        Module.MostUsedCategories()->UseCategory(Category);
    };
    {
        auto module = Start();
        ASSERT_TRUE(module->IsInitialized());
        change(*module, u"first"_s, true, 50);
        // The changes of the first round were made in this run, without a shut-down in between.
        // The backup must take them along even so, or the restore would bring back the defaults.
        Gateway.BackupDatabase(backup, TdmConnection::LorvaneDatabase);
        change(*module, u"second"_s, false, 51);
        Gateway.RestoreDatabase(backup, TdmConnection::LorvaneDatabase);
        EXPECT_EQ(module->FMailAddress, u"first@example.org"_s);
        EXPECT_EQ(module->FMailSmtpHost, u"smtp.first"_s);
        EXPECT_TRUE(module->FAllowAnyFileSize);
    }
    // The first module has shut down by now, and its save must not have brought the second round
    // back. Reading through a new module shows what is really stored.
    auto next = Start();
    ASSERT_TRUE(next->IsInitialized());
    EXPECT_EQ(next->FMailAddress, u"first@example.org"_s);
    EXPECT_EQ(next->FMailSmtpHost, u"smtp.first"_s);
    EXPECT_TRUE(next->FAllowAnyFileSize);
    // Category 51 was used after the backup, so it must be gone from the list while 50 remains.
    EXPECT_EQ(next->MostUsedCategories()->RecentCodes(), QList<int>{50});
}
