/*
 * Declares eight settings pages, each a final class over TPreferencesPage paired with a plain
 * struct of control pointers. A page gets the shared context and its struct by reference and keeps
 * both, so both must outlive it. Load reads a const copy and Save writes to one passed in, so the
 * controls themselves carry the user's edits between the two calls.
 */
#pragma once

// The pages of "General preferences": drag and drop, entry browsing, entry editing, entry selection,
// clipboard text handling, most used categories, search options and limits. The controls of each page
// are named in a struct of their own, which the dialog holds among its components.

#include "PreferencesPage.h"

// Pointers and references need no more than these declarations. QFrame, used below for the panel
// pages, is declared the same way in PreferencesPage.h; code that creates the controls or calls
// their members must include the real headers.
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TFancyListBox;

// ---- "Drag and drop"
struct TDragDropControls
{
    // The pointers start null and own nothing: destroying the struct deletes no widget, and a read
    // before the page has filled it gives null rather than garbage.
    QGroupBox* gbDragDrop = nullptr;
    QRadioButton* rbOnDropNewEntry = nullptr;
    QRadioButton* rbOnDropSave = nullptr;
};

class TDragDropPage final : public TPreferencesPage
{
public:
    TDragDropPage(TPreferencesContext& Context, TDragDropControls& Controls);
    void Load(const TPreferencesCopy& Copy) override;
    void Save(TPreferencesCopy& Copy) override;

private:
    TDragDropControls& C;
    // QButtonGroup gives -1 as checkedId when no button is checked, and a null button for an id it
    // does not hold. A value outside the known ones therefore selects nothing by itself.
    QButtonGroup* FOnDrop = nullptr; // ids: the "On drop action" values
};

// ---- "Entry browsing"
struct TEntryBrowsingControls
{
    QFrame* paEntryBrowsing = nullptr;
    QRadioButton* rbDefActSingleView = nullptr;
    QRadioButton* rbDefActSingleEdit = nullptr;
    QRadioButton* rbDefActSingleExplore = nullptr;
    QRadioButton* rbDefActMultipleEdit = nullptr;
    QRadioButton* rbDefActMultipleExplore = nullptr;
};

class TEntryBrowsingPage final : public TPreferencesPage
{
public:
    TEntryBrowsingPage(TPreferencesContext& Context, TEntryBrowsingControls& Controls);
    void Load(const TPreferencesCopy& Copy) override;
    void Save(TPreferencesCopy& Copy) override;

private:
    TEntryBrowsingControls& C;
    // Ids: the default actions' values.
    QButtonGroup* FSingle = nullptr;
    // Radio buttons under one parent exclude one another unless groups split them. With a group
    // for each case, the three single-entry choices and the two multiple-entry choices can each
    // have one button checked at the same time.
    QButtonGroup* FMultiple = nullptr;
};

// ---- "Entry editing"
struct TEntryEditingControls
{
    QFrame* paEntryEditing = nullptr;
    QCheckBox* chEditMultipleEntries = nullptr;
    QLabel* laMultipleEdits = nullptr;
    QLabel* laCannotChangeMultipleEdits = nullptr;
    QCheckBox* chAutoEditMerged = nullptr;
    QCheckBox* chAutoEditAddedFiles = nullptr;
    QCheckBox* chAutoSelectAddedFiles = nullptr;
};

// The four check boxes are independent of one another, so no button group is kept, and the page
// has no state beyond its controls.
class TEntryEditingPage final : public TPreferencesPage
{
public:
    TEntryEditingPage(TPreferencesContext& Context, TEntryEditingControls& Controls);
    void Load(const TPreferencesCopy& Copy) override;
    void Save(TPreferencesCopy& Copy) override;

private:
    TEntryEditingControls& C;
};

// ---- "Entry selection"
struct TEntrySelectionControls
{
    QGroupBox* gbEntrySelection = nullptr;
    QCheckBox* chPersistentEntryselection = nullptr;
};

class TEntrySelectionPage final : public TPreferencesPage
{
public:
    TEntrySelectionPage(TPreferencesContext& Context, TEntrySelectionControls& Controls);
    void Load(const TPreferencesCopy& Copy) override;
    void Save(TPreferencesCopy& Copy) override;

private:
    TEntrySelectionControls& C;
};

// ---- "Clipboard text handling"
struct TTextHandlingControls
{
    QFrame* paTextHandling = nullptr;
    QRadioButton* rbAutomatic = nullptr;
    QRadioButton* rbAlwaysHTML = nullptr;
    QRadioButton* rbAlwaysText = nullptr;
    QRadioButton* rbAlwaysNoFormattingHTML = nullptr;
};

class TTextHandlingPage final : public TPreferencesPage
{
public:
    TTextHandlingPage(TPreferencesContext& Context, TTextHandlingControls& Controls);
    void Load(const TPreferencesCopy& Copy) override;
    void Save(TPreferencesCopy& Copy) override;

private:
    TTextHandlingControls& C;
    // One group over the four radio buttons turns the choice into a single integer, so a new way
    // of handling needs both a button and an id of its own.
    QButtonGroup* FHandling = nullptr; // ids: the "Clipboard text handling" values
};

// ---- "Most used categories"
struct TMostUsedCategoriesControls
{
    QGroupBox* gbMRUCategories = nullptr;
    QCheckBox* chShowMUCategories = nullptr;
    QLabel* laCategoriesMRU = nullptr;
    QLineEdit* edCategoriesMRU = nullptr;
    QRadioButton* rbMUCategoriesRecent = nullptr;
    QRadioButton* rbMUCategoriesCommon = nullptr;
};

// The number of categories is typed as free text, so Save can refuse it: "ten" is no integer and
// raises. The dialog then drops the whole copy, and with it whatever other pages had written to
// that copy in the same run.
class TMostUsedCategoriesPage final : public TPreferencesPage
{
public:
    TMostUsedCategoriesPage(TPreferencesContext& Context, TMostUsedCategoriesControls& Controls);
    void Load(const TPreferencesCopy& Copy) override;
    // Raises EConvertError when the number of categories is no integer.
    void Save(TPreferencesCopy& Copy) override;

private:
    // Qt sends clicked for a user's click but not for setChecked, so a handler tied to that signal
    // must be called by hand when Load sets the box. The classes here have no Q_OBJECT, so
    // handlers are connected by lambda or member pointer, not by name.
    void chShowMUCategoriesClick();

    TMostUsedCategoriesControls& C;
    QButtonGroup* FMethod = nullptr; // ids: the "Most used categories method" values
};

// ---- "Search options"
struct TSearchOptionsControls
{
    QFrame* paSearch = nullptr;
    QCheckBox* chSearchAllCategories = nullptr;
    TFancyListBox* lbCategories = nullptr;
    QPushButton* btnSelectSearchCategories = nullptr;
    QCheckBox* chSearchSubategories = nullptr;
    // The six boxes from here to chSearchInCategoryNames are the ones SearchInBoxes lists, in this
    // order. Code that pairs them with the search fields by position breaks if the list is
    // reordered.
    QCheckBox* chSearchTitles = nullptr;
    QCheckBox* chSearchKeywords = nullptr;
    QCheckBox* chSearchComments = nullptr;
    QCheckBox* chSearchFilenames = nullptr;
    QCheckBox* chSearchInSource = nullptr;
    QCheckBox* chSearchInCategoryNames = nullptr;
    QCheckBox* chSearchInDateRange = nullptr;
    QLabel* laSearchFromDate = nullptr;
    // Both dates are plain line edits, so an empty or malformed entry is possible and has to be
    // handled wherever the text is turned into a date.
    QLineEdit* edSearchFromDate = nullptr;
    QLabel* laSearchToDate = nullptr;
    QLineEdit* edSearchToDate = nullptr;
};

class TSearchOptionsPage final : public TPreferencesPage
{
public:
    TSearchOptionsPage(TPreferencesContext& Context, TSearchOptionsControls& Controls);
    void Load(const TPreferencesCopy& Copy) override;
    void Save(TPreferencesCopy& Copy) override;

private:
    // In the order of the search-in fields, titles to category names.
    QList<QCheckBox*> SearchInBoxes() const;
    void ShowSearchCategories(const QList<int>& Codes);
    // The counterpart of ShowSearchCategories: it returns the codes instead of writing them to a
    // copy, so the caller decides where they go.
    QList<int> StoreSearchCategories() const;
    void chSearchAllCategoriesClick();
    void chSearchInDateRangeClick();
    // The picker is the std::function SelectCategories of the context's parts. Calling an empty
    // one throws std::bad_function_call, which is why the button must stay disabled without a
    // picker.
    void btnSelectSearchCategoriesClick();

    TSearchOptionsControls& C;
};

// ---- "Limits"
struct TLimitsControls
{
    QFrame* paLimits = nullptr;
    QCheckBox* chAllowAnyFileSize = nullptr;
};

class TLimitsPage final : public TPreferencesPage
{
public:
    TLimitsPage(TPreferencesContext& Context, TLimitsControls& Controls);
    void Load(const TPreferencesCopy& Copy) override;
    void Save(TPreferencesCopy& Copy) override;

private:
    TLimitsControls& C;
};
