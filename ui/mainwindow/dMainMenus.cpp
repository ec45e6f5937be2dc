/*
 * Builds the two shared popups in the constructor and carries out what is picked in them. The
 * category menu is thrown away and filled again from FMain on its aboutToShow signal, while the
 * folder-file menu is built once and just has its colours, texts and enabled states adjusted
 * before it shows. The folder-file handlers work on FPopupFolderFiles, which must be set before
 * the menu pops up. Commands that take files elsewhere run through a chain of checks, question and
 * entry picker, and end in a call on FFileCommands.
 */
#include "dMainMenus.h"

#include "ActionTable.h"
#include "EngineVL.h"
#include "FileProperties.h"
#include "IUiServices.h"
#include "MessageDlg.h"
#include "StringResources.h"
#include "dMainVL.h"

#include <QAction>
#include <QFont>
#include <QKeySequence>
#include <QPainter>

using namespace Qt::StringLiterals;

TdmMainMenus* dmMainMenus = nullptr;

namespace {
// The kind of a category menu's item.
const char* const CategoryKindProperty = "lorvaneCategoryMenuItemKind";

// A name as an item's caption: "&" is no accelerator there.
QString Caption(const QString& Name)
{
    // Works on a copy because replace() changes the string in place: "R&D" becomes "R&&D", which
    // Qt paints as "R&D".
    QString caption = Name;
    return caption.replace(u'&', u"&&"_s);
}

bool AskYesNo(const QString& Text)
{
    // Any result other than mbYes counts as a no, so the callers go on after an explicit yes
    // alone.
    return MessageDlg(Text, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) ==
           TMsgDlgBtn::mbYes;
}
} // namespace

int CategoryCodeOf(const QAction* Item)
{
    // An item without data, such as the separator, gives an invalid variant, and toInt() turns
    // that into 0 as well.
    return Item ? Item->data().toInt() : 0;
}

TCategoryMenuItemKind CategoryMenuItemKindOf(const QAction* Item)
{
    // A missing property reads as 0, which is Category, the first enumerator. An item made without
    // a kind is therefore painted as an ordinary category.
    return Item ? TCategoryMenuItemKind(Item->property(CategoryKindProperty).toInt())
                : TCategoryMenuItemKind::Category;
}

TdmMainMenus::TdmMainMenus(TdmMain& Main, QObject* Parent)
    : QObject(Parent), popCategories(std::make_unique<TCoolPopupMenu>()),
      popFolderFiles(std::make_unique<TCoolPopupMenu>()), FMain(Main)
{
    popCategories->setObjectName(u"popCategories"_s);
    popFolderFiles->setObjectName(u"popFolderFiles"_s);
    popCategories->OnDrawMenuItem = [this](QAction* Item, QPainter& Canvas, const QRect& Rect,
                                           TOwnerDrawState State) {
        DrawCategoryMenuItem(Item, Canvas, Rect, State);
    };
    // The rebuild hangs on aboutToShow, so a change of the tree or of the most-used list is seen
    // the next time the menu opens, with no other notice needed.
    connect(popCategories.get(), &QMenu::aboutToShow, this, &TdmMainMenus::BuildCategoriesMenu);
    BuildFolderFilesMenu();
}

TdmMainMenus::~TdmMainMenus() = default;

// ---- the category menu -------------------------------------------------------------------------------

QAction* TdmMainMenus::AddCategoryItem(QMenu* Menu, const QString& Caption, int Code,
                                       TCategoryMenuItemKind Kind)
{
    // The item carries all that later steps need: the code in its data for the click handlers and
    // the kind in a property for the painter. Both are set before the item can be clicked or
    // drawn.
    QAction* item = Menu->addAction(Caption);
    item->setData(Code);
    item->setProperty(CategoryKindProperty, int(Kind));
    if (Kind == TCategoryMenuItemKind::General) {
        // Measured in the font it is painted in.
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
    }
    // The captured pointer cannot dangle: the item is also the sender, so the connection ends when
    // a rebuild deletes the item.
    connect(item, &QAction::triggered, this, [this, item] { CategoryMenuItemClick(item); });
    return item;
}

void TdmMainMenus::BuildCategoriesMenu()
{
    // clear() deletes the actions the menu owns, but the action of a sub-menu belongs to that
    // sub-menu. The sub-menus would survive and pile up with each showing, hence the separate
    // delete that follows.
    popCategories->clear();
    // Every sub-menu is a child of the menu itself (see AddCategoryMenuItems).
    qDeleteAll(popCategories->findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    popCategories->OnDrawMenuItem = [this](QAction* Item, QPainter& Canvas, const QRect& Rect,
                                           TOwnerDrawState State) {
        DrawCategoryMenuItem(Item, Canvas, Rect, State);
    };
    const TMostUsedCategories* mostUsed = FMain.MostUsedCategories();
    // Without a most-used category the separator is left out too, so the tree starts at the top of
    // the menu.
    if (FMain.FShowMostUsedCategoriesFirst && mostUsed && mostUsed->Count() > 0) {
        for (int i = 0; i < mostUsed->Count(); ++i)
            if (const TCategory* category = mostUsed->GetItem(i))
                AddCategoryItem(popCategories.get(), Caption(category->GetPathText()), category->Code(),
                                TCategoryMenuItemKind::MostUsed);
        popCategories->addSeparator();
    }
    if (const TCategories* tree = FMain.Categories())
        AddCategoryMenuItems(*tree, popCategories.get());
    // Comes after the last item is added, in the same order as in BuildFolderFilesMenu.
    popCategories->HookItems();
}

// Fills one level and calls itself for each category that has children. Given "Music" with "Jazz"
// and "Rock", the call for its children finds Music as Parent() and adds "[ Music ]", then the two
// leaves. At the root Parent() is null and no bracketed item is made.
void TdmMainMenus::AddCategoryMenuItems(const TCategories& Categories, QMenu* Menu)
{
    if (const TCategory* parent = Categories.Parent())
        AddCategoryItem(Menu, u"[ "_s + Caption(parent->Name()) + u" ]"_s, parent->Code(),
                        TCategoryMenuItemKind::General);
    for (int i = 0; i < Categories.Count(); ++i) {
        const TCategory* category = Categories.GetItem(i);
        if (category->Children().Count() == 0) {
            AddCategoryItem(Menu, Caption(category->Name()), category->Code(),
                            TCategoryMenuItemKind::Category);
            continue;
        }
        // A parent is chosen through the first item of its own sub-menu.
        auto* sub = new QMenu(Caption(category->Name()), popCategories.get());
        // The item that opens the sub-menu gets its code and kind here rather than through
        // AddCategoryItem, because it must not be connected to CategoryMenuItemClick. However deep
        // the level, the sub-menu's parent is popCategories, which lets the rebuild find them all
        // as direct children.
        QAction* item = Menu->addMenu(sub);
        item->setData(category->Code());
        item->setProperty(CategoryKindProperty, int(TCategoryMenuItemKind::Category));
        AddCategoryMenuItems(category->Children(), sub);
    }
}

// Does the counting alone; acting on the choice is left to the window that popped the menu up.
// Without a most-used list the click is not counted.
void TdmMainMenus::CategoryMenuItemClick(QAction* Item)
{
    if (TMostUsedCategories* mostUsed = FMain.MostUsedCategories())
        mostUsed->UseCategory(CategoryCodeOf(Item));
}

void TdmMainMenus::DrawCategoryMenuItem(QAction* Item, QPainter& Canvas, const QRect& Rect,
                                        TOwnerDrawState State)
{
    const TColourScheme& colours = FMain.Colours();
    const TCategoryMenuItemKind kind = CategoryMenuItemKindOf(Item);
    // The weight is set explicitly for every kind, so the result does not depend on the font the
    // painter arrives with. The colours go through the popup's pen and brush, which are read back
    // for the drawing call below.
    QFont font = Canvas.font();
    if (kind == TCategoryMenuItemKind::MostUsed) {
        popCategories->SetPenColor(colours.FColourMRUMenuPen);
        popCategories->SetBrushColor(colours.FColourMRUMenuBrush);
        font.setBold(false);
    } else {
        popCategories->SetPenColor(colours.FColourMenuPen);
        popCategories->SetBrushColor(colours.FColourMenuBrush);
        font.setBold(kind == TCategoryMenuItemKind::General);
    }
    Canvas.setFont(font);
    DrawCoolMenuItem(Item, Canvas, Rect, State, popCategories->PenColor(), popCategories->BrushColor(),
                     clBlack);
}

// ---- the folder-file menu ----------------------------------------------------------------------------

void TdmMainMenus::BuildFolderFilesMenu()
{
    using M = TdmMainMenus;
    // Row order is menu order, and the rows between SubMenu and EndSubMenu belong to that
    // sub-menu. popFolderFilesPopup looks up "miFFSelectHighlightedFile" and "miSelectedFiles" as
    // actions by these names and uses the results directly, so a rename has to be made in both
    // places.
    AddMenuRows(
        popFolderFiles.get(),
        {
            {u"miFFOpenHighlighted"_s, u"Open this file"_s,
             u"Open highlighted file with its associated application"_s, NoKeys,
             Run(this, &M::miFFOpenHighlightedClick)},
            MenuSeparator(u"N1"_s),
            SubMenu(u"Select2"_s, u"Select..."_s),
            {u"miFFSelectHighlightedFile"_s, u"Select highlighted file"_s,
             u"Select currently highlighted file"_s, NoKeys, Run(this, &M::miFFSelectHighlightedFileClick)},
            {u"miFFSelectAll"_s, u"All"_s, u"Select all files"_s, QKeySequence(u"Ctrl+A"_s),
             Run(this, &M::miFFSelectAllClick)},
            {u"miFFSelectNone"_s, u"None"_s, u"Deselect all files"_s, QKeySequence(u"Ctrl+D"_s),
             Run(this, &M::miFFSelectNoneClick)},
            {u"miFFInvertSelection"_s, u"Invert selection"_s, u"Invert selection"_s,
             QKeySequence(u"Ctrl+I"_s), Run(this, &M::miFFInvertSelectionClick)},
            EndSubMenu(),
            SubMenu(u"Sort1"_s, u"Sort"_s),
            {u"miSortFFByTypeName"_s, u"By type + name"_s, u"Sorts file list by type + filename"_s, NoKeys,
             Run(this, &M::miSortFFByTypeNameClick)},
            {u"miSortFFByName"_s, u"By name"_s, u"Sorts file list by filename"_s, NoKeys,
             Run(this, &M::miSortFFByNameClick)},
            {u"miSortFFBySize"_s, u"By size"_s, u"Sorts file list by filesize"_s, NoKeys,
             Run(this, &M::miSortFFBySizeClick)},
            EndSubMenu(),
            MenuSeparator(u"N3"_s),
            SubMenu(u"miSelectedFiles"_s, u"Selected files"_s),
            {u"miFFCutIntoNewEntry"_s, u"Cut files and create a NEW entry"_s,
             u"Creates a new entry from the selected files (REMOVES them from current entry)"_s, NoKeys,
             Run(this, &M::miFFCutIntoNewEntryClick)},
            {u"miFFCopyIntoNewEntry"_s, u"Copy files and create a NEW entry"_s,
             u"Creates a new entry from the selected files (does NOT remove them from current entry)"_s,
             NoKeys, Run(this, &M::miFFCopyIntoNewEntryClick)},
            MenuSeparator(u"miSelectedFilesSeparator1"_s),
            {u"miFFMoveFilesToEntry"_s, u"Move to another existing entry"_s,
             u"Removes these files from current entry and adds them to another existing entry"_s, NoKeys,
             Run(this, &M::miFFMoveFilesToEntryClick)},
            {u"miFFCopyFilesToEntry"_s, u"Copy to another existing entry"_s,
             u"Adds selected files them to another existing entry"_s, NoKeys,
             Run(this, &M::miFFCopyFilesToEntryClick)},
            MenuSeparator(u"miFFSeparator"_s),
            {u"miFFDelete"_s, u"Delete"_s, u"Delete all selected files from disk"_s, NoKeys,
             Run(this, &M::miFFDeleteClick)},
            EndSubMenu(),
            MenuSeparator(u"N4"_s),
            {u"miFFRenameFile"_s, u"Rename this file"_s, QString(), NoKeys,
             Run(this, &M::miFFRenameFileClick)},
            MenuSeparator(u"N2"_s),
            {u"miFFFileProperties"_s, u"Properties of this file"_s, QString(), NoKeys,
             Run(this, &M::miFFFilePropertiesClick)},
        },
        {.NameSubMenuItems = true, .Receiver = this});
    connect(popFolderFiles.get(), &QMenu::aboutToShow, this, &TdmMainMenus::popFolderFilesPopup);
    popFolderFiles->HookItems();
}

void TdmMainMenus::PopupFolderFilesMenu(TFolderFiles& Files, QPoint GlobalPos)
{
    // Set before popup(), which emits aboutToShow: popFolderFilesPopup reads the list at that
    // moment. The list is not owned and the pointer stays after the menu closes, so whoever
    // destroys the list has to clear it with SetPopupFolderFiles.
    FPopupFolderFiles = &Files;
    popFolderFiles->popup(GlobalPos);
}

void TdmMainMenus::popFolderFilesPopup()
{
    // The colours come first so that they follow a changed scheme even when there is no list to
    // adjust the items to.
    SetCoolMenuColors(QList<TCoolMenuLook*>{popFolderFiles.get()}, FMain.Colours().FColourMenuPen,
                      FMain.Colours().FColourMenuBrush);
    if (!FPopupFolderFiles)
        return;
    const TFolderFiles& files = *FPopupFolderFiles;
    const bool current = files.GetCurrentItem() != nullptr;
    auto* highlighted = popFolderFiles->findChild<QAction*>(u"miFFSelectHighlightedFile"_s);
    highlighted->setEnabled(current);
    // Without a current item the text keeps its last wording, on an item that is then disabled.
    if (current)
        highlighted->setText(files.IsSelected(files.ItemIndex()) ? u"Unselect highlighted entry"_s
                                                                 : u"Select highlighted entry"_s);
    // Disabling the parent item closes the whole sub-menu, so the cut, copy, move and delete
    // commands cannot be picked with nothing selected. Their handlers do not test the selection
    // count for emptiness themselves.
    popFolderFiles->findChild<QAction*>(u"miSelectedFiles"_s)
        ->setEnabled(current && files.SelectedCount() > 0);
}

void TdmMainMenus::miFFOpenHighlightedClick()
{
    if (FPopupFolderFiles)
        FPopupFolderFiles->Open(FPopupFolderFiles->ItemIndex());
}

void TdmMainMenus::miFFSelectHighlightedFileClick()
{
    if (!FPopupFolderFiles)
        return;
    // A toggle: the state is read again at the click and matches the wording popFolderFilesPopup
    // gave the item.
    if (FPopupFolderFiles->IsSelected(FPopupFolderFiles->ItemIndex()))
        FPopupFolderFiles->DeselectCurrent();
    else
        FPopupFolderFiles->SelectCurrent();
}

void TdmMainMenus::miFFSelectAllClick()
{
    if (FPopupFolderFiles)
        FPopupFolderFiles->SelectAll();
}

void TdmMainMenus::miFFSelectNoneClick()
{
    if (FPopupFolderFiles)
        FPopupFolderFiles->SelectNone();
}

void TdmMainMenus::miFFInvertSelectionClick()
{
    if (FPopupFolderFiles)
        FPopupFolderFiles->InvertSelection();
}

void TdmMainMenus::SortList(quint8 Mode)
{
    if (FPopupFolderFiles)
        FPopupFolderFiles->Sort(Mode);
}

void TdmMainMenus::miSortFFByTypeNameClick()
{
    SortList(0);
}

void TdmMainMenus::miSortFFByNameClick()
{
    SortList(1);
}

void TdmMainMenus::miSortFFBySizeClick()
{
    SortList(2);
}

void TdmMainMenus::miFFDeleteClick()
{
    // The list is tested first, so no question appears when there is nothing to delete from.
    if (FPopupFolderFiles && AskYesNo(StringResources::SConfirmDeleteSelectedFiles()))
        FPopupFolderFiles->DeleteSelectedFiles();
}

void TdmMainMenus::miFFRenameFileClick()
{
    // This item stays enabled without a current file, so the test is made here; the properties
    // command below does the same.
    if (FPopupFolderFiles && FPopupFolderFiles->GetCurrentItem())
        FPopupFolderFiles->PromptRenameCurrentFile();
}

void TdmMainMenus::miFFFilePropertiesClick()
{
    if (!FPopupFolderFiles)
        return;
    // Folder and name are joined as they are, which relies on Folder() ending with a separator.
    if (const TEntryItem* item = FPopupFolderFiles->GetCurrentItem())
        ShowFileProperties(FPopupFolderFiles->Folder() + item->FName);
}

// The callers have checked that FPopupFolderFiles is set. A list that belongs to an entry goes by
// way of that entry; a list without one, such as a plain folder, is handed over itself. Copy is
// passed on in both cases, so CutFilesIntoNewEntry also serves the copy command.
void TdmMainMenus::FilesIntoNewEntry(bool Copy)
{
    if (!FFileCommands)
        return;
    if (TEntryData* entry = FPopupFolderFiles->Entry())
        FFileCommands->CutFilesIntoNewEntry(*entry, Copy);
    else
        FFileCommands->NewEntryFromFolderFiles(*FPopupFolderFiles, Copy);
}

bool TdmMainMenus::ConfirmTakingFilesOut(bool Move)
{
    const TFolderFiles& files = *FPopupFolderFiles;
    // An exact text comparison: the two paths must be spelled alike, down to a closing separator,
    // to count as the same folder.
    const bool monitored = files.Folder() == FMain.MonitoredFolder();
    // An entry must keep at least one file: with 3 of 3 selected the command is refused, with 2 of
    // 3 the question follows. The monitored folder may be emptied. Count() > 0 keeps an empty
    // list, where 0 equals 0, from being reported as "all files".
    if (!monitored && files.Count() > 0 && files.SelectedCount() == files.Count()) {
        ShowMessage(StringResources::SCannotCutAllEntryFiles());
        return false;
    }
    if (!monitored)
        return AskYesNo(StringResources::SConfirmTakeFilesFromEntry());
    // Move changes the wording here and nothing else; for an entry's files a cut and a move ask
    // the same question.
    return AskYesNo(Move ? StringResources::SConfirmMoveFromMonitoredFolder()
                         : StringResources::SConfirmCutFromMonitoredFolder());
}

bool TdmMainMenus::PickTargetEntry(int& Code)
{
    // The choice goes into a local first, so the caller's Code stays untouched when the picker is
    // cancelled or the entry is refused.
    int picked = 0;
    // Into the entry they come from, each file would be renamed with a code prefix and the entry stored
    // again: nothing the user can want. The picker refuses it.
    const TEntryData* source = FPopupFolderFiles->Entry();
    if (!UiServices().SelectEntry(picked, source ? source->Code() : 0))
        return false;
    // The source's code was already given to the picker; the test here holds the rule whatever the
    // picker answers.
    if (source && source->Code() == picked) {
        ShowMessage(StringResources::SFilesAlreadyInEntry());
        return false;
    }
    Code = picked;
    return true;
}

void TdmMainMenus::miFFCopyIntoNewEntryClick()
{
    // No question is asked, as the files stay where they are.
    if (FPopupFolderFiles)
        FilesIntoNewEntry(true);
}

void TdmMainMenus::miFFCutIntoNewEntryClick()
{
    if (FPopupFolderFiles && ConfirmTakingFilesOut(false))
        FilesIntoNewEntry(false);
}

void TdmMainMenus::miFFMoveFilesToEntryClick()
{
    int code = 0;
    // The order matters to the user: the refusal and the question come before the picker, so
    // nobody chooses a target for a move that is then turned down.
    if (!FPopupFolderFiles || !ConfirmTakingFilesOut(true) || !PickTargetEntry(code))
        return;
    if (FFileCommands)
        FFileCommands->AddFolderFilesToEntry(*FPopupFolderFiles, code, false);
}

void TdmMainMenus::miFFCopyFilesToEntryClick()
{
    int code = 0;
    if (!FPopupFolderFiles || !PickTargetEntry(code))
        return;
    // The last argument tells copy (true) from move (false); miFFMoveFilesToEntryClick makes the
    // same call with false.
    if (FFileCommands)
        FFileCommands->AddFolderFilesToEntry(*FPopupFolderFiles, code, true);
}
