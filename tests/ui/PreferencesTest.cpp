// The settings dialog over a real database, the real main data module and real folders: its pages,
// Save with its checks (nothing taken over from a refused save), Cancel, Restore defaults, the
// immediate commands, the toolbar list, and the watch of the monitored folder following a change. The
// task pane and the toolbar are the test's own, and so are the folder, colour and category pickers.
#include "fPreferences.h"

#include "LorvaneProgram.h"

#include "DropDownPanel.h"
#include "EngineVL.h"
#include "FakeCoreUiServices.h"
#include "FancyComboBoxes.h"
#include "FrameLabel.h"
#include "ObedientStringGrid.h"
#include "TestMainModule.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "dMainVL.h"
#include "shell/FolderWatcher.h"

#include "TestDatabase.h"
#include "TestEnv.h"

#include "ControlAudit.h"
#include "TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Stands in for the task pane and writes down each change it is asked to make, so a test can check
// what a save sent and in which order. An empty Calls list means that the dialog has not touched
// the pane, which is how the refused and cancelled saves are checked.
class TTestPane final : public ITaskAssistantSettings
{
public:
    int PaneLayout() const override { return Layout; }
    void SetLayout(int Value) override
    {
        // The call is logged before the value is checked, so a value outside 3 and 4 would show up
        // in Calls while Layout kept its old value.
        Calls << u"layout %1"_s.arg(Value);
        if (Value == 3 || Value == 4)
            Layout = Value;
    }
    bool PaneVisible() const override { return true; }
    void SetVisible(bool) override {}
    bool IsPanelVisible(int Index) const override { return Visible.value(Index); }
    void SetPanelVisible(int Index, bool Value) override
    {
        // Depth goes into the text because the order of calls alone would not show whether the
        // change came between BeginPanelUpdate and EndPanelUpdate. Hiding panel 8 within one
        // bracket gives "panel 8 0 inside 1", while outside any bracket it would end in 0.
        Calls << u"panel %1 %2 inside %3"_s.arg(Index).arg(Value).arg(Depth);
        // Index must lie in 0 to 8, since writing through operator[] does not extend the list.
        // IsPanelVisible reads with value() instead and gives false for an index beyond the end.
        Visible[Index] = Value;
    }
    void BeginPanelUpdate() override { ++Depth; }
    void EndPanelUpdate() override { --Depth; }
    void ApplyDefaultPanels() override { Calls << u"default panels"_s; }

    // 4 is the layout that the dialog shows as its right-hand choice, and choosing the left one
    // stores 3.
    int Layout = 4;
    // Goes up and down with the update brackets, so it must be back at 0 after a save. Any other
    // value means that a begin and an end did not pair up.
    int Depth = 0;
    QList<bool> Visible = QList<bool>(9, true);
    QStringList Calls;
};

// Stands in for the toolbar. It holds a default list and a current list, and counts in Builds how
// often a new list was handed over, so a test can tell a change applied to the toolbar from one
// that is still just in the dialog.
class TTestToolbar final : public IToolbarSettings
{
public:
    TTestToolbar()
    {
        // Buttons with an even number start visible and those with an odd number hidden, so a flag
        // that gets separated from its row shows up in a comparison. Button 3 has no picture name,
        // which makes the grid paint a row without a picture.
        for (int i = 0; i < 8; ++i)
            Defaults.append(
                {u"btn_%1"_s.arg(i), u"Button %1"_s.arg(i), i == 3 ? QString() : u"BMP_OK"_s, i % 2 == 0});
        // The current order is the default one reversed, from btn_7 down to btn_0. If both were
        // equal, a reset or a restore of the defaults could not be told from doing nothing.
        Current = Defaults;
        std::reverse(Current.begin(), Current.end());
    }
    QList<TToolbarButtonChoice> Buttons() const override { return Current; }
    QList<TToolbarButtonChoice> DefaultButtons() const override { return Defaults; }
    void SetButtons(const QList<TToolbarButtonChoice>& Buttons) override
    {
        Current = Buttons;
        ++Builds;
    }

    QList<TToolbarButtonChoice> Defaults;
    QList<TToolbarButtonChoice> Current;
    int Builds = 0;
};

// Joins the pane and the toolbar behind the interface the dialog is given. Both are members
// returned by address, so this object has to outlive each dialog that uses it.
class TTestLayout final : public IMainWindowLayout
{
public:
    void RegisterToolbarButtons() override {}
    void LoadLayout() override {}
    void RefreshActionStates() override { ++Refreshes; }
    void EnterSearchMode() override {}
    void SetToolbarCapacity(int) override {}
    void RefreshEntryBrowser() override {}
    ITaskAssistantSettings* TaskAssistant() override { return &Pane; }
    IToolbarSettings* ToolbarAssistant() override { return &Toolbar; }

    TTestPane Pane;
    TTestToolbar Toolbar;
    int Refreshes = 0;
};

// Every value of the catalogue and the search options, to compare before and after.
QVariantList Catalogue()
{
    // Reads through the global dmMain, so it must be called while the fixture's module exists.
    QVariantList values;
    for (const TAppSettingDef& setting : AppSettingsCatalogue())
        values.append(setting.Get(*dmMain));
    // The search options are added one by one next to the catalogue's own values. A search option
    // that is not named here could change without the before and after comparisons noticing.
    const TVeltraneSearchOptions& search = dmMain->SearchOptions();
    values << search.GetCategoryListText() << search.FSearchAllCategories << search.FIncludeSubcategories
           << int(search.FSearchIn) << search.FSearchInDateRange << search.FFromDate << search.FToDate;
    return values;
}

// A stored value of the catalogue ("" when none is stored).
QString Stored(const QString& Key, const QString& Name, bool ThisComputer = false)
{
    QString value;
    // The branch has to be chosen and the key opened before the read, because the value is looked
    // up in the key just opened. ThisComputer picks the branch for this user on this computer
    // instead of the one shared by the user's computers, so a wrong choice here reads as an empty
    // string.
    InSettingsUpdate(*SettingsManager, [&] {
        ThisComputer ? SettingsManager->UseThisUserThisComputer()
                     : SettingsManager->UseThisUserAllComputers();
        SettingsManager->OpenKey(Key);
        value = SettingsManager->ReadString(Name, QString(), OpenedSettingsKey);
    });
    return value;
}

class PreferencesTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        // The module is made here and not as a ready member, because it needs the gateway and the
        // DB scope, which are constructed first as members.
        Main.Make(Gateway, TLorvaneProgram::MainModuleHooks());
        ASSERT_TRUE(Main->IsInitialized());
    }
    void TearDown() override
    {
        // The dialog works on the module it was given by reference, so it has to go before the
        // module does.
        Dialog.reset();
        Main.reset();
    }

    // Builds a dialog with the test's pickers and keeps it in Dialog. A second call constructs the
    // new dialog first and then destroys the old one, so references from an earlier call are
    // dangling afterwards. The dialog is not shown, and tests that need real visibility or mouse
    // clicks call show() themselves.
    TFrmPreferences& Open()
    {
        TPreferencesParts parts;
        parts.Layout = &Layout;
        parts.BrowseForFolder = [this](QWidget*, const QString& Caption, const QString&, QString& Folder) {
            Browsed << Caption;
            // An empty ChosenFolder plays the user cancelling the folder picker: the caption is
            // recorded, but Folder stays untouched and false is returned.
            if (ChosenFolder.isEmpty())
                return false;
            Folder = ChosenFolder;
            return true;
        };
        parts.ChooseColour = [this](QWidget*, QColor& Colour) {
            Colour = ChosenColour;
            return true;
        };
        parts.SelectCategories = [this](QWidget*, QList<int>& Codes) {
            // The codes passed in are kept before they are replaced, so a test can check both what
            // the picker was started with and what the dialog does with the answer.
            PickerGot = Codes;
            Codes = Picked;
            return true;
        };
        Dialog = std::make_unique<TFrmPreferences>(*Main, std::move(parts));
        return *Dialog;
    }

    // A new folder below the test's world.
    QString NewFolder(const QString& Name) const
    {
        // The path has no slash at its end, whereas the module's folders come back with one. That
        // is why the tests add '/' to their expected values.
        const QString folder = Env.Root() + u'/' + Name;
        EXPECT_TRUE(QDir().mkpath(folder));
        return folder;
    }

    // A category below the root, made through the tree.
    int AddCategory(const QString& Name)
    {
        // The category is built with code 0 and the tree takes ownership, so the code is read from
        // the object the tree returns. 0 as a result means that adding failed, which also fails
        // the test.
        TCategory* category = Main->Categories()->AddCategory(std::make_unique<TCategory>(0, Name));
        EXPECT_NE(category, nullptr);
        return category ? category->Code() : 0;
    }

    FakeCoreUiServices Ui;
    // The order of these members matters: the gateway opens this file name, DB needs the gateway,
    // and DBGlobal points to DB. They are destroyed the other way round.
    const QString FileName = TestDatabase::MakeFresh();
    TdmConnection Gateway{nullptr, FileName};
    TdmDB DB{Gateway};
    TdmDBScope DBGlobal{&DB};
    TestMainModule Main;
    TTestLayout Layout;
    QStringList Browsed;
    QString ChosenFolder;
    QColor ChosenColour;
    QList<int> Picked;
    QList<int> PickerGot;
    std::unique_ptr<TFrmPreferences> Dialog;
};
} // namespace

// Walks through 17 pages with the help numbers 21 to 37 and checks after each step that the page
// moved into paContainer and the earlier one left it. The start page comes last in the table, so
// it is also tested as a page one returns to.
TEST_F(PreferencesTest, EachLabelOpensItsPageWithCaptionAndHelpContext)
{
    TFrmPreferences& dialog = Open();
    EXPECT_EQ(dialog.windowTitle(), u"Settings"_s);
    EXPECT_EQ(dialog.CurrentPage(), dialog.paEntryBrowsing) << "the first page";
    EXPECT_EQ(dialog.laCaption->text(), u"General preferences / Entry browsing"_s);
    const struct
    {
        QString Label;
        QString Caption;
        QWidget* Page;
        int Help;
    } pages[] = {
        {u"laDragDrop"_s, u"General preferences / Drag and drop"_s, dialog.gbDragDrop, 21},
        {u"laEntryEditing"_s, u"General preferences / Entry editing"_s, dialog.paEntryEditing, 23},
        {u"tsEntrySelection"_s, u"General preferences / Entry selection"_s, dialog.gbEntrySelection, 24},
        {u"laTextHandling"_s, u"General preferences / Clipboard text handling"_s, dialog.paTextHandling, 25},
        {u"laMRUCategories"_s, u"General preferences / Most used categories"_s, dialog.gbMRUCategories, 26},
        {u"tsSearchOptions"_s, u"General preferences / Search options"_s, dialog.paSearch, 27},
        {u"laLimits"_s, u"General preferences / Limits"_s, dialog.paLimits, 28},
        {u"laColours"_s, u"Appearance / behaviour / Colours"_s, dialog.gbColours, 29},
        {u"laLayout"_s, u"Appearance / behaviour / Layout"_s, dialog.gbLayout, 30},
        {u"laTrayBarOptions"_s, u"Appearance / behaviour / Tray bar options"_s, dialog.paTrayBarOptions, 31},
        {u"laTaskAssistantPanels"_s, u"Appearance / behaviour / Task assistant panels"_s, dialog.gbTaskPanels,
         32},
        {u"laToolbarButtons"_s, u"Appearance / behaviour / Toolbar buttons"_s, dialog.gbToolbar, 33},
        {u"laCleanupTemp"_s, u"Files and folders / Temporary files"_s, dialog.gbCleanUpTemp, 34},
        {u"laFolders"_s, u"Files and folders / Application folders"_s, dialog.paFolders, 35},
        {u"laMail"_s, u"Exports / e-Mail"_s, dialog.gbMail, 36},
        {u"laHTML"_s, u"Exports / HTML"_s, dialog.paHTML, 37},
        {u"laEntryBrowsing"_s, u"General preferences / Entry browsing"_s, dialog.paEntryBrowsing, 22},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.Label.toStdString());
        ASSERT_TRUE(dialog.OpenPage(page.Label));
        EXPECT_EQ(dialog.CurrentPage(), page.Page);
        EXPECT_EQ(page.Page->parentWidget(), dialog.paContainer);
        EXPECT_EQ(dialog.laCaption->text(), page.Caption);
        EXPECT_EQ(dialog.HelpContext(), page.Help);
        EXPECT_EQ(dialog.paContainer->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1)
            << "the page shown before went back";
    }
    // An unknown label is answered with false and leaves the current page as it was, here the last
    // one of the table.
    EXPECT_FALSE(dialog.OpenPage(u"laNothing"_s));
    EXPECT_EQ(dialog.CurrentPage(), dialog.paEntryBrowsing);
}

TEST_F(PreferencesTest, ShowPreferencesOpensTheNamedPageModallyWithoutOwner)
{
    QString caption;
    int help = 0;
    QWidget* parent = this->Dialog.get();
    // The handler has to be queued before the call, since ShowPreferences returns only after the
    // modal dialog has closed. The handler copies what it wants to check, because the dialog
    // cannot be relied on afterwards, and its reject() ends the call.
    Ui.QueueDialog<TFrmPreferences>([&](TFrmPreferences* dialog) {
        caption = dialog->laCaption->text();
        help = dialog->HelpContext();
        parent = dialog->parentWidget();
        dialog->reject();
    });
    EXPECT_EQ(ShowPreferences(*Main, u"laMail"_s), int(QDialog::Rejected));
    EXPECT_EQ(caption, u"Exports / e-Mail"_s);
    EXPECT_EQ(help, 36);
    EXPECT_EQ(parent, nullptr);
}

TEST_F(PreferencesTest, SaveTakesEveryControlAndAReopenedDialogShowsIt)
{
    const QString monitored = NewFolder(u"watched here"_s);
    const QString extract = NewFolder(u"extract"_s);
    const QString exported = NewFolder(u"export"_s);
    // The category must exist before the save, because codes that name no category are dropped
    // from the search list.
    const int code = AddCategory(u"Reading"_s);
    Main->SearchOptions().FToDate = QDate(2030, 1, 2); // a year that two digits would turn into 1930
    TFrmPreferences& dialog = Open();
    EXPECT_EQ(dialog.edSearchToDate->text().isEmpty(), false);
    EXPECT_TRUE(dialog.edSearchFromDate->text().isEmpty()) << "the default date shows blank";
    dialog.rbOnDropSave->setChecked(true);
    dialog.rbDefActSingleExplore->setChecked(true);
    dialog.rbDefActMultipleExplore->setChecked(true);
    dialog.chEditMultipleEntries->setChecked(true);
    dialog.chAutoEditMerged->setChecked(true);
    dialog.chAutoEditAddedFiles->setChecked(true);
    dialog.chAutoSelectAddedFiles->setChecked(false);
    dialog.chPersistentEntryselection->setChecked(false);
    dialog.rbAlwaysText->setChecked(true);
    dialog.chShowMUCategories->setChecked(false);
    dialog.edCategoriesMRU->setText(u"7"_s);
    dialog.rbMUCategoriesCommon->setChecked(true);
    // click() is used and not setChecked() because it acts like the user and also emits clicked().
    // The box starts ticked, so one click turns it off.
    dialog.chSearchAllCategories->click(); // off: the list shows
    // One real code and one that names no category, to show that the save keeps the first and
    // drops the second.
    Picked = {code, 999999};
    dialog.btnSelectSearchCategories->click();
    dialog.chSearchSubategories->setChecked(false);
    dialog.chSearchInSource->setChecked(true);
    dialog.chSearchTitles->setChecked(false);
    dialog.chSearchInDateRange->setChecked(true);
    dialog.chAllowAnyFileSize->setChecked(true);
    dialog.chShowInTrayBar->setChecked(false);
    dialog.chNotifyOnEntryChanges->setChecked(false);
    dialog.chNotifyOnMonitoredFolderChanges->setChecked(false);
    dialog.rbCleanupOnEntryClose->setChecked(true);
    dialog.edMonitoredFolder->setText(monitored);
    dialog.edExtractFolder->setText(extract);
    dialog.edExportFolder->setText(exported);
    dialog.coColourScheme->setCurrentIndex(3);
    dialog.edMailAddress->setText(u"ana@example.org"_s);
    dialog.edMailHost->setText(u"smtp.example.org"_s);
    dialog.edMailSizeLimit->setText(u"2048"_s);
    dialog.chMailAsZip->setChecked(false);
    dialog.chHTMLStoreCharset->setChecked(true);
    // Chosen by its visible text, so the test does not depend on the order of the list. What is
    // stored is the charset name, iso-8859-1 for this entry.
    dialog.coHTMLCharset->setCurrentIndex(dialog.coHTMLCharset->findText(u"Western European (ISO)"_s));
    dialog.rbLayoutLeft->click();
    dialog.chTaskSorting->setChecked(false);
    dialog.btnOK->click();
    ASSERT_EQ(dialog.result(), int(QDialog::Accepted)) << Ui.BoxTexts().join(u'\n').toStdString();

    EXPECT_EQ(PickerGot, QList<int>{}) << "the picker starts from the list";
    EXPECT_EQ(Main->FOnDropAction, 1);
    EXPECT_EQ(Main->FSingleFileEntryAction, 2);
    EXPECT_EQ(Main->FMultipleFileEntryAction, 2);
    EXPECT_TRUE(Main->FEditMultipleEntries && Main->FAutoEditMergedEntries &&
                Main->FAutoEditEntriesIfFilesAdded);
    EXPECT_FALSE(Main->FAutoSelectAddedFiles || Main->FPersistentEntrySelection);
    EXPECT_EQ(Main->FClipboardTextHandling, 3);
    EXPECT_FALSE(Main->FShowMostUsedCategoriesFirst);
    EXPECT_EQ(Main->FMostUsedCategoriesShown, 7);
    EXPECT_EQ(Main->FMostUsedCategoriesMethod, 1);
    const TVeltraneSearchOptions& search = Main->SearchOptions();
    EXPECT_FALSE(search.FSearchAllCategories);
    EXPECT_EQ(search.FCategories, QList<int>{code}) << "a code that names no category is dropped";
    EXPECT_FALSE(search.FIncludeSubcategories);
    EXPECT_TRUE(search.GetSearchIn(TVeltraneSearchOptions::siSource));
    EXPECT_FALSE(search.GetSearchIn(TVeltraneSearchOptions::siTitles));
    EXPECT_TRUE(search.FSearchInDateRange);
    EXPECT_EQ(search.FToDate, QDate(2030, 1, 2));
    // The From field was blank and left alone. Blank stands for the default date in both
    // directions, so the save gives 1950-01-01 back and not an invalid date.
    EXPECT_EQ(search.FFromDate, QDate(1950, 1, 1));
    EXPECT_TRUE(Main->FAllowAnyFileSize);
    EXPECT_FALSE(Main->ShowTrayIcon() || Main->FNotifyEntryChanges || Main->NotifyMonitoredFolderChanges());
    EXPECT_EQ(Main->FCleanupTemporaryFiles, 0);
    // The folder was typed without a slash at its end and is stored with one.
    EXPECT_EQ(Main->MonitoredFolder(), monitored + u'/');
    EXPECT_EQ(Main->ExtractFolder(), extract + u'/');
    EXPECT_EQ(Main->ExportFolder(), exported + u'/');
    EXPECT_EQ(Main->ColourScheme(), 3);
    EXPECT_EQ(Main->FMailAddress, u"ana@example.org"_s);
    EXPECT_EQ(Main->FMailSmtpHost, u"smtp.example.org"_s);
    EXPECT_EQ(Main->FMailSizeLimit, 2048);
    EXPECT_FALSE(Main->FMailAsZip);
    EXPECT_TRUE(Main->FStoreCharsetInHtml);
    EXPECT_EQ(Main->FHtmlCharset, u"iso-8859-1"_s);
    EXPECT_EQ(Layout.Pane.Layout, 3);
    // filter() matches parts of a text, so "default panels" would be counted as well. Exactly 9
    // therefore means one entry for each of the 9 panels and no reset to the default panels.
    EXPECT_EQ(Layout.Pane.Calls.filter(u"panel"_s).size(), 9);
    EXPECT_TRUE(Layout.Pane.Calls.contains(u"panel 8 0 inside 1"_s)) << "inside the update bracket";
    EXPECT_EQ(Layout.Pane.Depth, 0);
    EXPECT_EQ(Layout.Toolbar.Builds, 1);
    // Written to the settings store, not only kept in memory.
    EXPECT_EQ(Stored(u"Settings\\eMail"_s, u"Mail address"_s), u"ana@example.org"_s);
    // The monitored folder is read from the branch of this computer, while the mail address above
    // comes from the one shared by the user's computers.
    EXPECT_EQ(Stored(u"Settings\\folders"_s, u"Monitored folder"_s, true), monitored + u'/');

    // The old dialog is dropped first, so what the next one shows can only come from the saved
    // state.
    Dialog.reset();
    TFrmPreferences& again = Open();
    EXPECT_TRUE(again.rbOnDropSave->isChecked());
    EXPECT_TRUE(again.chAllowAnyFileSize->isChecked()) << "shown as stored, so a later save keeps it";
    EXPECT_TRUE(again.rbDefActSingleExplore->isChecked());
    EXPECT_TRUE(again.rbAlwaysText->isChecked());
    EXPECT_EQ(again.edCategoriesMRU->text(), u"7"_s);
    // The count is still shown as 7 although its box is off: the field is disabled, not emptied.
    EXPECT_FALSE(again.edCategoriesMRU->isEnabled()) << "shown first is off";
    EXPECT_TRUE(again.rbMUCategoriesCommon->isChecked());
    ASSERT_EQ(again.lbCategories->count(), 1);
    EXPECT_EQ(again.lbCategories->item(0)->text(), u"Reading"_s);
    EXPECT_TRUE(again.chSearchInSource->isChecked());
    EXPECT_FALSE(again.chSearchTitles->isChecked());
    EXPECT_TRUE(again.rbCleanupOnEntryClose->isChecked());
    // isVisibleTo() asks whether the label would show if its group did. isVisible() would be false
    // for each control here, because this dialog is not shown.
    EXPECT_FALSE(again.laCleanupOnAppStart->isVisibleTo(again.gbCleanUpTemp));
    EXPECT_TRUE(again.laCleanupOnEntryClose->isVisibleTo(again.gbCleanUpTemp));
    EXPECT_FALSE(again.gbNotifications->isVisibleTo(again.paTrayBarOptions)) << "no tray icon, no notices";
    EXPECT_EQ(again.edExportFolder->text(), exported + u'/');
    EXPECT_EQ(again.coColourScheme->currentIndex(), 3);
    EXPECT_EQ(again.edMailSizeLimit->text(), u"2048"_s);
    EXPECT_EQ(again.coHTMLCharset->currentText(), u"Western European (ISO)"_s);
    EXPECT_TRUE(again.coHTMLCharset->isEnabled());
    EXPECT_TRUE(again.rbLayoutLeft->isChecked());
    EXPECT_FALSE(again.chTaskSorting->isChecked());
    EXPECT_TRUE(again.chTaskNewEntry->isChecked());
}

// Each case spoils one field, presses Save and expects one message, an open dialog and unchanged
// settings. This holds only if Save checks the fields before it hands over the first value, so a
// new check must not come after an assignment.
TEST_F(PreferencesTest, ARefusedSaveShowsItsMessageAndTakesNothingOver)
{
    const QString good = NewFolder(u"good"_s);
    const QString file = Env.Root() + u"/a file"_s;
    // A path that exists but is a file, which has to be refused just like a missing folder.
    WriteFile(file, "x");
    const struct
    {
        const char* Name;
        // A pointer to the member, so one loop can spoil a different edit in each new dialog.
        QLineEdit* TFrmPreferences::*Edit;
        QString Text;
        QString Message;
    } cases[] = {
        {"MRU count not a number", &TFrmPreferences::edCategoriesMRU, u"four"_s,
         u"'four' is not a valid integer value"_s},
        {"monitored folder missing", &TFrmPreferences::edMonitoredFolder, Env.Root() + u"/none"_s,
         u"Folder [%1/none] does not exist, you cannot use it as the application's monitored folder."_s.arg(
             Env.Root())},
        {"extract folder a file", &TFrmPreferences::edExtractFolder, file,
         u"Folder [%1] does not exist, you cannot use it as the application's extract folder."_s.arg(file)},
        {"export folder empty", &TFrmPreferences::edExportFolder, QString(),
         u"Folder [] does not exist, you cannot use it as the application's export folder."_s},
        {"export folder relative", &TFrmPreferences::edExportFolder, u"."_s,
         u"Folder [.] does not exist, you cannot use it as the application's export folder."_s},
        {"export folder the root", &TFrmPreferences::edExportFolder, u"/"_s,
         u"Folder [/] is the root or the home folder, you cannot use it as the application's export folder."_s},
        {"monitored folder the home folder", &TFrmPreferences::edMonitoredFolder, QDir::homePath(),
         u"Folder [%1] is the root or the home folder, you cannot use it as the application's monitored folder."_s
             .arg(QDir::homePath())},
    };
    // Taken once before the loop, so something that leaks out of one case also fails the cases
    // after it.
    const QVariantList before = Catalogue();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFrmPreferences& dialog = Open();
        // Fields before the refused one in the order of Save, valid and changed.
        dialog.chAllowAnyFileSize->setChecked(true);
        dialog.chShowInTrayBar->setChecked(false);
        // The good folders go in before the text of the case, because a case may overwrite one of
        // these same edits. The other way round, the bad value would be lost and the save
        // accepted.
        dialog.edMonitoredFolder->setText(good);
        dialog.edExtractFolder->setText(good);
        (dialog.*c.Edit)->setText(c.Text);
        Ui.QueueAnswer(TMsgDlgBtn::mbOK);
        dialog.show();
        dialog.btnOK->click();
        EXPECT_EQ(Ui.BoxTexts().value(0), c.Message);
        // Empties the list of messages, so that index 0 is the message of the current case in the
        // next round as well.
        Ui.ClearMessages();
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
        EXPECT_EQ(Catalogue(), before);
        EXPECT_EQ(Layout.Toolbar.Builds, 0);
        EXPECT_TRUE(Layout.Pane.Calls.isEmpty());
        // Cancel afterwards, and the program's end saves nothing of it either.
        dialog.reject();
        // Writes the module's settings out as the end of the program would. The box was ticked in
        // the refused dialog, so a stored "0" shows that the tick did not reach the module.
        Main->SaveAppSettings();
        EXPECT_EQ(Stored(u"Settings\\entries"_s, u"Allow any file size"_s), u"0"_s);
    }
}

// These fields correct bad input without a message. A count below 1 becomes 1, a size that is no
// number becomes 1024, blanks around a number are ignored, and a date that is blank or unreadable
// becomes the default for its end of the range.
TEST_F(PreferencesTest, LenientFieldsTakeTheirFallbacksSilently)
{
    const struct
    {
        const char* Name;
        QString Count;
        QString Size;
        QString From;
        QString To;
        bool Range;
        int StoredCount;
        int StoredSize;
        bool StoredRange;
    } cases[] = {
        {"count 0, size text", u"0"_s, u"lots"_s, u"not a date"_s, QString(), true, 1, 1024, true},
        {"count -3, both dates blank", u"-3"_s, u" 512 "_s, QString(), QString(), true, 1, 512, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFrmPreferences& dialog = Open();
        dialog.edCategoriesMRU->setText(c.Count);
        dialog.edMailSizeLimit->setText(c.Size);
        dialog.chSearchInDateRange->setChecked(c.Range);
        dialog.edSearchFromDate->setText(c.From);
        dialog.edSearchToDate->setText(c.To);
        dialog.btnOK->click();
        ASSERT_EQ(dialog.result(), int(QDialog::Accepted));
        EXPECT_EQ(Main->FMostUsedCategoriesShown, c.StoredCount);
        EXPECT_EQ(Main->FMailSizeLimit, c.StoredSize);
        EXPECT_EQ(Main->SearchOptions().FSearchInDateRange, c.StoredRange);
        EXPECT_EQ(Main->SearchOptions().FFromDate, QDate(1950, 1, 1));
        EXPECT_EQ(Main->SearchOptions().FToDate, QDate(2078, 12, 31));
    }
}

// Three dialogs in turn: edits given up with Escape, restored defaults given up with Cancel, and
// restored defaults saved. Together they show that Restore defaults changes just the controls and
// that Save is what applies them.
TEST_F(PreferencesTest, CancelAfterEditsAndAfterRestoreDefaultsLeavesTheCatalogue)
{
    // These values differ from the defaults, as restoring the defaults could not otherwise be seen
    // to change anything.
    Main->FAllowAnyFileSize = true;
    Main->FMailAddress = u"ana@example.org"_s;
    Main->SetColourScheme(2);
    Main->SearchOptions().FSearchAllCategories = false;
    const QVariantList before = Catalogue();
    {
        TFrmPreferences& dialog = Open();
        dialog.chAllowAnyFileSize->setChecked(false);
        dialog.edMailHost->setText(u"elsewhere"_s);
        dialog.coColourScheme->setCurrentIndex(1);
        dialog.chTaskBrowse->setChecked(false);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
        EXPECT_EQ(Catalogue(), before);
    }
    {
        TFrmPreferences& dialog = Open();
        Ui.QueueAnswer(TMsgDlgBtn::mbNo);
        dialog.btnRestoreDefaults->click();
        EXPECT_TRUE(dialog.chAllowAnyFileSize->isChecked()) << "No restores nothing";
        Ui.QueueAnswer(TMsgDlgBtn::mbYes);
        dialog.btnRestoreDefaults->click();
        // The boxes add up over the test: index 0 is the question answered with No, index 1 the
        // one answered with Yes.
        EXPECT_EQ(Ui.BoxTexts().value(1),
                  u"Are you sure you want to restore the default settings for the application?"_s);
        EXPECT_FALSE(dialog.chAllowAnyFileSize->isChecked());
        EXPECT_EQ(dialog.coColourScheme->currentIndex(), 0);
        EXPECT_TRUE(dialog.chSearchAllCategories->isChecked());
        EXPECT_EQ(dialog.edMailAddress->text(), u"ana@example.org"_s) << "the mail address keeps its value";
        // The dialog shows the default order while the toolbar itself still has its reversed one,
        // which the Builds count of 0 below confirms.
        EXPECT_EQ(dialog.ToolbarOrder(), Layout.Toolbar.Defaults);
        dialog.btnCancel->click();
        EXPECT_EQ(Catalogue(), before);
        EXPECT_EQ(Layout.Toolbar.Builds, 0);
        EXPECT_TRUE(Layout.Pane.Calls.isEmpty());
    }
    {
        TFrmPreferences& dialog = Open();
        Ui.QueueAnswer(TMsgDlgBtn::mbYes);
        dialog.btnRestoreDefaults->click();
        dialog.btnOK->click();
        EXPECT_FALSE(Main->FAllowAnyFileSize);
        EXPECT_EQ(Main->ColourScheme(), 0);
        EXPECT_TRUE(Main->SearchOptions().FSearchAllCategories);
        EXPECT_EQ(Main->FMailAddress, u"ana@example.org"_s);
        // Calls was still empty at the end of the block before, so index 1 is the second call of
        // this save. The default panels are asked for after one other call, and a change in that
        // order fails here.
        EXPECT_EQ(Layout.Pane.Calls.value(1), u"default panels"_s);
        EXPECT_EQ(Layout.Toolbar.Current, Layout.Toolbar.Defaults);
    }
}

// The window and the dialog share one module, and the dialog knows nothing of the window. The
// watch therefore has to learn of the new folder through the module when Save sets it.
TEST_F(PreferencesTest, TheWatchFollowsAChangedMonitoredFolderAtOnce)
{
    TfrmLorvaneMain window(*Main);
    ASSERT_TRUE(window.IsMonitoring());
    // cleanPath() takes off the slash at the end that the module's folder carries, since the
    // watcher reports its folder without one.
    EXPECT_EQ(window.sn->Folder(), QDir::cleanPath(Main->MonitoredFolder()));
    const QString moved = NewFolder(u"moved here"_s);
    TFrmPreferences& dialog = Open();
    dialog.edMonitoredFolder->setText(moved);
    dialog.btnOK->click();
    ASSERT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_TRUE(window.IsMonitoring());
    EXPECT_EQ(window.sn->Folder(), moved);
    EXPECT_TRUE(window.miStopMonitoring->isEnabled());

    // A stopped watch starts at the new folder when it is started again.
    window.StopMonitoring();
    // Setting a folder while the watch is stopped must not start it. The new folder is picked up
    // by the StartMonitoring call that follows.
    Main->SetFolder(TAppFolder::Monitored, NewFolder(u"later"_s));
    EXPECT_FALSE(window.IsMonitoring());
    window.StartMonitoring();
    EXPECT_EQ(window.sn->Folder(), Env.Root() + u"/later"_s);
}

// Follows a colour from the picker through the dialog into the stored text and back into a new
// dialog.
TEST_F(PreferencesTest, TheHtmlBackgroundIsStoredAsTheColourChosen)
{
    const struct
    {
        QColor Chosen;
        QString Stored;
    } cases[] = {
        {QColor(255, 0, 0), u"FF0000"_s},
        {QColor(255, 255, 0), u"FFFF00"_s},
        {QColor(0x12, 0x34, 0x05), u"123405"_s},
        {QColor(0, 0, 0), u"000000"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored.toStdString());
        ChosenColour = c.Chosen;
        TFrmPreferences& dialog = Open();
        dialog.btnHTMLColor->click();
        EXPECT_EQ(ToQColor(dialog.HtmlColor()), c.Chosen);
        dialog.btnOK->click();
        EXPECT_EQ(Main->HtmlBackgroundColor(), c.Stored);
        Dialog.reset();
        EXPECT_EQ(ToQColor(Open().HtmlColor()), c.Chosen) << "shown again as chosen";
    }
}

// An open entry locks two settings: editing several entries at once and the extract folder. The
// test checks both the look of the controls and that a save leaves the locked folder alone.
TEST_F(PreferencesTest, WithAnEntryOpenTheExtractFolderAndMultipleEditingAreLocked)
{
    Main->FEditMultipleEntries = true;
    TEntryManager& manager = *Main->EntryManager();
    manager.ShowEntry(manager.CreateEntry(true), true);
    ASSERT_EQ(manager.OpenEntries().Count(), 1);
    const QString extract = Main->ExtractFolder();
    TFrmPreferences& dialog = Open();
    EXPECT_FALSE(dialog.chEditMultipleEntries->isEnabled());
    EXPECT_TRUE(dialog.laCannotChangeMultipleEdits->isVisibleTo(dialog.paEntryEditing));
    EXPECT_FALSE(dialog.laMultipleEdits->isVisibleTo(dialog.paEntryEditing));
    EXPECT_FALSE(dialog.edExtractFolder->isEnabled());
    EXPECT_FALSE(dialog.btnExtractFolder->isVisibleTo(dialog.paFolders));
    EXPECT_TRUE(dialog.laCannotChangeExtractFolder->isVisibleTo(dialog.paFolders));
    // setText() works on a disabled edit too. This folder does not exist and would be refused if
    // it were checked, so an accepted save shows that a locked folder is neither checked nor taken
    // over.
    dialog.edExtractFolder->setText(u"/nowhere"_s);
    dialog.btnOK->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(Main->ExtractFolder(), extract);
    // Closes the entry again, so that the module is not taken down in TearDown with an entry still
    // open.
    TOpenEntries& open = manager.OpenEntries();
    open.CloseOpenEntry(open.GetItem(0)->Entry());
}

// Uses expected as a model list: each action on the grid is repeated on it and the two are
// compared, flags included. Toggles and moves wait for Save, whereas Reset toolbar goes to the
// toolbar at once.
TEST_F(PreferencesTest, ToolbarRowsToggleMoveWithTheirFlagsAndResetAtOnce)
{
    TFrmPreferences& dialog = Open();
    dialog.OpenPage(u"laToolbarButtons"_s);
    dialog.show();
    TObedientScrollingGrid& grid = *dialog.grToobarButtons;
    ASSERT_EQ(grid.RowCount(), 8);
    QList<TToolbarButtonChoice> expected = Layout.Toolbar.Current;
    EXPECT_EQ(dialog.ToolbarOrder(), expected);

    // A click on the tick square toggles the row; elsewhere it does not.
    const QRect row1 = grid.CellRect(0, 1);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(5, row1.center().y()));
    // Row 1 is btn_6 in the reversed list, which starts visible and is now hidden. The second
    // click, near the right edge, must leave it so.
    expected[1].Visible = !expected[1].Visible;
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(row1.right() - 5, row1.center().y()));
    EXPECT_EQ(dialog.ToolbarOrder(), expected);

    // Row 2 dragged onto row 5: it lands at 5 and rows 3 to 5 move up, each with its flag.
    grid.SetRow(2);
    bool accept = true;
    // The drag handlers are called directly with the grid as sender and source, as a real drag
    // would need the system's own drag loop.
    grid.OnDragOver(&grid, &grid, nullptr, 10, grid.CellRect(0, 5).center().y(), accept);
    EXPECT_TRUE(accept);
    EXPECT_EQ(dialog.DropRow(), 5);
    grid.OnDragDrop(&grid, &grid, nullptr, 10, grid.CellRect(0, 5).center().y());
    EXPECT_EQ(dialog.DropRow(), -1);
    // move() takes the item out and puts it back at the given index. The order 7 6 5 4 3 2 1 0
    // becomes 7 6 4 3 2 5 1 0, with btn_5 now in row 5.
    expected.move(2, 5);
    EXPECT_EQ(dialog.ToolbarOrder(), expected);
    // Set to true again, so that the handler has to refuse a foreign source itself and not just
    // leave an earlier false in place.
    accept = true;
    grid.OnDragOver(&grid, nullptr, nullptr, 10, 10, accept);
    EXPECT_FALSE(accept) << "only rows of the grid itself";
    QImage picture(dialog.size(), QImage::Format_RGB32);
    dialog.render(&picture); // every row paints, a separator without a picture among them
    EXPECT_EQ(Layout.Toolbar.Builds, 0) << "nothing applied before Save";
    // The one column spans the grid, so every row shows its caption.
    QCoreApplication::processEvents();
    EXPECT_GE(grid.ColWidths(0), grid.viewport()->width() - 1);
    const QStringList captions = TextsDrawnBy(*grid.viewport());
    for (const TToolbarButtonChoice& button : Layout.Toolbar.Current)
        EXPECT_TRUE(captions.contains(button.Caption)) << button.Caption.toStdString();

    dialog.btnResetToolbar->click();
    EXPECT_EQ(Layout.Toolbar.Builds, 1) << "Reset toolbar applies at once";
    EXPECT_EQ(Layout.Toolbar.Current, Layout.Toolbar.Defaults);
    EXPECT_EQ(dialog.ToolbarOrder(), Layout.Toolbar.Defaults);
    // Moves the first default row to the end, giving 1 2 3 4 5 6 7 0. The toolbar gets this order
    // when Save is clicked, after the reset that was already applied.
    dialog.MoveToolbarRow(0, 7);
    dialog.btnOK->click();
    expected = Layout.Toolbar.Defaults;
    expected.move(0, 7);
    EXPECT_EQ(Layout.Toolbar.Current, expected);
}

// Checks controls that react to others while the dialog is open. It is really shown here, because
// isVisible() and the positions read below have meaning only then.
TEST_F(PreferencesTest, ClickedLayoutPicturesAndDependentControlsFollowTheirBoxes)
{
    TFrmPreferences& dialog = Open();
    dialog.OpenPage(u"laLayout"_s);
    dialog.show();
    EXPECT_TRUE(dialog.rbLayoutRight->isChecked());
    QTest::mouseClick(dialog.imLayoutLeft, Qt::LeftButton);
    EXPECT_TRUE(dialog.rbLayoutLeft->isChecked());
    EXPECT_TRUE(dialog.shapeLayout->geometry().contains(dialog.imLayoutLeft->geometry()));
    QTest::mouseClick(dialog.imLayoutRight, Qt::LeftButton);
    EXPECT_TRUE(dialog.rbLayoutRight->isChecked());

    dialog.OpenPage(u"tsSearchOptions"_s);
    EXPECT_FALSE(dialog.lbCategories->isVisible()) << "all categories by default";
    // Without the list the search fields follow the box at once; the spare height is below them.
    QWidget& searchIn = *dialog.findChild<QWidget*>(u"gbSearchIn"_s);
    // Measures the space between the box for all categories and the search fields. Events are
    // processed first, because a layout moves its widgets only after the change that caused it,
    // and the old positions would be read otherwise.
    const auto gap = [&] {
        QCoreApplication::processEvents();
        return searchIn.y() - (dialog.chSearchAllCategories->y() + dialog.chSearchAllCategories->height());
    };
    EXPECT_LT(gap(), 2 * dialog.fontMetrics().height());
    dialog.chSearchAllCategories->click();
    EXPECT_TRUE(dialog.lbCategories->isVisible() && dialog.btnSelectSearchCategories->isVisible());
    EXPECT_GE(gap(), dialog.lbCategories->height()) << "the list takes the spare height";
    EXPECT_GE(dialog.lbCategories->height(), 4 * dialog.fontMetrics().height());
    EXPECT_FALSE(dialog.edSearchFromDate->isVisible());
    dialog.chSearchInDateRange->click();
    EXPECT_TRUE(dialog.edSearchFromDate->isVisible() && dialog.laSearchToDate->isVisible());

    dialog.OpenPage(u"laHTML"_s);
    EXPECT_FALSE(dialog.coHTMLCharset->isEnabled());
    dialog.chHTMLStoreCharset->click();
    EXPECT_TRUE(dialog.coHTMLCharset->isEnabled() && dialog.laHTMLStoreCharset->isEnabled());

    dialog.OpenPage(u"laFolders"_s);
    // This folder need not exist: the picker's answer goes into the edit as it is, and the check
    // for an existing folder comes with Save.
    ChosenFolder = u"/picked/folder"_s;
    dialog.btnExtportFolder->click();
    EXPECT_EQ(dialog.edExportFolder->text(), ChosenFolder);
    EXPECT_EQ(Browsed, QStringList{u"Export folder"_s});
}

// The exception to the rule that Cancel changes nothing: Apply sets the scheme in the module at
// once, and closing the dialog does not take it back.
TEST_F(PreferencesTest, ApplyColoursStaysAfterCancel)
{
    TFrmPreferences& dialog = Open();
    dialog.coColourScheme->setCurrentIndex(2);
    EXPECT_EQ(Main->ColourScheme(), 0) << "choosing alone applies nothing";
    dialog.btnApplyColorScheme->click();
    EXPECT_EQ(Main->ColourScheme(), 2);
    EXPECT_EQ(Main->Colours(), ColourSchemeColours(2));
    dialog.reject();
    EXPECT_EQ(Main->ColourScheme(), 2);
}

// The export folder gets a file, a filled subfolder, nested empty folders and a link to a folder
// outside. Clearing must remove all four, but for the link just the link itself and not what it
// points to.
TEST_F(PreferencesTest, ClearExportFolderDeletesOnlyBelowItAndNeverThroughALink)
{
    const QString exported = NewFolder(u"export"_s);
    const QString outside = NewFolder(u"outside"_s);
    WriteFile(exported + u"/page.html"_s, "<p>");
    WriteFile(exported + u"/page_files/picture.png"_s, "png");
    ASSERT_TRUE(QDir().mkpath(exported + u"/empty/deeper"_s));
    WriteFile(outside + u"/keep.txt"_s, "keep");
    ASSERT_TRUE(QFile::link(outside, exported + u"/link"_s));
    // Set before the dialog is opened, and given without a slash at the end. The question below
    // shows the path with the slash that the module adds.
    Main->SetFolder(TAppFolder::Export, exported);
    TFrmPreferences& dialog = Open();

    Ui.QueueAnswer(TMsgDlgBtn::mbNo);
    dialog.btnClearExportFolder->click();
    EXPECT_EQ(Ui.BoxTexts().value(0), u"Are you sure you want to clear folder:\r\n%1/ ?"_s.arg(exported));
    EXPECT_TRUE(QFileInfo::exists(exported + u"/page.html"_s));

    Ui.QueueAnswer(TMsgDlgBtn::mbYes);
    dialog.btnClearExportFolder->click();
    EXPECT_TRUE(QFileInfo(exported).isDir()) << "the folder itself stays";
    // The System filter also lists links whose target is missing, so a link left behind broken
    // would not go unseen.
    EXPECT_EQ(QDir(exported).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList{});
    EXPECT_TRUE(QFileInfo::exists(outside + u"/keep.txt"_s)) << "nothing through the link";

    // What could not be done is told, not passed over as done.
    Main->SetFolder(TAppFolder::Export, Env.Root() + u"/gone"_s);
    // Two answers are needed, one for the question and one for the message about the failure. The
    // dialog is still the one opened before the folder changed, so the button works on the
    // module's current folder and not on the text in its edit.
    Ui.QueueAnswer(TMsgDlgBtn::mbYes);
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    dialog.btnClearExportFolder->click();
    // Index 3 because the earlier texts are still in the list: the question answered with No, the
    // one answered with Yes, and the question for this folder.
    EXPECT_TRUE(Ui.BoxTexts().value(3).startsWith(
        u"Folder [%1/gone/] could not be cleared completely"_s.arg(Env.Root())))
        << Ui.BoxTexts().value(3).toStdString();
}

// Leaves the parts as they are by default. The controls that need a layout or a category picker
// are disabled, and Save has to skip them while it still stores the rest.
TEST_F(PreferencesTest, WithoutALayoutItsPagesAreDisabledAndSaveStillWorks)
{
    TPreferencesParts parts; // no layout, no category picker
    // A local object and not the fixture's Dialog, so it is destroyed at the end of the test body,
    // before TearDown drops the module it refers to.
    TFrmPreferences dialog(*Main, std::move(parts));
    EXPECT_FALSE(dialog.gbLayout->isEnabled());
    EXPECT_FALSE(dialog.gbTaskPanels->isEnabled());
    EXPECT_FALSE(dialog.gbToolbar->isEnabled());
    EXPECT_FALSE(dialog.btnSelectSearchCategories->isEnabled());
    dialog.chAllowAnyFileSize->setChecked(true);
    dialog.btnOK->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_TRUE(Main->FAllowAnyFileSize);
}
