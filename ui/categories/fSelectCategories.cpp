/*
 * Lets the user pick one or several categories from a tree and hands back their integer codes. The
 * tree nodes carry only codes; names, and whether a category still exists, are looked up in the
 * main module's category tree at the moment they are needed. Selection changes reach the Select
 * button through the tree's own callback and through an event filter, both ending in
 * UpdateSelectButton. The two free functions at the end create the dialog, choose its mode, run it
 * and copy the result out on acceptance, leaving the caller's variable alone otherwise.
 */
#include "fSelectCategories.h"

#include "BTreeView.h"
#include "EngineVL.h"
#include "FormKit.h"
#include "ResBtBtn.h"
#include "ResSpeedBtn3State.h"
#include "StringResources.h"
#include "uDatabaseRequests.h"
#include "uFormColours.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int SelectCategoriesHelpContext = 1000;

} // namespace

TfrmSelectCategories::TfrmSelectCategories(TdmMain& Main, QWidget* Parent)
    : TFrmStatusBar(Parent), FMain(Main)
{
    FMultiSelect = true;
    setObjectName(u"frmSelectCategories"_s);
    setWindowTitle(u"Select categories"_s);
    setProperty("HelpContext", SelectCategoriesHelpContext);
    setMinimumSize(330, 300);
    resize(380, 440);

    paShortcuts = new QFrame(this);
    paShortcuts->setObjectName(u"paShortcuts"_s);
    paShortcuts->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    // The panel has a fixed height, so showing or hiding its contents does not resize it. The two
    // arrow handlers must switch the height together with the visibility of the hint and the key
    // list.
    paShortcuts->setFixedHeight(ShortcutsClosedHeight);
    auto* shortcuts = new QGridLayout(paShortcuts);
    shortcuts->setContentsMargins(4, 2, 4, 2);
    btnBrowseDown = NewSpeedButton(paShortcuts, {.Name = u"btnBrowseDown"_s,
                                                 .Hint = u"Click to show keyboard shortcuts"_s,
                                                 .Picture = u"BMP_ARROWDN_CYAN"_s,
                                                 .OnClick = [this] { btnBrowseDownClick(); }});
    btnBrowseUp = NewSpeedButton(paShortcuts, {.Name = u"btnBrowseUp"_s,
                                               .Hint = u"Click to hide keyboard shortcuts"_s,
                                               .Picture = u"BMP_ARROWUP_CYAN"_s,
                                               .OnClick = [this] { btnBrowseUpClick(); }});
    btnBrowseUp->hide();
    laHint =
        new QLabel(u"Select categories to be included in the search from the list below. You may use the "
                   "following shortcut keys:"_s,
                   paShortcuts);
    laHint->setObjectName(u"laHint"_s);
    laHint->setWordWrap(true);
    laHint->hide();
    paKeys = new QWidget(paShortcuts);
    paKeys->setObjectName(u"paKeys"_s);
    auto* keys = new QGridLayout(paKeys);
    keys->setContentsMargins(8, 0, 0, 0);
    keys->setVerticalSpacing(0);
    // These rows are display text only: adding one here binds no key.
    const std::pair<QString, QString> keyList[] = {
        {u"<SPACE>"_s, u"(de-) select highlighted category"_s},
        {u"<Ctrl + A>"_s, u"Select ALL categories"_s},
        {u"<Ctrl + Shift + A>"_s, u"Select VISIBLE categories"_s},
        {u"<CTRL + D>"_s, u"Deselect all categories"_s},
        {u"<CTRL + I>"_s, u"Invert current selection"_s},
        {u"<CTRL + P>"_s, u"Expand all categories"_s},
        {u"<CTRL + L>"_s, u"Collapse all categories"_s},
    };
    int row = 0;
    for (const auto& [key, text] : keyList) {
        keys->addWidget(new QLabel(key, paKeys), row, 0);
        keys->addWidget(new QLabel(text, paKeys), row, 1);
        ++row;
    }
    paKeys->hide();
    shortcuts->addWidget(laHint, 0, 0);
    // Both arrows share the cell in row 0, column 1, so just one of them may be visible at a time.
    // That is why the up arrow starts hidden and each handler hides one before showing the other.
    shortcuts->addWidget(btnBrowseDown, 0, 1, Qt::AlignRight | Qt::AlignTop);
    shortcuts->addWidget(btnBrowseUp, 0, 1, Qt::AlignRight | Qt::AlignTop);
    shortcuts->addWidget(paKeys, 1, 0, 1, 2);
    shortcuts->setColumnStretch(0, 1);

    tv = new TBTreeView(this);
    tv->setObjectName(u"tv"_s);
    tv->setStatusTip(u"Click on a category to select / deselect it"_s);
    tv->SetMultiSelect(true);
    tv->SetExtendedSelection(true);
    tv->SetShowLines(true);
    tv->SetLevelIndentation(20);
    tv->SetDefaultRowHeight(16);
    // The colour is read from the main module on every call, so the tree needs no copy of it to be
    // refreshed when the scheme changes.
    tv->OnGetFont = [this](TBTreeView*, TBTreeViewNode*, TFont& Font) {
        Font.Color = FMain.Colours().FColourListFont;
    };
    // The name is fetched by code each time, so a renamed category shows its new name when the
    // tree next asks. With no category tree, or a code that is no longer in it, the caption is
    // empty.
    tv->OnGetNodeCaption = [this](TBTreeView*, TBTreeViewNode* Node, QString& Text) {
        const TCategories* tree = FMain.Categories();
        const TCategory* category = tree ? tree->FindByCode(Node->Data.toInt()) : nullptr;
        Text = category ? category->Name() : QString();
    };
    tv->OnSelectCell = [this](TObedientScrollingGrid*, int, int, bool&) { UpdateSelectButton(); };
    // Qt delivers mouse events of a scroll area to its viewport and key events to the widget
    // itself, so eventFilter has to watch both objects.
    tv->viewport()->installEventFilter(this);
    tv->installEventFilter(this);

    btnSelect = DialogButton(u"Select"_s, u"btnSelect"_s, this,
                             u"Selects the currently selected categories and closes this form"_s);
    btnSelect->SetResourceId(u"BMP_OK"_s);
    // Disabled until FormShow, SetSelectedCodes or SetMultiSelect calls UpdateSelectButton, which
    // decides by mode and selection.
    btnSelect->setEnabled(false);
    btnCancel = DialogButton(u"Cancel"_s, u"btnCancel"_s, this);
    // Select goes through btnSelectClick rather than straight to accept, because single mode can
    // still refuse to close.
    connect(btnSelect, &QPushButton::clicked, this, &TfrmSelectCategories::btnSelectClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->addWidget(paShortcuts);
    layout->addWidget(tv, 1);
    layout->addLayout(ButtonRow({btnSelect, btnCancel}));
    AddAboveHintBar(body, 1);
    // Runs once the child widgets exist, and the tree is filled after it. The nodes must be in
    // place before SetSelectedCodes is called on the new dialog, since it looks them up by code.
    FormCreate();
    FillTree();
}

TfrmSelectCategories::~TfrmSelectCategories()
{
    // Called in this destructor because virtual calls made later, from a base destructor, no
    // longer reach this class, and its child widgets still exist here.
    DestroyForm();
}

void TfrmSelectCategories::FormShow()
{
    TFrmStatusBar::FormShow();
    UpdateSelectButton();
    ApplyColourScheme();
}

void TfrmSelectCategories::ApplyColourScheme()
{
    const TColourScheme& colours = FMain.Colours();
    ApplyFormColours(*this, colours);
    ApplyTreeColours(*tv, colours);
    ApplyColourSchemeToForm(this);
}

void TfrmSelectCategories::FillTree()
{
    // The update object lives to the end of the function, so it spans clearing, filling and
    // expanding together.
    TTreeViewUpdate update(tv);
    tv->Clear();
    // Without a category tree the view simply stays empty after Clear.
    if (const TCategories* tree = FMain.Categories())
        FillCategoryTree(tv->Nodes(), *tree);
    // Expansion comes after filling because it needs the nodes to be there.
    tv->ExpandAll();
}

void TfrmSelectCategories::SetMultiSelect(bool Value)
{
    // The flag is set first since UpdateSelectButton below reads it. The constructor has already
    // built the several-selection look, so on a new dialog a true value needs nothing more.
    FMultiSelect = Value;
    if (Value)
        return;
    tv->SetMultiSelect(false);
    UpdateSelectButton();
    setWindowTitle(StringResources::SSelectCategoryCaption());
    // The key list describes selecting several categories, so single mode takes away the arrow
    // that opens it. btnBrowseUpClick respects this by asking FMultiSelect before showing the
    // arrow again.
    btnBrowseDown->hide();
}

void TfrmSelectCategories::SetSelectedCodes(const QList<int>& Codes)
{
    const TCategories* tree = FMain.Categories();
    // Each code is checked against the category tree before its node is looked up. Codes are added
    // to whatever is selected already; nothing is cleared first. With codes 4 and 99, where only 4
    // exists, just the node of 4 is added.
    for (const int code : Codes)
        if (tree && tree->FindByCode(code))
            tv->AddToSelection(tv->FindNodeByData(code));
    // The selection was changed by code rather than by mouse or keyboard, so the button is brought
    // up to date explicitly.
    UpdateSelectButton();
}

void TfrmSelectCategories::GetSelectedCodes(QList<int>& Codes) const
{
    // The caller's list is replaced, not appended to.
    Codes = SelectedCodes();
}

QList<int> TfrmSelectCategories::SelectedCodes() const
{
    // Codes resolved now: a node whose category went in the meantime gives nothing.
    const TCategories* tree = FMain.Categories();
    QList<int> codes;
    // With nodes 5, 9 and 12 selected and category 9 gone from the tree, the result is 5 and 12.
    // The list can therefore be shorter than the tree's SelectedCount.
    for (int i = 0; i < tv->SelectedCount(); ++i) {
        const int code = tv->GetSelectedNode(i)->Data.toInt();
        if (tree && tree->FindByCode(code))
            codes.append(code);
    }
    return codes;
}

int TfrmSelectCategories::GetSelectedCode() const
{
    const QList<int> codes = SelectedCodes();
    // Zero stands for no selection, and btnSelectClick and SelectCategory both rely on that. A
    // category with code 0 could thus not be picked in single mode.
    return codes.isEmpty() ? 0 : codes.first();
}

void TfrmSelectCategories::UpdateSelectButton()
{
    // Several-selection mode accepts an empty choice, so the button is enabled whatever the count;
    // single mode needs at least one selected node.
    btnSelect->setEnabled(FMultiSelect || tv->SelectedCount() > 0);
}

void TfrmSelectCategories::btnSelectClick()
{
    // The button's state counts nodes, while this test resolves the code again. If the selected
    // category has disappeared meanwhile, the button may be enabled but the code is 0, and the
    // dialog stays open.
    if (!FMultiSelect && GetSelectedCode() == 0)
        return;
    accept();
}

void TfrmSelectCategories::btnBrowseDownClick()
{
    // The panel grows from 25 to 169 pixels to make room for the hint and the key rows;
    // btnBrowseUpClick undoes each of these steps.
    paShortcuts->setFixedHeight(ShortcutsOpenHeight);
    btnBrowseDown->hide();
    btnBrowseUp->show();
    laHint->show();
    paKeys->show();
}

void TfrmSelectCategories::btnBrowseUpClick()
{
    paShortcuts->setFixedHeight(ShortcutsClosedHeight);
    btnBrowseUp->hide();
    btnBrowseDown->setVisible(FMultiSelect);
    laHint->hide();
    paKeys->hide();
}

bool TfrmSelectCategories::eventFilter(QObject* Watched, QEvent* Event)
{
    // The base class sees the event first and its answer is returned unchanged: this override only
    // observes and consumes nothing itself. The test of tv below covers events that arrive before
    // the constructor has created the tree.
    const bool handled = TFrmStatusBar::eventFilter(Watched, Event);
    // The selection changes with presses of the mouse and of keys: Select follows once they are done.
    if (tv && (Watched == tv || Watched == tv->viewport()) &&
        (Event->type() == QEvent::MouseButtonRelease || Event->type() == QEvent::KeyRelease))
        UpdateSelectButton();
    return handled;
}

bool SelectCategories(TdmMain& Main, QWidget* Owner, QList<int>& Codes)
{
    auto* dialog = new TfrmSelectCategories(Main, Owner);
    dialog->SetSelectedCodes(Codes);
    QList<int> picked;
    // The codes are read while the dialog is being accepted, because ExecAndFree deletes it before
    // returning. The captured local stays valid, as the call does not return until the dialog is
    // done.
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [dialog, &picked] { picked = dialog->SelectedCodes(); });
    if (ExecAndFree(dialog) != QDialog::Accepted)
        return false;
    Codes = picked;
    return true;
}

bool SelectCategory(TdmMain& Main, QWidget* Owner, int& Code)
{
    auto* dialog = new TfrmSelectCategories(Main, Owner);
    // The mode is set before the dialog is run, so it opens with the single caption and button
    // state. The incoming value of Code is not used as a preselection.
    dialog->SetMultiSelect(false);
    int picked = 0;
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [dialog, &picked] { picked = dialog->GetSelectedCode(); });
    // A code of 0 counts as nothing picked even after acceptance, so Code is never overwritten
    // with the "none" value.
    if (ExecAndFree(dialog) != QDialog::Accepted || picked == 0)
        return false;
    Code = picked;
    return true;
}
