/*
 * Builds the general preference pages, from drag and drop to search options and limits, and moves
 * their values between the widgets and a TPreferencesCopy. The pages follow one pattern: the
 * constructor creates and arranges the widgets, Load fills them and brings dependent controls into
 * line, and Save writes them back, with radio button choices stored as button ids. The search page
 * works on the copy's Search object instead of named values, and turns dates and category codes
 * into text and back. Small helpers at the top convert dates and integers; bad dates fall back to
 * a default, while bad integers raise an exception.
 */
#include "GeneralPages.h"

#include "EngineVL.h"
#include "FancyComboBoxes.h"
#include "FormKit.h"
#include "dMainVL.h"

#include "system/Exceptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
namespace Names = AppSettingNames;

const QString SCannotChangeMultipleEdits =
    u"You cannot change this setting while entries are open for editing. Close all open entries and then "
    "return here to change it."_s;
const QString SNotAnInteger = u"'%1' is not a valid integer value"_s;

// Rows 0 to 7 of that grid are taken, so a row added to the page has to move this number along.
constexpr int SearchPageEndRow = 8; // the empty row below the search options' last controls
// This date and the next stand for an open end of the range. DateText shows them as an empty edit
// and TextDate turns an empty edit back into them, so 1 January 1950 typed as the from date shows
// as empty after the next load.
const QDate DefaultFromDate(1950, 1, 1);
const QDate DefaultToDate(2078, 12, 31);

// The user's short date format, always with four digits of the year (two would read as 19xx).
QString ShortDateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // "M/d/yy" becomes "M/d/yyyy". A format that already has four digits must be left alone, since
    // replacing each "yy" in "yyyy" would give eight letters.
    if (!format.contains(u"yyyy"_s))
        format.replace(u"yy"_s, u"yyyy"_s);
    return format;
}

// Gives an empty text for an invalid date and for the default of its end of the range. It shares
// its format with TextDate, so that a date written here reads back as the same date.
QString DateText(const QDate& Date, const QDate& Default)
{
    return Date == Default || !Date.isValid() ? QString() : QLocale().toString(Date, ShortDateFormat());
}

// The reverse of DateText. Text that is no date counts as an open end and raises nothing: both an
// empty edit and "31/31/2020" give Default.
QDate TextDate(const QString& Text, const QDate& Default)
{
    const QDate date = QLocale().toDate(Text.trimmed(), ShortDateFormat());
    return date.isValid() ? date : Default;
}

// An integer typed in Edit; raises EConvertError with the system's conversion message.
int IntegerOf(const QLineEdit* Edit)
{
    bool ok = false;
    const int value = Edit->text().trimmed().toInt(&ok);
    // An empty edit fails here too, as does a number beyond the range of an int. The message
    // quotes the text untrimmed, just as it stands in the edit.
    if (!ok)
        throw EConvertError(SNotAnInteger.arg(Edit->text()));
    return value;
}
} // namespace

// ---- "Drag and drop" ---------------------------------------------------------------------------------

TDragDropPage::TDragDropPage(TPreferencesContext& Context, TDragDropControls& Controls)
    : TPreferencesPage(Context), C(Controls)
{
    C.gbDragDrop = NewGroupBoxPage(u"gbDragDrop"_s, u"On drop"_s, 21);
    QWidget* page = C.gbDragDrop;
    // The ids are the values that get stored: 0 creates an entry, 1 saves to the monitored folder.
    // They must keep their numbers, or settings already saved would change meaning.
    FOnDrop = new QButtonGroup(page);
    auto* layout = new QVBoxLayout(page);
    C.rbOnDropNewEntry = NewRadio(page, u"rbOnDropNewEntry"_s,
                                  u"Create a new entry with the dropped files / text"_s, *FOnDrop, 0);
    C.rbOnDropSave =
        NewRadio(page, u"rbOnDropSave"_s,
                 u"Save the dropped files / text in the application \"Monitored\" folder"_s, *FOnDrop, 1);
    layout->addWidget(C.rbOnDropNewEntry);
    layout->addWidget(C.rbOnDropSave);
    layout->addStretch(1);
}

void TDragDropPage::Load(const TPreferencesCopy& Copy)
{
    CheckButtonById(*FOnDrop, Copy.Value(Names::OnDropAction).toInt(), 1);
}

void TDragDropPage::Save(TPreferencesCopy& Copy)
{
    // The group reports -1 while no button is checked, so this relies on Load having chosen one.
    Copy.SetValue(Names::OnDropAction, FOnDrop->checkedId());
}

// ---- "Entry browsing" --------------------------------------------------------------------------------

TEntryBrowsingPage::TEntryBrowsingPage(TPreferencesContext& Context, TEntryBrowsingControls& Controls)
    : TPreferencesPage(Context), C(Controls)
{
    C.paEntryBrowsing = NewPanelPage(u"paEntryBrowsing"_s, 22);
    QWidget* page = C.paEntryBrowsing;
    auto* layout = new QVBoxLayout(page);
    auto* single = NewGroupBox(page, u"gbDefActSingle"_s, u"Default action for single file entries"_s);
    // The single and multiple file choices have a group each, which keeps them independent of one
    // another.
    FSingle = new QButtonGroup(page);
    auto* singleLayout = new QVBoxLayout(single);
    C.rbDefActSingleView = NewRadio(single, u"rbDefActSingleView"_s, u"View"_s, *FSingle, 0);
    C.rbDefActSingleEdit = NewRadio(single, u"rbDefActSingleEdit"_s, u"Edit"_s, *FSingle, 1);
    C.rbDefActSingleExplore =
        NewRadio(single, u"rbDefActSingleExplore"_s, u"Open folder in explorer"_s, *FSingle, 2);
    singleLayout->addWidget(C.rbDefActSingleView);
    singleLayout->addWidget(C.rbDefActSingleEdit);
    singleLayout->addWidget(C.rbDefActSingleExplore);
    auto* multiple = NewGroupBox(page, u"gbDefActMultiple"_s, u"Default action for multiple file entries"_s);
    FMultiple = new QButtonGroup(page);
    auto* multipleLayout = new QVBoxLayout(multiple);
    // The ids start at 1 so that editing and exploring have the same numbers as in the single file
    // group. Viewing, which is 0 there, has no button here.
    C.rbDefActMultipleEdit = NewRadio(multiple, u"rbDefActMultipleEdit"_s, u"Edit"_s, *FMultiple, 1);
    C.rbDefActMultipleExplore =
        NewRadio(multiple, u"rbDefActMultipleExplore"_s, u"Open folder in explorer"_s, *FMultiple, 2);
    multipleLayout->addWidget(C.rbDefActMultipleEdit);
    multipleLayout->addWidget(C.rbDefActMultipleExplore);
    layout->addWidget(single);
    layout->addWidget(multiple);
    layout->addStretch(1);
}

void TEntryBrowsingPage::Load(const TPreferencesCopy& Copy)
{
    CheckButtonById(*FSingle, Copy.Value(Names::SingleAction).toInt(), 2);
    CheckButtonById(*FMultiple, Copy.Value(Names::MultipleAction).toInt(), 2);
}

void TEntryBrowsingPage::Save(TPreferencesCopy& Copy)
{
    Copy.SetValue(Names::SingleAction, FSingle->checkedId());
    Copy.SetValue(Names::MultipleAction, FMultiple->checkedId());
}

// ---- "Entry editing" ---------------------------------------------------------------------------------

TEntryEditingPage::TEntryEditingPage(TPreferencesContext& Context, TEntryEditingControls& Controls)
    : TPreferencesPage(Context), C(Controls)
{
    C.paEntryEditing = NewPanelPage(u"paEntryEditing"_s, 23);
    QWidget* page = C.paEntryEditing;
    auto* layout = new QVBoxLayout(page);
    C.chEditMultipleEntries =
        NewCheck(page, u"chEditMultipleEntries"_s, u"Open multiple entries for editing simultaneously"_s);
    C.laMultipleEdits =
        NewLabel(page, u"laMultipleEdits"_s,
                 u"Open entries are shown side by side in one window instead of one at a time."_s);
    C.laCannotChangeMultipleEdits =
        NewLabel(page, u"laCannotChangeMultipleEdits"_s, SCannotChangeMultipleEdits);
    // Hidden until Load finds out whether entries are open; from then on this label and the one
    // above it take turns.
    C.laCannotChangeMultipleEdits->hide();
    auto* autoEdit = NewGroupBox(page, u"gbAutoEdit"_s, u"Open for editing automatically"_s);
    auto* autoLayout = new QVBoxLayout(autoEdit);
    C.chAutoEditMerged = NewCheck(autoEdit, u"chAutoEditMerged"_s, u"Merged entries"_s);
    C.chAutoEditAddedFiles =
        NewCheck(autoEdit, u"chAutoEditAddedFiles"_s, u"Entries to which files have just been added"_s);
    autoLayout->addWidget(C.chAutoEditMerged);
    autoLayout->addWidget(C.chAutoEditAddedFiles);
    C.chAutoSelectAddedFiles =
        NewCheck(page, u"chAutoSelectAddedFiles"_s, u"Auto select new files added to entry folder"_s);
    layout->addWidget(C.chEditMultipleEntries);
    layout->addWidget(C.laMultipleEdits);
    layout->addWidget(C.laCannotChangeMultipleEdits);
    layout->addWidget(autoEdit);
    layout->addWidget(C.chAutoSelectAddedFiles);
    layout->addStretch(1);
}

void TEntryEditingPage::Load(const TPreferencesCopy& Copy)
{
    // Read once for all three uses below, so that the labels and the check box cannot disagree.
    const bool entriesOpen = FContext.EntriesOpen();
    C.chEditMultipleEntries->setChecked(Copy.Value(Names::EditMultiple).toBool());
    C.chAutoEditMerged->setChecked(Copy.Value(Names::AutoEditMerged).toBool());
    C.chAutoEditAddedFiles->setChecked(Copy.Value(Names::AutoEditAddedFiles).toBool());
    C.chAutoSelectAddedFiles->setChecked(Copy.Value(Names::AutoSelectAddedFiles).toBool());
    C.laMultipleEdits->setVisible(!entriesOpen);
    C.laCannotChangeMultipleEdits->setVisible(entriesOpen);
    // Just this check box is locked while entries are open; the automatic opening and selecting
    // options stay free to change.
    C.chEditMultipleEntries->setEnabled(!entriesOpen);
}

void TEntryEditingPage::Save(TPreferencesCopy& Copy)
{
    // Written even while the box is locked. The user cannot have changed it then, so this puts
    // back the value that Load showed.
    Copy.SetValue(Names::EditMultiple, C.chEditMultipleEntries->isChecked());
    Copy.SetValue(Names::AutoEditMerged, C.chAutoEditMerged->isChecked());
    Copy.SetValue(Names::AutoEditAddedFiles, C.chAutoEditAddedFiles->isChecked());
    Copy.SetValue(Names::AutoSelectAddedFiles, C.chAutoSelectAddedFiles->isChecked());
}

// ---- "Entry selection" -------------------------------------------------------------------------------

TEntrySelectionPage::TEntrySelectionPage(TPreferencesContext& Context, TEntrySelectionControls& Controls)
    : TPreferencesPage(Context), C(Controls)
{
    C.gbEntrySelection = NewGroupBoxPage(u"gbEntrySelection"_s, u"Select entry dialog"_s, 24);
    QWidget* page = C.gbEntrySelection;
    auto* layout = new QVBoxLayout(page);
    C.chPersistentEntryselection =
        NewCheck(page, u"chPersistentEntryselection"_s, u"Remember \"Select Entry dialog\" search results"_s);
    // The single check box has no controls that depend on it, so Load needs no handler call after
    // setting it.
    layout->addWidget(C.chPersistentEntryselection);
    layout->addStretch(1);
}

void TEntrySelectionPage::Load(const TPreferencesCopy& Copy)
{
    C.chPersistentEntryselection->setChecked(Copy.Value(Names::PersistentSelection).toBool());
}

void TEntrySelectionPage::Save(TPreferencesCopy& Copy)
{
    Copy.SetValue(Names::PersistentSelection, C.chPersistentEntryselection->isChecked());
}

// ---- "Clipboard text handling" -----------------------------------------------------------------------

TTextHandlingPage::TTextHandlingPage(TPreferencesContext& Context, TTextHandlingControls& Controls)
    : TPreferencesPage(Context), C(Controls)
{
    C.paTextHandling = NewPanelPage(u"paTextHandling"_s, 25);
    QWidget* page = C.paTextHandling;
    auto* layout = new QVBoxLayout(page);
    // The ids run from 1 to 4 here, not from 0 as on the drag and drop page, and are stored as
    // they are.
    FHandling = new QButtonGroup(page);
    C.rbAutomatic = NewRadio(page, u"rbAutomatic"_s, u"Automatic"_s, *FHandling, 1);
    C.rbAlwaysHTML = NewRadio(page, u"rbAlwaysHTML"_s, u"Always save as HTML"_s, *FHandling, 2);
    C.rbAlwaysText = NewRadio(page, u"rbAlwaysText"_s, u"Always save as text"_s, *FHandling, 3);
    C.rbAlwaysNoFormattingHTML = NewRadio(page, u"rbAlwaysNoFormattingHTML"_s,
                                          u"Always save as HTML with no formatting"_s, *FHandling, 4);
    for (QRadioButton* radio : {C.rbAutomatic, C.rbAlwaysHTML, C.rbAlwaysText, C.rbAlwaysNoFormattingHTML})
        layout->addWidget(radio);
    layout->addStretch(1);
}

void TTextHandlingPage::Load(const TPreferencesCopy& Copy)
{
    CheckButtonById(*FHandling, Copy.Value(Names::TextHandling).toInt(), 1);
}

void TTextHandlingPage::Save(TPreferencesCopy& Copy)
{
    Copy.SetValue(Names::TextHandling, FHandling->checkedId());
}

// ---- "Most used categories" --------------------------------------------------------------------------

TMostUsedCategoriesPage::TMostUsedCategoriesPage(TPreferencesContext& Context,
                                                 TMostUsedCategoriesControls& Controls)
    : TPreferencesPage(Context), C(Controls)
{
    C.gbMRUCategories = NewGroupBoxPage(u"gbMRUCategories"_s, u"Most used categories"_s, 26);
    QWidget* page = C.gbMRUCategories;
    auto* layout = new QGridLayout(page);
    C.chShowMUCategories =
        NewCheck(page, u"chShowMUCategories"_s, u"Show Most Recent / Common categories first"_s);
    C.laCategoriesMRU = NewLabel(page, u"laCategoriesMRU"_s, u"Number of categories shown:"_s);
    C.edCategoriesMRU = NewEdit(page, u"edCategoriesMRU"_s);
    C.edCategoriesMRU->setMaximumWidth(60);
    FMethod = new QButtonGroup(page);
    C.rbMUCategoriesRecent =
        NewRadio(page, u"rbMUCategoriesRecent"_s, u"I want recent categories to appear first"_s, *FMethod, 0);
    C.rbMUCategoriesCommon =
        NewRadio(page, u"rbMUCategoriesCommon"_s, u"I want common categories to appear first"_s, *FMethod, 1);
    layout->addWidget(C.chShowMUCategories, 0, 0, 1, 2);
    layout->addWidget(C.laCategoriesMRU, 1, 0);
    layout->addWidget(C.edCategoriesMRU, 1, 1);
    layout->addWidget(C.rbMUCategoriesRecent, 2, 0, 1, 2);
    layout->addWidget(C.rbMUCategoriesCommon, 3, 0, 1, 2);
    layout->setRowStretch(4, 1);
    // The signal comes from the user's clicks and not from setChecked, so Load calls the handler
    // itself once the box has its value.
    connect(C.chShowMUCategories, &QCheckBox::clicked, this,
            &TMostUsedCategoriesPage::chShowMUCategoriesClick);
}

void TMostUsedCategoriesPage::Load(const TPreferencesCopy& Copy)
{
    C.chShowMUCategories->setChecked(Copy.Value(Names::ShowMostUsedFirst).toBool());
    // Passing the value through an int makes the edit show a plain number, which Save can read
    // back without raising.
    C.edCategoriesMRU->setText(QString::number(Copy.Value(Names::MostUsedShown).toInt()));
    CheckButtonById(*FMethod, Copy.Value(Names::MostUsedMethod).toInt(), 0);
    chShowMUCategoriesClick();
}

void TMostUsedCategoriesPage::Save(TPreferencesCopy& Copy)
{
    Copy.SetValue(Names::ShowMostUsedFirst, C.chShowMUCategories->isChecked());
    // At least one category is stored: "0" and "-5" become 1, "12" stays 12. Text that is no
    // integer raises EConvertError, by which time the check box above is already in the copy and
    // the method below is not. The edit is read even while it is disabled.
    Copy.SetValue(Names::MostUsedShown, std::max(IntegerOf(C.edCategoriesMRU), 1));
    Copy.SetValue(Names::MostUsedMethod, FMethod->checkedId());
}

void TMostUsedCategoriesPage::chShowMUCategoriesClick()
{
    const bool on = C.chShowMUCategories->isChecked();
    // The casts give the braced list a single element type; a range-based loop cannot deduce one
    // from label, edit and radio button pointers together. Disabled controls keep their contents,
    // and Save goes on storing them.
    for (QWidget* control :
         {static_cast<QWidget*>(C.laCategoriesMRU), static_cast<QWidget*>(C.edCategoriesMRU),
          static_cast<QWidget*>(C.rbMUCategoriesRecent), static_cast<QWidget*>(C.rbMUCategoriesCommon)})
        control->setEnabled(on);
}

// ---- "Search options" --------------------------------------------------------------------------------

TSearchOptionsPage::TSearchOptionsPage(TPreferencesContext& Context, TSearchOptionsControls& Controls)
    : TPreferencesPage(Context), C(Controls)
{
    C.paSearch = NewPanelPage(u"paSearch"_s, 27);
    QWidget* page = C.paSearch;
    auto* layout = new QGridLayout(page);
    C.chSearchAllCategories = NewCheck(page, u"chSearchAllCategories"_s, u"All categories"_s);
    C.lbCategories = new TFancyListBox(page);
    C.lbCategories->setObjectName(u"lbCategories"_s);
    // The list orders its items by their text, so a row number says nothing about the order of the
    // codes. That is why each item carries its own code as data.
    C.lbCategories->setSortingEnabled(true);
    C.btnSelectSearchCategories = NewPushButton(
        page, {.Name = u"btnSelectSearchCategories"_s, .Caption = u"Select"_s, .OnClick = [this] {
                   btnSelectSearchCategoriesClick();
               }});
    C.chSearchSubategories = NewCheck(page, u"chSearchSubategories"_s, u"Include sub-categories"_s);
    auto* in = NewGroupBox(page, u"gbSearchIn"_s, u"Search in"_s);
    auto* inLayout = new QGridLayout(in);
    C.chSearchTitles = NewCheck(in, u"chSearchTitles"_s, u"Titles"_s);
    C.chSearchKeywords = NewCheck(in, u"chSearchKeywords"_s, u"Keywords"_s);
    C.chSearchComments = NewCheck(in, u"chSearchComments"_s, u"Comments"_s);
    C.chSearchFilenames = NewCheck(in, u"chSearchFilenames"_s, u"File names"_s);
    C.chSearchInSource = NewCheck(in, u"chSearchInSource"_s, u"Source"_s);
    C.chSearchInCategoryNames = NewCheck(in, u"chSearchInCategoryNames"_s, u"Category names"_s);
    // The six boxes must exist before this call, as it copies the pointers held at that moment.
    const QList<QCheckBox*> fields = SearchInBoxes();
    // Fills two columns row by row: the file names box has i = 3 and goes to row 1, column 1.
    for (int i = 0; i < fields.size(); ++i)
        inLayout->addWidget(fields[i], i / 2, i % 2);
    C.chSearchInDateRange =
        NewCheck(page, u"chSearchInDateRange"_s, u"Search within a specified date range?"_s);
    C.laSearchFromDate = NewLabel(page, u"laSearchFromDate"_s, u"From:"_s);
    C.edSearchFromDate = NewEdit(page, u"edSearchFromDate"_s);
    C.laSearchToDate = NewLabel(page, u"laSearchToDate"_s, u"To:"_s);
    C.edSearchToDate = NewEdit(page, u"edSearchToDate"_s);
    layout->addWidget(C.chSearchAllCategories, 0, 0, 1, 3);
    // The list covers rows 1 and 2 while its button sits in row 1 alone, so that row 2 can take up
    // spare height.
    layout->addWidget(C.lbCategories, 1, 0, 2, 2);
    layout->addWidget(C.btnSelectSearchCategories, 1, 2);
    layout->addWidget(C.chSearchSubategories, 3, 0, 1, 3);
    layout->addWidget(in, 4, 0, 1, 3);
    layout->addWidget(C.chSearchInDateRange, 5, 0, 1, 3);
    layout->addWidget(C.laSearchFromDate, 6, 0);
    layout->addWidget(C.edSearchFromDate, 6, 1);
    layout->addWidget(C.laSearchToDate, 7, 0);
    layout->addWidget(C.edSearchToDate, 7, 1);
    // The list takes the page's spare height while it shows; else the room below the last row.
    layout->setRowStretch(2, 1);
    layout->setRowStretch(SearchPageEndRow, 0);
    connect(C.chSearchAllCategories, &QCheckBox::clicked, this,
            &TSearchOptionsPage::chSearchAllCategoriesClick);
    connect(C.chSearchInDateRange, &QCheckBox::clicked, this, &TSearchOptionsPage::chSearchInDateRangeClick);
    // Looked at once, so the picker has to be in the context before the page is created; if it is
    // absent, the button stays disabled.
    C.btnSelectSearchCategories->setEnabled(bool(FContext.Parts.SelectCategories));
}

// The order is part of the contract: a box's position is the field number that Load and Save pass
// to GetSearchIn and SetSearchIn, and also its place in the grid. Moving a box here without
// changing the numbering there would store its tick under another field.
QList<QCheckBox*> TSearchOptionsPage::SearchInBoxes() const
{
    return {C.chSearchTitles,    C.chSearchKeywords, C.chSearchComments,
            C.chSearchFilenames, C.chSearchInSource, C.chSearchInCategoryNames};
}

void TSearchOptionsPage::Load(const TPreferencesCopy& Copy)
{
    const TVeltraneSearchOptions& search = Copy.Search;
    C.chSearchAllCategories->setChecked(search.FSearchAllCategories);
    // Has to stand between its neighbours: with no codes it ticks the all categories box,
    // overriding the line above, and the handler below then arranges the page by the final tick.
    ShowSearchCategories(search.FCategories);
    chSearchAllCategoriesClick();
    C.chSearchSubategories->setChecked(search.FIncludeSubcategories);
    const QList<QCheckBox*> fields = SearchInBoxes();
    for (int field = 0; field < fields.size(); ++field)
        fields[field]->setChecked(search.GetSearchIn(field));
    C.chSearchInDateRange->setChecked(search.FSearchInDateRange);
    C.edSearchFromDate->setText(DateText(search.FFromDate, DefaultFromDate));
    C.edSearchToDate->setText(DateText(search.FToDate, DefaultToDate));
    // Called directly, as setting the box in code does not raise clicked; otherwise the date edits
    // would keep their previous visibility.
    chSearchInDateRangeClick();
}

void TSearchOptionsPage::Save(TPreferencesCopy& Copy)
{
    TVeltraneSearchOptions& search = Copy.Search;
    // The listed categories are stored even when all categories are searched, so the selection is
    // there again once the box is unticked.
    search.FCategories = StoreSearchCategories();
    search.FSearchAllCategories = C.chSearchAllCategories->isChecked();
    search.FIncludeSubcategories = C.chSearchSubategories->isChecked();
    const QList<QCheckBox*> fields = SearchInBoxes();
    for (int field = 0; field < fields.size(); ++field)
        search.SetSearchIn(field, fields[field]->isChecked());
    // A ticked range with both edits empty is stored as no range. One filled edit is enough to
    // keep it, and spaces alone do not count as filled.
    search.FSearchInDateRange =
        C.chSearchInDateRange->isChecked() &&
        !(C.edSearchFromDate->text().trimmed().isEmpty() && C.edSearchToDate->text().trimmed().isEmpty());
    // An end left empty gets its default: with just a from date of 1 March 2020, the range runs
    // from there to 31 December 2078.
    search.FFromDate = TextDate(C.edSearchFromDate->text(), DefaultFromDate);
    search.FToDate = TextDate(C.edSearchToDate->text(), DefaultToDate);
}

// Replaces the contents of the list. It may tick the all categories box but does not untick it,
// and leaves showing or hiding the controls to chSearchAllCategoriesClick.
void TSearchOptionsPage::ShowSearchCategories(const QList<int>& Codes)
{
    C.lbCategories->clear();
    const TCategories* tree = FContext.Main.Categories();
    for (const int code : Codes) {
        const TCategory* category = tree ? tree->FindByCode(code) : nullptr;
        // Codes without a category are passed over and so are missing from the next Save: of 3, 7
        // and 9 with 7 unknown, 3 and 9 remain. An absent category tree is treated in the same way
        // and is not an error.
        if (!category)
            continue;
        auto* item = new QListWidgetItem(category->GetPathText());
        // StoreSearchCategories reads the code back from this role; the path text is for display
        // and sorting.
        item->setData(Qt::UserRole, code);
        // From here the list owns the item and deletes it on the next clear.
        C.lbCategories->addItem(item);
    }
    // Goes by the codes passed in, not by the rows shown: a selection whose codes are all unknown
    // leaves the box as it was.
    if (Codes.isEmpty())
        C.chSearchAllCategories->setChecked(true);
}

// Returns the codes in the order of the sorted list, which can differ from the order in which they
// were given to ShowSearchCategories.
QList<int> TSearchOptionsPage::StoreSearchCategories() const
{
    QList<int> codes;
    for (int i = 0; i < C.lbCategories->count(); ++i)
        codes.append(C.lbCategories->item(i)->data(Qt::UserRole).toInt());
    return codes;
}

void TSearchOptionsPage::chSearchAllCategoriesClick()
{
    // Searching everywhere makes the list, its button and the sub-category option pointless, so
    // they are hidden and not merely disabled.
    const bool all = C.chSearchAllCategories->isChecked();
    C.chSearchSubategories->setVisible(!all);
    C.lbCategories->setVisible(!all);
    C.btnSelectSearchCategories->setVisible(!all);
    // The cast is unchecked and holds because the constructor gives this panel a QGridLayout;
    // another kind of layout there would need a change here.
    auto* layout = static_cast<QGridLayout*>(C.paSearch->layout());
    // Exactly one of the two rows stretches. With all categories ticked, row 2 gets 0 and the
    // empty end row 1, which keeps the remaining controls together at the top; unticked, it is the
    // other way round and the list grows.
    layout->setRowStretch(2, all ? 0 : 1);
    layout->setRowStretch(SearchPageEndRow, all ? 1 : 0);
}

void TSearchOptionsPage::chSearchInDateRangeClick()
{
    // Hidden date edits keep their text and Save still reads them, so the dates survive while the
    // range is switched off.
    const bool range = C.chSearchInDateRange->isChecked();
    for (QWidget* control :
         {static_cast<QWidget*>(C.laSearchFromDate), static_cast<QWidget*>(C.edSearchFromDate),
          static_cast<QWidget*>(C.laSearchToDate), static_cast<QWidget*>(C.edSearchToDate)})
        control->setVisible(range);
}

void TSearchOptionsPage::btnSelectSearchCategoriesClick()
{
    // Repeats the constructor's test, because calling an empty function object would throw.
    if (!FContext.Parts.SelectCategories)
        return;
    // The picker works on this local list, and the page is refilled only if it returns true; a
    // cancelled choice changes nothing.
    QList<int> codes = StoreSearchCategories();
    if (FContext.Parts.SelectCategories(FContext.Dialog, codes))
        ShowSearchCategories(codes);
}

// ---- "Limits" ----------------------------------------------------------------------------------------

TLimitsPage::TLimitsPage(TPreferencesContext& Context, TLimitsControls& Controls)
    : TPreferencesPage(Context), C(Controls)
{
    C.paLimits = NewPanelPage(u"paLimits"_s, 28);
    QWidget* page = C.paLimits;
    auto* layout = new QVBoxLayout(page);
    C.chAllowAnyFileSize =
        NewCheck(page, u"chAllowAnyFileSize"_s, u"Allow files of any size to be stored in an entry"_s);
    layout->addWidget(C.chAllowAnyFileSize);
    layout->addStretch(1);
}

void TLimitsPage::Load(const TPreferencesCopy& Copy)
{
    C.chAllowAnyFileSize->setChecked(Copy.Value(Names::AllowAnyFileSize).toBool());
}

void TLimitsPage::Save(TPreferencesCopy& Copy)
{
    // The page just keeps this flag; no file size is checked here.
    Copy.SetValue(Names::AllowAnyFileSize, C.chAllowAnyFileSize->isChecked());
}
