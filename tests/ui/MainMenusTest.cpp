// The shared popup menus over a real category tree and real folders: the category menu's structure and
// look, the folder-file menu's items, their enabling and their commands with the questions and
// refusals around them.
#include "dMainMenus.h"

#include "FileListWorld.h"

#include "FileProperties.h"
#include "StringResources.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
// The entry manager's commands as the menu calls them: "Cut 12 copy", "New files move",
// "Add 40 copy".
class CommandsRecorder final : public IFolderFilesCommands
{
public:
    // Records the entry's code and not the number of files, so a cut from entry 12 reads "Cut 12
    // move" and a copy "Cut 12 copy". Like the two methods below it returns true, so the menu sees
    // each command succeed, and no file is touched.
    bool CutFilesIntoNewEntry(TEntryData& Entry, bool Copy) override
    {
        Calls.append(u"Cut %1 %2"_s.arg(Entry.Code()).arg(Copy ? u"copy"_s : u"move"_s));
        return true;
    }
    bool NewEntryFromFolderFiles(TFolderFiles& Files, bool Copy) override
    {
        // A list that belongs to no entry has no code to record, so the number of selected files
        // is noted: two files moved give "New 2 move".
        Calls.append(u"New %1 %2"_s.arg(Files.SelectedCount()).arg(Copy ? u"copy"_s : u"move"_s));
        return true;
    }
    bool AddFolderFilesToEntry(TFolderFiles& Files, int EntryCode, bool Copy) override
    {
        // Number of files first, then the target entry: one file moved to entry 40 gives "Add 1 40
        // move".
        Calls.append(
            u"Add %1 %2 %3"_s.arg(Files.SelectedCount()).arg(EntryCode).arg(Copy ? u"copy"_s : u"move"_s));
        return true;
    }
    QStringList Calls;
};

// The items of a menu, one line each, sub-menus indented below their item: "-" a separator,
// "> caption" a sub-menu, "* caption" a most-used item, "B caption" a bold one; each item that stands
// for a category ends with its code.
void Dump(const QMenu* Menu, QStringList& Lines, const QString& Indent = {})
{
    // Walks the actions in the order they are shown, so comparing the lines also checks the
    // position of every item and separator.
    for (const QAction* item : Menu->actions()) {
        if (item->isSeparator()) {
            Lines.append(Indent + u'-');
            continue;
        }
        // The marks exclude each other, and the first that applies wins: an item with a sub-menu
        // shows ">" even if it is bold, and a most-used item shows "*" whatever its font.
        QString mark = item->menu()                                                      ? u">"_s
                       : CategoryMenuItemKindOf(item) == TCategoryMenuItemKind::MostUsed ? u"*"_s
                       : item->font().bold()                                             ? u"B"_s
                                                                                         : QString();
        QString line = Indent + (mark.isEmpty() ? QString() : mark + u' ') + item->text();
        // A code of 0 means that the item stands for no category, so no number is added. A
        // category with code 7 ends in " #7".
        if (CategoryCodeOf(item))
            line += u" #"_s + QString::number(CategoryCodeOf(item));
        Lines.append(line);
        if (item->menu())
            Dump(item->menu(), Lines, Indent + u"  "_s);
    }
}

QStringList Dump(const QMenu* Menu)
{
    QStringList lines;
    Dump(Menu, lines);
    return lines;
}

} // namespace

// Adds to the file list world a recorder for the file commands and short ways to reach menu items
// by name. The folder-file commands therefore end in Commands.Calls, and the tests can compare
// what the menu asked for without any entry being changed.
class MainMenusTest : public FileListWorld
{
protected:
    void SetUp() override
    {
        FileListWorld::SetUp();
        Menus->SetFileCommands(&Commands);
    }
    // The level takes ownership of the new category, and the returned pointer is borrowed from it.
    // The category is constructed with 0 as its code, so tests read the code from Code() after the
    // call and do not assume a number.
    TCategory* Add(TCategories& Level, const QString& Name)
    {
        return Level.AddCategory(std::make_unique<TCategory>(0, Name));
    }
    // findChild searches all levels, so items in the sub-menus are found as well. For an unknown
    // name it returns null, and Trigger uses the result directly, so names passed to it must
    // exist.
    QAction* Item(const QString& Name) const { return Menus->popFolderFiles->findChild<QAction*>(Name); }
    void Trigger(const QString& Name) const { Item(Name)->trigger(); }

    CommandsRecorder Commands;
};

TEST_F(MainMenusTest, TheCategoryMenuListsTheMostUsedFirstThenTheTreeWithParentsAsSubMenus)
{
    TCategories& root = *Main->Categories();
    TCategory* work = Add(root, u"Work & Play"_s);
    TCategory* projects = Add(root, u"Projects"_s);
    TCategory* alpha = Add(projects->Children(), u"Alpha"_s);
    TCategory* beta = Add(projects->Children(), u"Beta"_s);
    TCategory* deep = Add(beta->Children(), u"Deep"_s);
    // The method is fixed here so that the order of the most-used items depends on nothing but the
    // UseCategory calls below.
    Main->FMostUsedCategoriesMethod = 0;
    const auto code = [](const TCategory* C) -> QString { return u" #"_s + QString::number(C->Code()); };
    // A category with children appears twice: as the sub-menu and as the bold first item inside
    // it, in brackets, because opening a sub-menu chooses nothing and the parent must be
    // selectable too. The "&" in a name is doubled, since QMenu takes a single one as the mark of
    // a shortcut letter.
    const QStringList tree{
        u"[Default category] #1"_s,       u"Work && Play"_s + code(work),
        u"> Projects"_s + code(projects), u"  B [ Projects ]"_s + code(projects),
        u"  Alpha"_s + code(alpha),       u"  > Beta"_s + code(beta),
        u"    B [ Beta ]"_s + code(beta), u"    Deep"_s + code(deep),
    };

    struct Case
    {
        const char* What;
        bool MostUsedFirst;
        // The order is that of use, so the menu lists it backwards: {deep, work} puts Work first
        // and Deep below it.
        QList<const TCategory*> Used; // newest last
        QStringList Top;
    };
    // The first case uses a category but has the option off, so nothing may come before the tree.
    // The second has the option on and nothing used, where a separator on its own would be wrong.
    // The third expects deep with its whole path, because outside the tree its bare name would not
    // tell where it belongs.
    const QList<Case> cases{
        {"without the most used", false, {alpha}, {}},
        {"most used first, none used yet: no separator", true, {}, {}},
        {"most used first",
         true,
         {deep, work},
         {u"* Work && Play"_s + code(work), u"* Projects -> Beta -> Deep"_s + code(deep), u"-"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Reloading drops what the case before had used. Without it alpha from the first case
        // would still be listed in the second, which expects no most-used item.
        Main->MostUsedCategories()->LoadRecent();
        for (const TCategory* used : c.Used)
            Main->MostUsedCategories()->UseCategory(used->Code());
        Main->FShowMostUsedCategoriesFirst = c.MostUsedFirst;
        Menus->BuildCategoriesMenu();
        EXPECT_EQ(Dump(Menus->popCategories.get()), c.Top + tree);
    }
    // A rebuild leaves nothing of the menu before behind.
    const qsizetype menus = Menus->popCategories->findChildren<QMenu*>().size();
    // Sub-menus are child objects of the menu, so one that a rebuild did not delete would still be
    // counted here and make the number grow.
    Menus->BuildCategoriesMenu();
    EXPECT_EQ(Menus->popCategories->findChildren<QMenu*>().size(), menus);

    // Choosing an item uses its category; the windows read the choice from the item.
    QAction* general = Menus->popCategories->findChildren<QMenu*>()[0]->actions()[0];
    // The first sub-menu is that of Projects and its first action is the bold item for Projects
    // itself. Triggering it must therefore put projects, not one of its children, at the front of
    // the recent list.
    ASSERT_EQ(CategoryMenuItemKindOf(general), TCategoryMenuItemKind::General);
    general->trigger();
    EXPECT_EQ(Main->MostUsedCategories()->GetRecent(0), projects);

    // Each popup shows the tree as it is then; a window hears every choice, sub-menus included,
    // through the menu's own signal.
    TCategory* late = Add(root, u"Late"_s);
    Main->FShowMostUsedCategoriesFirst = false;
    // No BuildCategoriesMenu call comes between adding Late and this popup, so the new line can
    // appear only if showing the menu rebuilds it. The most used are switched off first, so the
    // tree alone is expected.
    Menus->popCategories->popup(QPoint(10, 10));
    EXPECT_EQ(Dump(Menus->popCategories.get()), tree + QStringList{u"Late"_s + code(late)});
    Menus->popCategories->hide();
    // QMenu passes the triggered signal of a sub-menu's action up to the menu above, so one
    // connection to the top menu is enough for a window to hear every choice.
    QSignalSpy chosen(Menus->popCategories.get(), &QMenu::triggered);
    // Read after the popup, because a rebuild replaces the actions. Index 2 on the first level is
    // Projects, after the default category and Work. Index 2 inside it is Beta, after the bold
    // item and Alpha. Index 1 inside Beta is Deep.
    QMenu* betaMenu = Menus->popCategories->actions()[2]->menu()->actions()[2]->menu();
    ASSERT_NE(betaMenu, nullptr);
    betaMenu->actions()[1]->trigger();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(CategoryCodeOf(chosen[0][0].value<QAction*>()), deep->Code());
    EXPECT_EQ(Main->MostUsedCategories()->GetRecent(0), deep);
}

TEST_F(MainMenusTest, CategoryItemsArePaintedInTheirKindsColoursAndTheParentsItemInBold)
{
    TCategories& root = *Main->Categories();
    TCategory* parent = Add(root, u"Parent"_s);
    Add(parent->Children(), u"Child"_s);
    // The default category has code 1. Using it gives the menu one most-used item at the top, so
    // top[0] is of that kind and the last action is the sub-menu of Parent.
    Main->MostUsedCategories()->UseCategory(1);
    Main->FShowMostUsedCategoriesFirst = true;
    Menus->BuildCategoriesMenu();
    Menus->popCategories->popup(QPoint(10, 10));
    const QList<QAction*> top = Menus->popCategories->actions();
    ASSERT_EQ(CategoryMenuItemKindOf(top[0]), TCategoryMenuItemKind::MostUsed);
    QAction* general = top.last()->menu()->actions()[0];

    // Draws one item into a white image of its own, so the result does not depend on the screen or
    // on the items around it. The painter gets the menu's font, since a fresh painter would use
    // another one.
    const auto paint = [&](QAction* Item) {
        QImage image(200, 22, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(Menus->popCategories->font());
        Menus->DrawCategoryMenuItem(Item, painter, image.rect(), TOwnerDrawStateFlag::odSelected);
        return image;
    };
    const TColourScheme& colours = Main->Colours();
    // The image is ignored here. The call matters because the menu keeps the pen and brush colours
    // of the item drawn last, and those are compared with the scheme right after it.
    paint(top[0]);
    EXPECT_EQ(Menus->popCategories->PenColor(), colours.FColourMRUMenuPen);
    EXPECT_EQ(Menus->popCategories->BrushColor(), colours.FColourMRUMenuBrush);
    // The same menu must switch from the most-used colours to the ordinary ones for this item, so
    // colours left over from the call before would show up here.
    const QImage bold = paint(general);
    EXPECT_EQ(Menus->popCategories->PenColor(), colours.FColourMenuPen);
    EXPECT_EQ(Menus->popCategories->BrushColor(), colours.FColourMenuBrush);
    // The same item painted as an ordinary one shows its text thinner.
    general->setProperty("lorvaneCategoryMenuItemKind", int(TCategoryMenuItemKind::Category));
    // The item's kind is read from its property at drawing time. With the kind changed, the same
    // text is painted in the same place without bold, so the two images can be compared directly.
    const QImage plain = paint(general);
    // Counts the pixels with a grey value below 100, which on white paper are those of the text
    // strokes. Lighter edge pixels from smoothing are left out.
    const auto ink = [](const QImage& Image) {
        int dark = 0;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                dark += qGray(Image.pixel(x, y)) < 100 ? 1 : 0;
        return dark;
    };
    // Bold strokes are thicker and cover more dark pixels. The margin of 10 keeps a chance
    // difference of a few pixels from passing as bold.
    EXPECT_GT(ink(bold), ink(plain) + 10);
    Menus->popCategories->hide();
}

TEST_F(MainMenusTest, TheFolderFileMenuHasItsItemsInOrder)
{
    QStringList lines;
    // A std::function and not a plain lambda, because it calls itself for sub-menus and needs a
    // name it can capture by reference. Each part of a line is added only if the item has it, so a
    // separator shows just its object name, such as "N1".
    std::function<void(const QMenu*, const QString&)> walk = [&](const QMenu* Menu, const QString& Indent) {
        for (const QAction* item : Menu->actions()) {
            QString line = Indent + item->objectName();
            if (!item->isSeparator())
                line += u" \""_s + item->text() + u'"';
            if (!item->shortcut().isEmpty())
                line += u' ' + item->shortcut().toString();
            if (!item->statusTip().isEmpty())
                line += u" | "_s + item->statusTip();
            lines.append(line);
            if (item->menu())
                walk(item->menu(), Indent + u"  "_s);
        }
    };
    walk(Menus->popFolderFiles.get(), {});
    // The whole list is compared at once, so a moved, renamed or added item fails as well as a
    // missing one. Object names are included because other code looks the items up by them.
    EXPECT_EQ(
        lines,
        (QStringList{
            u"miFFOpenHighlighted \"Open this file\" | Open highlighted file with its associated application"_s,
            u"N1"_s,
            u"Select2 \"Select...\""_s,
            u"  miFFSelectHighlightedFile \"Select highlighted file\" | Select currently highlighted file"_s,
            u"  miFFSelectAll \"All\" Ctrl+A | Select all files"_s,
            u"  miFFSelectNone \"None\" Ctrl+D | Deselect all files"_s,
            u"  miFFInvertSelection \"Invert selection\" Ctrl+I | Invert selection"_s,
            u"Sort1 \"Sort\""_s,
            u"  miSortFFByTypeName \"By type + name\" | Sorts file list by type + filename"_s,
            u"  miSortFFByName \"By name\" | Sorts file list by filename"_s,
            u"  miSortFFBySize \"By size\" | Sorts file list by filesize"_s,
            u"N3"_s,
            u"miSelectedFiles \"Selected files\""_s,
            u"  miFFCutIntoNewEntry \"Cut files and create a NEW entry\" | Creates a new entry from the "
            u"selected files (REMOVES them from current entry)"_s,
            u"  miFFCopyIntoNewEntry \"Copy files and create a NEW entry\" | Creates a new entry from the "
            u"selected files (does NOT remove them from current entry)"_s,
            u"  miSelectedFilesSeparator1"_s,
            u"  miFFMoveFilesToEntry \"Move to another existing entry\" | Removes these files from "
            u"current entry and adds them to another existing entry"_s,
            u"  miFFCopyFilesToEntry \"Copy to another existing entry\" | Adds selected files them to "
            u"another existing entry"_s,
            u"  miFFSeparator"_s,
            u"  miFFDelete \"Delete\" | Delete all selected files from disk"_s,
            u"N4"_s,
            u"miFFRenameFile \"Rename this file\""_s,
            u"N2"_s,
            u"miFFFileProperties \"Properties of this file\""_s,
        }));
}

TEST_F(MainMenusTest, SelectionItemsAreEnabledByTheCurrentItemAndTheSelection)
{
    TFolderFiles files(*Main);
    files.ScanFolder(MakeFolder({{u"a.txt"_s, 1}, {u"b.txt"_s, 2}}));
    struct Case
    {
        const char* What;
        int Current; // -1: none
        // Holds roles, not real names: "current" is the current file, "other" the second of the
        // two files, and any other text stands for the item at index 0.
        QStringList Selected;
        bool Highlighted;
        QString Caption;
        bool SelectedFiles;
    };
    // The sub-menu for the selected files needs both a current file and a selection: the first
    // case has a selection but no current file, the second a current file but no selection, and
    // both expect it disabled. The caption follows the current file alone, so with another file
    // selected it still offers to select.
    const QList<Case> cases{
        {"no current file", -1, {u"a.txt"_s}, false, u"Select highlighted file"_s, false},
        {"a current file not selected, none selected", 0, {}, true, u"Select highlighted entry"_s, false},
        {"a current file not selected, another selected",
         0,
         {u"other"_s},
         true,
         u"Select highlighted entry"_s,
         true},
        {"a current file selected", 1, {u"current"_s}, true, u"Unselect highlighted entry"_s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // A new list for each case, so that no selection or current item is carried over. It reads
        // the same folder as the list above.
        TFolderFiles list(*Main);
        list.ScanFolder(files.Folder());
        list.SelectNone();
        if (c.Current >= 0)
            list.SetCurrent(c.Current);
        // Turns the role into an index. For "other" this is 1 - Current, which works because the
        // folder has exactly two files: with 0 current it gives 1.
        for (const QString& which : c.Selected)
            list.SetSelected(which == u"current"_s ? c.Current
                             : which == u"other"_s ? 1 - c.Current
                                                   : 0,
                             true);
        // The popup rewrites this caption, so the text is put back before each case. The first
        // case then shows that without a current file the popup leaves it alone: it still says
        // "file", while the others say "entry".
        Item(u"miFFSelectHighlightedFile"_s)->setText(u"Select highlighted file"_s);
        Menus->PopupFolderFilesMenu(list, QPoint(20, 20));
        EXPECT_TRUE(Menus->popFolderFiles->isVisible());
        EXPECT_EQ(Item(u"miFFSelectHighlightedFile"_s)->isEnabled(), c.Highlighted);
        EXPECT_EQ(Item(u"miFFSelectHighlightedFile"_s)->text(), c.Caption);
        EXPECT_EQ(Item(u"miSelectedFiles"_s)->isEnabled(), c.SelectedFiles);
        Menus->popFolderFiles->hide();
        // The list lives for one round of the loop, and the menu must not keep a pointer to it
        // afterwards.
        Menus->SetPopupFolderFiles(nullptr);
    }
    // Without a list the menu stays as it was, and its items do nothing.
    Item(u"miSelectedFiles"_s)->setEnabled(true);
    Menus->popFolderFiles->popup(QPoint(20, 20));
    EXPECT_TRUE(Item(u"miSelectedFiles"_s)->isEnabled());
    Menus->popFolderFiles->hide();
    for (QAction* item : Menus->popFolderFiles->findChildren<QAction*>())
        item->trigger();
    // Every item was triggered, the ones in sub-menus included, and with no list none of them may
    // reach the entry manager's commands.
    EXPECT_TRUE(Commands.Calls.isEmpty());
}

TEST_F(MainMenusTest, TheItemsSelectSortDeleteRenameOpenAndShowProperties)
{
    TFolderFiles files(*Main);
    // The sizes are chosen so that the two orders differ: by name it is a, b, c, while by size b
    // and c change places, since 20 is less than 30. The files are also not given in name order.
    files.ScanFolder(MakeFolder({{u"b.txt"_s, 30}, {u"a.txt"_s, 10}, {u"c.txt"_s, 20}}));
    Menus->SetPopupFolderFiles(&files);
    const auto names = [&] {
        QStringList all;
        for (int i = 0; i < files.Count(); ++i)
            all.append(files.GetItem(i)->FName);
        return all;
    };
    files.SelectNone();
    // The index is looked up by name, because the order in the list after a scan is not assumed.
    files.SetCurrent(files.IndexOf(u"a.txt"_s));
    Trigger(u"miFFSelectHighlightedFile"_s);
    EXPECT_EQ(SelectedNames(files), QStringList{u"a.txt"_s});
    // The item is a toggle: the first trigger selected the current file, and this second one must
    // take it out again.
    Trigger(u"miFFSelectHighlightedFile"_s);
    EXPECT_TRUE(SelectedNames(files).isEmpty());
    Trigger(u"miFFSelectAll"_s);
    EXPECT_EQ(files.SelectedCount(), 3);
    Trigger(u"miFFSelectNone"_s);
    EXPECT_EQ(files.SelectedCount(), 0);
    // After "select none" just c.txt is chosen, so the inversion must leave the other two selected
    // and c.txt not. The sort checks below rely on exactly this state.
    files.SetSelectedByName(u"c.txt"_s, true);
    Trigger(u"miFFInvertSelection"_s);
    EXPECT_EQ(SelectedNames(files).size(), 2);
    EXPECT_FALSE(files.IsSelected(files.IndexOf(u"c.txt"_s)));

    // Each sort item sorts by its own key: by name and by size differ here.
    QList<QStringList> orders;
    // The selection must move with the files: c.txt is the one not selected, and it changes its
    // index between the orders. A selection kept by index would mark it after the sort by size.
    for (const QString& item : {u"miSortFFByTypeName"_s, u"miSortFFByName"_s, u"miSortFFBySize"_s}) {
        Trigger(item);
        orders.append(names());
        EXPECT_FALSE(files.IsSelected(files.IndexOf(u"c.txt"_s))) << "the selection goes with the items";
    }
    EXPECT_EQ(orders[0], orders[1]) << "one kind of item: type + name is by name";
    EXPECT_NE(orders[1], orders[2]);
    // The expected order comes from a second list sorted with key 2 directly, so the test checks
    // that the menu item uses that key without fixing the direction of the sort.
    TFolderFiles bySize(*Main);
    bySize.ScanFolder(files.Folder());
    bySize.Sort(2);
    QStringList expected;
    for (int i = 0; i < bySize.Count(); ++i)
        expected.append(bySize.GetItem(i)->FName);
    EXPECT_EQ(orders[2], expected);

    // Delete asks first; No keeps the files.
    files.SelectNone();
    files.SetSelectedByName(u"b.txt"_s, true);
    // Answers are queued before each trigger because the question is asked inside the command. The
    // same file is used for both runs, so the No run must leave it on disk and selected for the
    // Yes run.
    Ui.QueueAnswer(TMsgDlgBtn::mbNo);
    Trigger(u"miFFDelete"_s);
    EXPECT_TRUE(QFile::exists(files.Folder() + u"b.txt"_s));
    Ui.QueueAnswer(TMsgDlgBtn::mbYes);
    Trigger(u"miFFDelete"_s);
    EXPECT_FALSE(QFile::exists(files.Folder() + u"b.txt"_s));
    EXPECT_EQ(Ui.BoxTexts(), QStringList(2, StringResources::SConfirmDeleteSelectedFiles()));
    EXPECT_EQ(Ui.Messages()[0].Type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(Ui.Messages()[0].Buttons, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo);

    // Rename asks for the current file's name; a path is refused.
    files.SetCurrent(files.IndexOf(u"a.txt"_s));
    Ui.ClearMessages();
    // A name with a path in it would move the file out of its folder. The command must refuse it
    // with a box, which the OK answers, and leave a.txt where it is.
    Ui.QueueText(u"../a.txt"_s);
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    Trigger(u"miFFRenameFile"_s);
    EXPECT_TRUE(QFile::exists(files.Folder() + u"a.txt"_s));
    EXPECT_FALSE(QFile::exists(Env.Root() + u"/a.txt"_s));
    // The current file is not set again: after the refusal it must still be a.txt, so this second
    // attempt renames that one.
    Ui.QueueText(u"renamed.txt"_s);
    Trigger(u"miFFRenameFile"_s);
    EXPECT_TRUE(QFile::exists(files.Folder() + u"renamed.txt"_s));
    // Three messages in all: the input for the refused name, the box that refuses it, and the
    // input for the good name. The good rename shows no further box.
    ASSERT_EQ(Ui.Messages().size(), 3);
    EXPECT_EQ(Ui.Messages()[0].What, FakeUiServices::Shown::Input);

    // Open hands the current file to the desktop; properties show it.
    FileOpenRecorder recorder;
    Trigger(u"miFFOpenHighlighted"_s);
    // The new name is expected, so the list must have taken over the rename for its current item;
    // the old name would point to a file that is gone.
    EXPECT_EQ(recorder.Opened, QList<QUrl>{QUrl::fromLocalFile(files.Folder() + u"renamed.txt"_s)});

    QString shown;
    // The dialog is read and closed from within the command, and the text is compared afterwards.
    // If the dialog did not appear, shown would stay empty and the check would fail.
    Ui.QueueDialog<TFilePropertiesDialog>([&](TFilePropertiesDialog* dialog) {
        shown = dialog->laName->text();
        dialog->reject();
    });
    Trigger(u"miFFFileProperties"_s);
    EXPECT_EQ(shown, u"renamed.txt"_s);
}

TEST_F(MainMenusTest, CutsMovesAndCopiesAskAndRefuseAsTheListRequires)
{
    // An entry's folder with three files, and the monitored folder with two.
    TEntryData entry(*Main, false);
    // This code is what the cases look for: in "Cut 12 move", in the pick that is refused as the
    // files' own entry, and in the text the picker is shown with.
    entry.SetCode(12);
    const QString entryFolder = entry.GetFolder();
    QDir().mkpath(entryFolder);
    for (const QString& name : {u"a.txt"_s, u"b.txt"_s, u"c.txt"_s})
        WriteFile(entryFolder + name, "x");
    // This list belongs to the entry, while the one below stands alone. The menu has to tell them
    // apart: from the first a cut goes to CutFilesIntoNewEntry, from the second to
    // NewEntryFromFolderFiles.
    TFolderFiles& entryFiles = entry.FolderFiles();
    entryFiles.ScanFolder(entryFolder);
    TFolderFiles monitored(*Main);
    monitored.ScanFolder(Main->MonitoredFolder());
    WriteFile(Main->MonitoredFolder() + u"m1.txt"_s, "m");
    WriteFile(Main->MonitoredFolder() + u"m2.txt"_s, "m");
    // Scanned again because the two files were written after the first scan, and the list must
    // hold them before items can be selected by index.
    monitored.ScanFolder(Main->MonitoredFolder());

    const QString all = StringResources::SCannotCutAllEntryFiles();
    const QString fromEntry = StringResources::SConfirmTakeFilesFromEntry();
    const QString cutMonitored = StringResources::SConfirmCutFromMonitoredFolder();
    const QString moveMonitored = StringResources::SConfirmMoveFromMonitoredFolder();
    const QString same = StringResources::SFilesAlreadyInEntry();
    const auto Yes = TMsgDlgBtn::mbYes;
    const auto No = TMsgDlgBtn::mbNo;
    const auto OK = TMsgDlgBtn::mbOK;
    // One row is one command: which files are selected, the answers and picks given in order, and
    // what must come of it. An empty Calls means that the command was refused or given up before
    // it reached the entry manager.
    struct Case
    {
        const char* What;
        TFolderFiles* List;
        int Selected; // the first N items
        QString Item;
        QList<TMsgDlgBtn> Answers;
        QList<std::optional<int>> Picks;
        QStringList Boxes;
        QStringList Calls;
    };
    // Taking all three files out of an entry is refused, since it would be left without any, while
    // copying all three is allowed. The monitored folder may be emptied, but a cut or move from it
    // is still confirmed. The question comes before the picker, so a No needs no pick. Choosing
    // entry 12 is refused for files of that entry and accepted for files of the monitored folder.
    const QList<Case> cases{
        {"cut all of an entry's files: refused",
         &entryFiles,
         3,
         u"miFFCutIntoNewEntry"_s,
         {OK},
         {},
         {all},
         {}},
        {"move all of an entry's files: refused",
         &entryFiles,
         3,
         u"miFFMoveFilesToEntry"_s,
         {OK},
         {},
         {all},
         {}},
        {"cut some, No", &entryFiles, 2, u"miFFCutIntoNewEntry"_s, {No}, {}, {fromEntry}, {}},
        {"cut some", &entryFiles, 2, u"miFFCutIntoNewEntry"_s, {Yes}, {}, {fromEntry}, {u"Cut 12 move"_s}},
        {"copy into a new entry asks nothing",
         &entryFiles,
         3,
         u"miFFCopyIntoNewEntry"_s,
         {},
         {},
         {},
         {u"Cut 12 copy"_s}},
        {"move some, picker cancelled",
         &entryFiles,
         1,
         u"miFFMoveFilesToEntry"_s,
         {Yes},
         {std::nullopt},
         {fromEntry},
         {}},
        {"move some into their own entry: refused",
         &entryFiles,
         1,
         u"miFFMoveFilesToEntry"_s,
         {Yes, OK},
         {12},
         {fromEntry, same},
         {}},
        {"move some",
         &entryFiles,
         1,
         u"miFFMoveFilesToEntry"_s,
         {Yes},
         {40},
         {fromEntry},
         {u"Add 1 40 move"_s}},
        {"copy to an existing entry asks nothing",
         &entryFiles,
         3,
         u"miFFCopyFilesToEntry"_s,
         {},
         {40},
         {},
         {u"Add 3 40 copy"_s}},
        {"copy into their own entry: refused",
         &entryFiles,
         1,
         u"miFFCopyFilesToEntry"_s,
         {OK},
         {12},
         {same},
         {}},
        {"cut all of the monitored folder",
         &monitored,
         2,
         u"miFFCutIntoNewEntry"_s,
         {Yes},
         {},
         {cutMonitored},
         {u"New 2 move"_s}},
        {"move all of the monitored folder",
         &monitored,
         2,
         u"miFFMoveFilesToEntry"_s,
         {Yes},
         {12},
         {moveMonitored},
         {u"Add 2 12 move"_s}},
        {"move from the monitored folder, No",
         &monitored,
         1,
         u"miFFMoveFilesToEntry"_s,
         {No},
         {},
         {moveMonitored},
         {}},
        {"copy the monitored folder into a new entry",
         &monitored,
         1,
         u"miFFCopyIntoNewEntry"_s,
         {},
         {},
         {},
         {u"New 1 copy"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Cleared first because the lists are shared by the cases and would keep the selection of
        // the one before.
        c.List->SelectNone();
        for (int i = 0; i < c.Selected; ++i)
            c.List->SetSelected(i, true);
        c.List->SetCurrent(0);
        Menus->SetPopupFolderFiles(c.List);
        // Messages and calls are emptied for each case, so the comparisons below see what this one
        // command did and nothing earlier.
        Ui.ClearMessages();
        Commands.Calls.clear();
        for (const TMsgDlgBtn answer : c.Answers)
            Ui.QueueAnswer(answer);
        // A pick without a value plays the user cancelling the picker, after which no call may
        // follow.
        for (const std::optional<int>& pick : c.Picks)
            Ui.QueueEntry(pick);
        Trigger(c.Item);
        EXPECT_EQ(Ui.BoxTexts(), c.Boxes);
        EXPECT_EQ(Commands.Calls, c.Calls);
        for (const auto& shown : Ui.Messages()) {
            // The two refusals only inform, everything else in a box is a question, and the type
            // must match. Input of other kinds is not checked here.
            if (shown.What == FakeUiServices::Shown::Box) {
                EXPECT_EQ(shown.Type, shown.Text == all || shown.Text == same ? TMsgDlgType::mtInformation
                                                                              : TMsgDlgType::mtConfirmation);
            } else if (shown.What == FakeUiServices::Shown::PickEntry) {
                // For the entry's own list the picker is given "12", the entry to leave out. The
                // monitored folder belongs to no entry, so there the text is empty.
                EXPECT_EQ(shown.Text, c.List == &entryFiles ? u"12"_s : QString())
                    << "the picker refuses the entry the files come from";
            }
        }
        // The recorder does not touch the disk, so a file missing here could only have been moved
        // or deleted by the menu itself. That work belongs to the commands behind the interface.
        EXPECT_EQ(FolderTree(entryFolder).size(), 3) << "the menu itself moves no file";
    }
}
