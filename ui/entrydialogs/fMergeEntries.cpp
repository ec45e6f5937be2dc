/*
 * Lets the user settle the title, keywords, category, source and comments of the entry that a
 * merge produces. SetEntries stores the source entries and fills the lists; when the dialog shows,
 * and at each pick in coOneEntry, SelectOneEntry copies one entry into the separate controls, so
 * the getters need not know which mode is on. The category differs from the other fields: the code
 * in SelectedCategory decides, and coCategory displays it. Accepting passes through done, where
 * FormCloseQuery holds the dialog open until a title and a category are present.
 */
#include "fMergeEntries.h"

#include "BGroupBox.h"
#include "EngineVL.h"
#include "FormKit.h"
#include "MessageDlg.h"
#include "ResBtBtn.h"
#include "ResSpeedBtn3State.h"
#include "StringResources.h"
#include "dMainMenus.h"
#include "dMainVL.h"

#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int HelpContext = 46;

QLabel* Explanation(const QString& Text, QWidget* Parent)
{
    auto* label = new QLabel(Text, Parent);
    label->setWordWrap(true);
    return label;
}

QComboBox* Combo(QWidget* Parent, const QString& Name, bool Editable)
{
    auto* combo = new QComboBox(Parent);
    combo->setObjectName(Name);
    combo->setEditable(Editable);
    // NoInsert keeps Enter from adding the typed text as an item, so the list goes on offering
    // just the values it was filled with.
    if (Editable)
        combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

// Adds the values of Entries that are not blank.
void FillWithValues(QComboBox* Combo, const QList<TMergeEntryValues>& Entries,
                    QString TMergeEntryValues::*Field)
{
    // Field is a pointer to member, so the same loop serves keywords and source. Blank values are
    // skipped but duplicates stay: "a", " ", "a" gives two items. An item's position here
    // therefore need not be the entry's index, unlike in coOneEntry.
    for (const TMergeEntryValues& entry : Entries)
        if (!(entry.*Field).trimmed().isEmpty())
            Combo->addItem(entry.*Field);
    Combo->setCurrentIndex(Combo->count() > 0 ? 0 : -1);
}
} // namespace

TfrmMergeEntries::TfrmMergeEntries(TdmMain& Main, TdmMainMenus& Menus, QWidget* Parent)
    : TFrmStatusBar(Parent), FMain(Main), FMenus(Menus)
{
    setObjectName(u"frmMergeEntries"_s);
    setWindowTitle(u"Merge entries"_s);
    setProperty("HelpContext", HelpContext);
    resize(520, 500);

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);

    gbMergeOptions = new TBGroupBox(u" Options for merging entries "_s, body);
    gbMergeOptions->setObjectName(u"gbMergeOptions"_s);
    auto* options = new QVBoxLayout(gbMergeOptions);
    options->addWidget(Explanation(
        u"The entries you are about to merge have different titles, keywords, etc. Select which of them you "
        "want to keep as the title / keywords / etc for the entry which will be created after the merging."_s,
        gbMergeOptions));
    options->addWidget(
        Explanation(u"Select whether you wish to use all fields (title, keywords, category, "
                    "comments, etc) from ONE of the entries or choose separately for each field."_s,
                    gbMergeOptions));
    rbOneEntry = new QRadioButton(u"Use ALL fields from ONE entry"_s, gbMergeOptions);
    rbOneEntry->setObjectName(u"rbOneEntry"_s);
    // Checked before the toggled signals are connected, so ToggleOneOrSeparate does not run for
    // it; gbSeparate is hidden by hand further down to match this starting mode.
    rbOneEntry->setChecked(true);
    chSeparate = new QRadioButton(u"Choose separate values for each field  "_s, gbMergeOptions);
    chSeparate->setObjectName(u"chSeparate"_s);
    options->addWidget(rbOneEntry);
    options->addWidget(chSeparate);
    layout->addWidget(gbMergeOptions);

    gbOneEntry = new TBGroupBox(u" Use ALL fields from ONE entry  "_s, body);
    gbOneEntry->setObjectName(u"gbOneEntry"_s);
    auto* one = new QVBoxLayout(gbOneEntry);
    one->addWidget(
        Explanation(u"Select ONE entry from which you want to derive title, keywords, category, etc. "
                    "for the merged entry:"_s,
                    gbOneEntry));
    // Not editable, because SelectOneEntry uses the position of the chosen item, not its text, to
    // find the entry.
    coOneEntry = Combo(gbOneEntry, u"coOneEntry"_s, false);
    one->addWidget(coOneEntry);
    one->addStretch(1);
    layout->addWidget(gbOneEntry, 1);

    gbSeparate = new TBGroupBox(u" Choose separate values for each field  "_s, body);
    gbSeparate->setObjectName(u"gbSeparate"_s);
    auto* separate = new QGridLayout(gbSeparate);
    separate->addWidget(
        Explanation(u"For each of the fields, you may select from the drop-down combo boxes the "
                    "value from the existing entries. You may enter a new value if you wish."_s,
                    gbSeparate),
        0, 0, 1, 3);
    coTitle = Combo(gbSeparate, u"coTitle"_s, true);
    coKeywords = Combo(gbSeparate, u"coKeywords"_s, true);
    coCategory = Combo(gbSeparate, u"coCategory"_s, false);
    coCategory->setStatusTip(
        u"Select the category for the merged entry (or click the round button to pick a  new one)"_s);
    btnSelectCategory = NewSpeedButton(gbSeparate, {.Name = u"btnSelectCategory"_s,
                                                    .Picture = u"BMP_ARROWDN_CYAN"_s,
                                                    .OnClick = [this] { btnSelectCategoryClick(); }});
    coSource = Combo(gbSeparate, u"coSource"_s, true);
    meComments = new QPlainTextEdit(gbSeparate);
    meComments->setObjectName(u"meComments"_s);
    // Row 0 holds the explanation, so the fields take rows 1 to 5. Each spans columns 1 and 2
    // except coCategory, which leaves column 2 of its row free for the button.
    int row = 1;
    for (const auto& [caption, field] : {std::pair<QString, QWidget*>{u"Title:"_s, coTitle},
                                         {u"Keywords:"_s, coKeywords},
                                         {u"Category:"_s, coCategory},
                                         {u"Source:"_s, coSource},
                                         {u"Comments:"_s, meComments}}) {
        auto* label = new QLabel(caption, gbSeparate);
        label->setBuddy(field);
        separate->addWidget(label, row, 0, Qt::AlignTop);
        separate->addWidget(field, row, 1, 1, field == coCategory ? 1 : 2);
        ++row;
    }
    // Row 3 is the category's place in the list above (title 1, keywords 2, category 3), so a
    // change of that order must change this number too. After the loop row is 6, so the stretch
    // below goes to row 5, the comments.
    separate->addWidget(btnSelectCategory, 3, 2);
    separate->setRowStretch(row - 1, 1);
    separate->setColumnStretch(1, 1);
    gbSeparate->hide();
    layout->addWidget(gbSeparate, 1);

    btnSave = NewResButton(
        body, {.Name = u"btnSave"_s,
               .Caption = u"Merge!"_s,
               .Hint = u"Selects current options, closes this form and proceeds to merge entries"_s,
               .OnClick = [this] { accept(); }});
    btnCancel = NewResButton(body, {.Name = u"btnCancel"_s,
                                    .Caption = u"Cancel"_s,
                                    .Hint = u"Aborts the merge"_s,
                                    .OnClick = [this] { reject(); }});
    layout->addLayout(NewButtonRow({btnSave, btnCancel}));
    AddAboveHintBar(body, 1);

    // Changing the mode toggles both buttons, so the handler runs twice. It derives everything
    // from the state of rbOneEntry, so the repeated call gives the same result.
    connect(rbOneEntry, &QRadioButton::toggled, this, &TfrmMergeEntries::ToggleOneOrSeparate);
    connect(chSeparate, &QRadioButton::toggled, this, &TfrmMergeEntries::ToggleOneOrSeparate);
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // SetEntries and ShowCategory can move the selection without setting off these handlers.
    connect(coOneEntry, &QComboBox::activated, this, &TfrmMergeEntries::SelectOneEntry);
    connect(coCategory, &QComboBox::activated, this, &TfrmMergeEntries::coCategoryClick);
    // The shared category menu tells every window of a pick; this dialog is modal, so a pick while it
    // lives is its own. The connection goes with the dialog.
    connect(FMenus.popCategories.get(), &QMenu::triggered, this, [this](QAction* Item) {
        if (const int code = CategoryCodeOf(Item))
            CategoryItemClick(code);
    });

    FormCreate();
}

TfrmMergeEntries::~TfrmMergeEntries()
{
    DestroyForm();
}

void TfrmMergeEntries::SetEntries(const QList<TMergeEntryValues>& Entries)
{
    FEntries = Entries;
    for (QComboBox* combo : {coOneEntry, coTitle, coKeywords, coSource, coCategory})
        combo->clear();
    // Every title is added, even a blank or repeated one, so that an index in coOneEntry is also
    // an index in FEntries. SelectOneEntry depends on this match.
    for (const TMergeEntryValues& entry : Entries) {
        coOneEntry->addItem(entry.Title);
        coTitle->addItem(entry.Title);
    }
    coOneEntry->setCurrentIndex(Entries.isEmpty() ? -1 : 0);
    coTitle->setCurrentIndex(Entries.isEmpty() ? -1 : 0);
    FillWithValues(coKeywords, Entries, &TMergeEntryValues::Keywords);
    FillWithValues(coSource, Entries, &TMergeEntryValues::Source);
    QStringList comments;
    for (const TMergeEntryValues& entry : Entries)
        if (!entry.Comments.trimmed().isEmpty())
            comments.append(entry.Comments);
    meComments->setPlainText(comments.join(u'\n'));
    // Code 0 means no category and is skipped; findData answers -1 for a code not yet listed.
    // Entries with the codes 5, 0, 5, 8 thus give two items, 5 and 8. The code is stored as item
    // data, where coCategoryClick reads it back.
    for (const TMergeEntryValues& entry : Entries)
        if (entry.CategoryCode != 0 && coCategory->findData(entry.CategoryCode) < 0)
            coCategory->addItem(entry.CategoryPath, entry.CategoryCode);
    // The first item added to an empty box becomes current by itself; undoing that keeps the box
    // from showing a category nobody chose.
    coCategory->setCurrentIndex(-1);
}

QString TfrmMergeEntries::GetTitle() const
{
    return coTitle->currentText();
}

QString TfrmMergeEntries::GetKeywords() const
{
    return coKeywords->currentText();
}

QString TfrmMergeEntries::GetSource() const
{
    return coSource->currentText();
}

QString TfrmMergeEntries::GetComments() const
{
    return meComments->toPlainText();
}

TMergeEntryValues TfrmMergeEntries::GetValues() const
{
    TMergeEntryValues values;
    values.Title = GetTitle();
    values.Keywords = GetKeywords();
    values.Source = GetSource();
    values.Comments = GetComments();
    values.CategoryCode = SelectedCategory;
    // The path is looked up by the code rather than taken from the text on show, so both parts of
    // the result describe the same category. With code 0, or a code that is not listed, the path
    // is empty.
    const int index = coCategory->findData(SelectedCategory);
    values.CategoryPath = SelectedCategory != 0 && index >= 0 ? coCategory->itemText(index) : QString();
    return values;
}

void TfrmMergeEntries::FormShow()
{
    TFrmStatusBar::FormShow();
    // Filling the lists sends no activated signal, so the entry preselected in coOneEntry has to
    // be copied into the result controls here, before the user picks anything.
    SelectOneEntry();
}

void TfrmMergeEntries::ToggleOneOrSeparate()
{
    gbOneEntry->setVisible(rbOneEntry->isChecked());
    gbSeparate->setVisible(!rbOneEntry->isChecked());
}

void TfrmMergeEntries::SelectOneEntry()
{
    const int index = coOneEntry->currentIndex();
    // The index is -1 when nothing is selected, as with an empty list; the result controls then
    // keep their contents.
    if (index < 0 || index >= FEntries.size())
        return;
    const TMergeEntryValues& entry = FEntries.at(index);
    // setEditText replaces the text without needing a matching item. That matters for keywords and
    // source, whose blank values were left out of the lists: an entry without keywords simply
    // empties the box.
    coTitle->setEditText(entry.Title);
    coKeywords->setEditText(entry.Keywords);
    coSource->setEditText(entry.Source);
    meComments->setPlainText(entry.Comments);
    // Set explicitly, because the change of selection made by ShowCategory does not reach
    // coCategoryClick.
    SelectedCategory = entry.CategoryCode;
    ShowCategory(entry.CategoryCode, entry.CategoryPath);
}

void TfrmMergeEntries::ShowCategory(int Code, const QString& Path)
{
    if (Code == 0) {
        // A category shown is always the one chosen: an entry without one shows none.
        coCategory->setCurrentIndex(-1);
        return;
    }
    int index = coCategory->findData(Code);
    if (index < 0) {
        coCategory->addItem(Path, Code);
        // addItem appends, so the new item is the last one: with three items before, the count is
        // now 4 and the index 3.
        index = coCategory->count() - 1;
    }
    coCategory->setCurrentIndex(index);
}

void TfrmMergeEntries::btnSelectCategoryClick()
{
    // popup returns at once, without waiting for a choice; the pick arrives later through the
    // triggered connection made in the constructor.
    FMenus.popCategories->popup(QCursor::pos());
}

void TfrmMergeEntries::coCategoryClick(int Index)
{
    SelectedCategory = coCategory->itemData(Index).toInt();
}

void TfrmMergeEntries::CategoryItemClick(int Code)
{
    const TCategories* tree = FMain.Categories();
    const TCategory* category = tree ? tree->FindByCode(Code) : nullptr;
    // With no tree, or a code the tree does not know, the earlier choice stays as it was.
    if (!category)
        return;
    SelectedCategory = Code;
    ShowCategory(Code, category->GetPathText());
}

bool TfrmMergeEntries::FormCloseQuery()
{
    // One problem is reported at a time, the title first: if both are missing, the category is
    // named at the next attempt. A title of blanks counts as missing.
    QString missing;
    if (coTitle->currentText().trimmed().isEmpty())
        missing = StringResources::SEntryTitleMissing();
    else if (SelectedCategory == 0)
        missing = StringResources::SEntryCategoryMissing();
    if (missing.isEmpty())
        return true;
    // The value to give is among the separate values: they show.
    chSeparate->setChecked(true);
    MessageDlg(missing, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
    // The message text also tells which field is missing. The focus moves after the message has
    // closed and gbSeparate is on show, so the user can type or choose straight away.
    if (missing == StringResources::SEntryTitleMissing())
        coTitle->setFocus();
    else
        coCategory->setFocus();
    return false;
}

void TfrmMergeEntries::done(int Result)
{
    // Both accept and reject end in done, so one check here covers every way of accepting. Other
    // results skip it, which lets Cancel close the dialog with fields missing. Returning without
    // the base call keeps the dialog open.
    if (Result == QDialog::Accepted && !FormCloseQuery())
        return;
    TFrmStatusBar::done(Result);
}
