#pragma once

#include "fStatusBar.h"
#include "preferences/AppearancePages.h"
#include "preferences/ExportPages.h"
#include "preferences/FilePages.h"
#include "preferences/GeneralPages.h"
#include "preferences/PreferencesPage.h"
#include "preferences/ToolbarPage.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QFrame;
class QPushButton;
class QScrollArea;
class TDropDownPanelWLabels;
class TFrameLabel;

// The components of the pages, each named as its member (the pages' headers list them).
struct TPreferencesControls : TDragDropControls,
                              TEntryBrowsingControls,
                              TEntryEditingControls,
                              TEntrySelectionControls,
                              TTextHandlingControls,
                              TMostUsedCategoriesControls,
                              TSearchOptionsControls,
                              TLimitsControls,
                              TColoursControls,
                              TLayoutControls,
                              TTrayBarControls,
                              TTaskPanelsControls,
                              TToolbarControls,
                              TTemporaryFilesControls,
                              TFoldersControls,
                              TMailControls,
                              THtmlControls
{
};

// The settings dialog "Settings": the application settings of its main data module, the search options,
// the task pane's side and panels and the toolbar's buttons, on seventeen pages reached through the
// labels of four drop-down panels. The dialog edits a copy: its controls are filled from the settings
// when it is made, and Save checks every field first and only then applies them all and writes them to
// the settings store; a refused field leaves the settings as they were and the dialog open. Cancel
// leaves the settings as they were, except for what "Apply colours", "Reset toolbar" and "Clear !" did
// at once. "Restore defaults" puts the defaults into the dialog's copy (folders, mail address, SMTP host
// and backup folder keep their values), to be saved or cancelled as any edit.
class TFrmPreferences final : public TFrmStatusBar, public TPreferencesControls
{
    Q_OBJECT

public:
    // The help context of the dialog when no page is shown.
    static constexpr int DefaultHelpContext = 20;
    // The height of a toolbar-grid row.
    static constexpr int ToolbarRowHeight = TToolbarPage::RowHeight;

    // Main: the main data module whose settings the dialog edits; it must outlive the dialog.
    explicit TFrmPreferences(TdmMain& Main, TPreferencesParts Parts = {}, QWidget* Parent = nullptr);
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
    void FillToolbarGrid() { FToolbar->FillToolbarGrid(); }
    void ResetToolbar() { FToolbar->ResetToolbar(); }
    // Moves the grid's row From to position To; the rows between shift by one.
    void MoveToolbarRow(int From, int To) { FToolbar->MoveToolbarRow(From, To); }
    const QList<TToolbarButtonChoice>& ToolbarOrder() const { return FToolbar->ToolbarOrder(); }
    int DropRow() const { return FToolbar->DropRow(); }

    // ---- components, each named as its member; the pages' own come from TPreferencesControls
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

    // The colour shown on paHTMLColor.
    TColor HtmlColor() const { return FHtml->HtmlColor(); }

protected:
    void FormCreate() override;

private:
    void CreateComponents();
    void CreateButtons();
    void CreatePages();
    TDropDownPanelWLabels* NewGroup(const QString& Name, const QString& Caption);
    // Page, with the label LabelName in the index's group Group.
    template <typename TPage>
    TPage* AddPage(TDropDownPanelWLabels* Group, const QString& LabelName, const QString& Caption,
                   std::unique_ptr<TPage> Page);
    // What Save applies besides the catalogue: the task pane's side and panels, and the toolbar.
    void ApplyPaneAndToolbar();

    // Event handlers.
    void ddGeneralPreferencesLabelClick(QObject* Sender, const QString& LabelName,
                                        const QString& LabelCaption);
    void btnOKClick();
    void btnRestoreDefaultsClick();

    TPreferencesContext FContext;
    // The pages in the order of the index, which is the order of Load and of Save's checks.
    std::vector<std::unique_ptr<TPreferencesPage>> FPageList;
    TToolbarPage* FToolbar = nullptr;
    THtmlPage* FHtml = nullptr;
    int FHelpContext = DefaultHelpContext;
    QList<TDropDownPanelWLabels*> FGroups;
    // The page of each label name.
    QHash<QString, QWidget*> FPages;
};

// The settings dialog over Main and the main window's layout, when there is one: made without an owner,
// opened at the page of PageLabelName ("laMail", "tsSearchOptions"; a name no panel holds leaves the first
// page open), shown modally and freed; the dialog's result.
int ShowPreferences(TdmMain& Main, const QString& PageLabelName, IMainWindowLayout* Layout = nullptr);

// The parts of the running program over Main: the main window's layout, when there is one, and the
// category picker on the categories of Main.
TPreferencesParts ProgramPreferencesParts(TdmMain& Main, IMainWindowLayout* Layout = nullptr);
