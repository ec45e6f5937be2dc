#pragma once

#include "dMainVL.h"
#include "fMain.h"
#include "fStatusBar.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class TClientDataSet;
class TDropDownPanelWLabels;
class TFancyComboBox;
class TFancyListBox;
class TFrameLabel;
class TObedientScrollingGrid;

// What the settings dialog works with besides the main data module. A part left empty: without a
// layout the task pane and toolbar pages are disabled; without a category picker the Select button of
// the search options is; the folder and colour pickers default to the program's own dialogs.
struct TPreferencesParts
{
    IMainWindowLayout* Layout = nullptr;
    // The category picker in several-selection mode, preselected with Codes; true on OK with the codes
    // picked, in the order they were picked.
    std::function<bool(QWidget* Owner, QList<int>& Codes)> SelectCategories;
    // A folder picker starting at Folder; true with the folder chosen in Folder.
    std::function<bool(QWidget* Owner, const QString& Caption, const QString& Prompt, QString& Folder)>
        BrowseForFolder;
    // A colour dialog starting at Colour; true with the colour chosen in Colour.
    std::function<bool(QWidget* Owner, QColor& Colour)> ChooseColour;
};

// The settings dialog "Settings": the application settings of the main data module, the search options,
// the task pane's side and panels and the toolbar's buttons, on seventeen pages reached through the
// labels of four drop-down panels. The dialog edits a copy: its controls are filled from the settings
// when it is made, and Save checks every field first and only then applies them all and writes them to
// the settings store; a refused field leaves the settings as they were and the dialog open. Cancel
// leaves the settings as they were, except for what "Apply colours", "Reset toolbar" and "Clear !" did
// at once. "Restore defaults" puts the defaults into the dialog's copy (folders, mail address, SMTP host
// and backup folder keep their values), to be saved or cancelled as any edit.
class TFrmPreferences final : public TFrmStatusBar
{
    Q_OBJECT

public:
    // The help context of the dialog when no page is shown.
    static constexpr int DefaultHelpContext = 20;
    // The height of a toolbar-grid row.
    static constexpr int ToolbarRowHeight = 20;

    explicit TFrmPreferences(TPreferencesParts Parts = {}, QWidget* Parent = nullptr);
    ~TFrmPreferences() override;

    // The dialog's copy into its controls.
    void LoadSettings();
    // The controls checked, then applied and saved; raises Exception on an invalid folder or number,
    // changing nothing.
    void SaveSettings();
    // Opens the page of the label named LabelName (as a click on it would); false, changing nothing,
    // when no panel holds such a label.
    bool OpenPage(const QString& LabelName);
    // The page now shown, and its help context (DefaultHelpContext without one).
    QWidget* CurrentPage() const;
    int GetPageHelpContext() const;
    int HelpContext() const { return FHelpContext; }

    // ---- the toolbar page
    void FillToolbarGrid();
    void ResetToolbar();
    // Moves the grid's row From to position To; the rows between shift by one.
    void MoveToolbarRow(int From, int To);
    const QList<TToolbarButtonChoice>& ToolbarOrder() const { return FButtonOrder; }
    int DropRow() const { return FDropRow; }

    // ---- components, each named as its member
    QScrollArea* sb = nullptr;
    TDropDownPanelWLabels* ddGeneralPreferences = nullptr;
    TDropDownPanelWLabels* ddAppearance = nullptr;
    TDropDownPanelWLabels* ddFiles = nullptr;
    TDropDownPanelWLabels* ddImportExport = nullptr;
    TFrameLabel* laCaption = nullptr;
    QFrame* paContainer = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnRestoreDefaults = nullptr;
    QWidget* pc = nullptr;     // never shown: holds the pages not in paContainer
    QWidget* tsSwap = nullptr; // its sheet

    // "Drag and drop"
    QGroupBox* gbDragDrop = nullptr;
    QRadioButton* rbOnDropNewEntry = nullptr;
    QRadioButton* rbOnDropSave = nullptr;
    // "Entry browsing"
    QFrame* paEntryBrowsing = nullptr;
    QRadioButton* rbDefActSingleView = nullptr;
    QRadioButton* rbDefActSingleEdit = nullptr;
    QRadioButton* rbDefActSingleExplore = nullptr;
    QRadioButton* rbDefActMultipleEdit = nullptr;
    QRadioButton* rbDefActMultipleExplore = nullptr;
    // "Entry editing"
    QFrame* paEntryEditing = nullptr;
    QCheckBox* chEditMultipleEntries = nullptr;
    QLabel* laMultipleEdits = nullptr;
    QLabel* laCannotChangeMultipleEdits = nullptr;
    QCheckBox* chAutoEditMerged = nullptr;
    QCheckBox* chAutoEditAddedFiles = nullptr;
    QCheckBox* chAutoSelectAddedFiles = nullptr;
    // "Entry selection"
    QGroupBox* gbEntrySelection = nullptr;
    QCheckBox* chPersistentEntryselection = nullptr;
    // "Clipboard text handling"
    QFrame* paTextHandling = nullptr;
    QRadioButton* rbAutomatic = nullptr;
    QRadioButton* rbAlwaysHTML = nullptr;
    QRadioButton* rbAlwaysText = nullptr;
    QRadioButton* rbAlwaysNoFormattingHTML = nullptr;
    // "Most used categories"
    QGroupBox* gbMRUCategories = nullptr;
    QCheckBox* chShowMUCategories = nullptr;
    QLabel* laCategoriesMRU = nullptr;
    QLineEdit* edCategoriesMRU = nullptr;
    QRadioButton* rbMUCategoriesRecent = nullptr;
    QRadioButton* rbMUCategoriesCommon = nullptr;
    // "Search options"
    QFrame* paSearch = nullptr;
    QCheckBox* chSearchAllCategories = nullptr;
    TFancyListBox* lbCategories = nullptr;
    QPushButton* btnSelectSearchCategories = nullptr;
    QCheckBox* chSearchSubategories = nullptr;
    QCheckBox* chSearchTitles = nullptr;
    QCheckBox* chSearchKeywords = nullptr;
    QCheckBox* chSearchComments = nullptr;
    QCheckBox* chSearchFilenames = nullptr;
    QCheckBox* chSearchInSource = nullptr;
    QCheckBox* chSearchInCategoryNames = nullptr;
    QCheckBox* chSearchInDateRange = nullptr;
    QLabel* laSearchFromDate = nullptr;
    QLineEdit* edSearchFromDate = nullptr;
    QLabel* laSearchToDate = nullptr;
    QLineEdit* edSearchToDate = nullptr;
    // "Limits"
    QFrame* paLimits = nullptr;
    QCheckBox* chAllowAnyFileSize = nullptr;
    // "Colours"
    QGroupBox* gbColours = nullptr;
    TFancyComboBox* coColourScheme = nullptr;
    QLabel* imgColourScheme = nullptr;
    QPushButton* btnApplyColorScheme = nullptr;
    // "Layout"
    QGroupBox* gbLayout = nullptr;
    QRadioButton* rbLayoutLeft = nullptr;
    QRadioButton* rbLayoutRight = nullptr;
    QLabel* imLayoutLeft = nullptr;
    QLabel* imLayoutRight = nullptr;
    QFrame* shapeLayout = nullptr;
    // "Tray bar options"
    QFrame* paTrayBarOptions = nullptr;
    QCheckBox* chShowInTrayBar = nullptr;
    QGroupBox* gbNotifications = nullptr;
    QCheckBox* chNotifyOnEntryChanges = nullptr;
    QCheckBox* chNotifyOnMonitoredFolderChanges = nullptr;
    // "Task assistant panels", in panel order
    QGroupBox* gbTaskPanels = nullptr;
    QCheckBox* chTaskNewEntry = nullptr;
    QCheckBox* chTaskCurrentEntry = nullptr;
    QCheckBox* chTaskMonitoredFolder = nullptr;
    QCheckBox* chTaskSelectionActions = nullptr;
    QCheckBox* chTaskSelectedEntries = nullptr;
    QCheckBox* chTaskBrowse = nullptr;
    QCheckBox* chTaskCategories = nullptr;
    QCheckBox* chTaskBookmarks = nullptr;
    QCheckBox* chTaskSorting = nullptr;
    // "Toolbar buttons"
    QGroupBox* gbToolbar = nullptr;
    TObedientScrollingGrid* grToobarButtons = nullptr;
    QPushButton* btnResetToolbar = nullptr;
    // "Temporary files"
    QGroupBox* gbCleanUpTemp = nullptr;
    QRadioButton* rbCleanupOnEntryClose = nullptr;
    QRadioButton* rbCleanupOnAppTerminate = nullptr;
    QRadioButton* rbCleanupOnAppStart = nullptr;
    QLabel* laCleanupOnEntryClose = nullptr;
    QLabel* laCleanupOnAppTerminate = nullptr;
    QLabel* laCleanupOnAppStart = nullptr;
    // "Application folders"
    QFrame* paFolders = nullptr;
    QLineEdit* edMonitoredFolder = nullptr;
    QPushButton* btnMonitoredFolder = nullptr;
    QLineEdit* edExtractFolder = nullptr;
    QPushButton* btnExtractFolder = nullptr;
    QLabel* laOKToChangeExtractFolder = nullptr;
    QLabel* laCannotChangeExtractFolder = nullptr;
    QLineEdit* edExportFolder = nullptr;
    QPushButton* btnExtportFolder = nullptr;
    QPushButton* btnClearExportFolder = nullptr;
    // "e-Mail"
    QGroupBox* gbMail = nullptr;
    QLineEdit* edMailAddress = nullptr;
    QLineEdit* edMailHost = nullptr;
    QLineEdit* edMailSizeLimit = nullptr;
    QCheckBox* chMailAsZip = nullptr;
    // "HTML"
    QFrame* paHTML = nullptr;
    QCheckBox* chHTMLStoreCharset = nullptr;
    QLabel* laHTMLStoreCharset = nullptr;
    TFancyComboBox* coHTMLCharset = nullptr;
    QFrame* paHTMLColor = nullptr;
    QPushButton* btnHTMLColor = nullptr;
    std::unique_ptr<TClientDataSet> cdsCharSets;

    // The colour shown on paHTMLColor.
    TColor HtmlColor() const { return FHtmlColor; }

protected:
    void FormCreate() override;
    void FormDestroy() override;

private:
    void CreateComponents();
    void CreatePages();
    QWidget* NewPage(const QString& Name, const QString& Caption, bool GroupBox, int HelpContext);
    void AddPageLabel(TDropDownPanelWLabels* Panel, const QString& LabelName, const QString& Caption,
                      QWidget* Page);
    TDropDownPanelWLabels* NewGroup(const QString& Name, const QString& Caption);

    // The value of a catalogue setting in the dialog's copy, by its value name.
    QVariant Value(const QString& Name) const;
    void SetValue(const QString& Name, const QVariant& Value);
    bool EntriesOpen() const;
    ITaskAssistantSettings* TaskAssistant() const;
    IToolbarSettings* ToolbarAssistant() const;
    QList<QCheckBox*> SearchInBoxes() const;
    QList<QCheckBox*> TaskPanelBoxes() const;

    void LoadCharsets();
    void ShowColourSchemePreview();
    void ShowSearchCategories(const QList<int>& Codes);
    QList<int> StoreSearchCategories() const;
    void SetHtmlColor(TColor Colour);
    void ApplyToolbarOrder();

    // Event handlers.
    void ddGeneralPreferencesLabelClick(QObject* Sender, const QString& LabelName,
                                        const QString& LabelCaption);
    void btnOKClick();
    void btnRestoreDefaultsClick();
    void coColourSchemeChange();
    void btnApplyColorSchemeClick();
    void chShowMUCategoriesClick();
    void chSearchAllCategoriesClick();
    void chSearchInDateRangeClick();
    void btnSelectSearchCategoriesClick();
    void ToggelShowTrayIcon();
    void rbCleanupClick();
    void rbLayoutLeftClick();
    void rbLayoutRightClick();
    void PlaceLayoutShape();
    void BrowseFolderInto(QLineEdit* Edit, const QString& Caption, const QString& Prompt);
    void btnMonitoredFolderClick();
    void btnExtractFolderClick();
    void btnExtportFolderClick();
    void btnClearExportFolderClick();
    void chHTMLStoreCharsetClick();
    void coHTMLCharsetClick();
    void btnHTMLColorClick();
    void grToobarButtonsDrawCell(int ARow, QPainter& Canvas, const QRect& Rect, bool Selected);
    void grToobarButtonsMouseDown(int X, int Y, bool& Handled);
    void grToobarButtonsDragOver(int X, int Y);
    void grToobarButtonsDragDrop();
    void btnResetToolbarClick();

    bool eventFilter(QObject* Watched, QEvent* Event) override;

    TPreferencesParts FParts;
    // The copy the dialog edits: catalogue values by value name, and the search options.
    QHash<QString, QVariant> FValues;
    TVeltraneSearchOptions FSearchOptions;
    // Restore defaults was chosen: Save puts the task pane's panels to their defaults first.
    bool FDefaultPanels = false;
    QList<bool> FPanelsVisible; // the task-panel boxes' copy
    int FPaneLayout = 4;        // the task pane's side in the copy
    int FDropRow = -1;
    QImage FCheckBitmap;
    QList<TToolbarButtonChoice> FButtonOrder;
    QHash<QString, QImage> FButtonBitmaps;
    TColor FHtmlColor = 0xFFFFFF;
    int FHelpContext = DefaultHelpContext;
    QList<TDropDownPanelWLabels*> FGroups;
    // The page of each label name.
    QHash<QString, QWidget*> FPages;
};

// The settings dialog over the running program's main data module and main window: made without an
// owner, opened at the page of PageLabelName ("laMail", "tsSearchOptions"; a name no panel holds leaves
// the first page open), shown modally and freed; the dialog's result.
int ShowPreferences(const QString& PageLabelName);

// The parts of the running program: the main window's layout, when there is one.
TPreferencesParts ProgramPreferencesParts();
