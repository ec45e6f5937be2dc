#pragma once

// The pages of "Appearance / behaviour" but the toolbar's (ToolbarPage.h): colours, layout, tray bar
// options and task assistant panels.

#include "PreferencesPage.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TFancyComboBox;

// ---- "Colours"
struct TColoursControls
{
    QGroupBox* gbColours = nullptr;
    TFancyComboBox* coColourScheme = nullptr;
    QLabel* imgColourScheme = nullptr;
    QPushButton* btnApplyColorScheme = nullptr;
};

class TColoursPage final : public TPreferencesPage
{
public:
    TColoursPage(TPreferencesContext& Context, TColoursControls& Controls);
    void Load(const TPreferencesCopy& Copy) override;
    void Save(TPreferencesCopy& Copy) override;

private:
    void ShowColourSchemePreview();
    // "Apply colours": applied at once, and kept after Cancel.
    void btnApplyColorSchemeClick();

    TColoursControls& C;
};

// ---- "Layout": the task pane's side, chosen by its radio button or its picture
struct TLayoutControls
{
    QGroupBox* gbLayout = nullptr;
    QRadioButton* rbLayoutLeft = nullptr;
    QRadioButton* rbLayoutRight = nullptr;
    QLabel* imLayoutLeft = nullptr;
    QLabel* imLayoutRight = nullptr;
    QFrame* shapeLayout = nullptr;
};

class TLayoutPage final : public TPreferencesPage
{
public:
    TLayoutPage(TPreferencesContext& Context, TLayoutControls& Controls);
    void Load(const TPreferencesCopy& Copy) override;
    void Save(TPreferencesCopy& Copy) override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // The side of Id checked, and the frame around its picture.
    void ChooseSide(int Id);
    void PlaceLayoutShape();

    TLayoutControls& C;
    QButtonGroup* FSide = nullptr; // ids: PaneLayoutLeft, PaneLayoutRight
};

// ---- "Tray bar options"
struct TTrayBarControls
{
    QFrame* paTrayBarOptions = nullptr;
    QCheckBox* chShowInTrayBar = nullptr;
    QGroupBox* gbNotifications = nullptr;
    QCheckBox* chNotifyOnEntryChanges = nullptr;
    QCheckBox* chNotifyOnMonitoredFolderChanges = nullptr;
};

class TTrayBarPage final : public TPreferencesPage
{
public:
    TTrayBarPage(TPreferencesContext& Context, TTrayBarControls& Controls);
    void Load(const TPreferencesCopy& Copy) override;
    void Save(TPreferencesCopy& Copy) override;

private:
    void ToggelShowTrayIcon();

    TTrayBarControls& C;
};

// ---- "Task assistant panels", in panel order
struct TTaskPanelsControls
{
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
};

class TTaskPanelsPage final : public TPreferencesPage
{
public:
    // The panels of the task pane, one box each.
    static constexpr int PanelCount = 9;

    TTaskPanelsPage(TPreferencesContext& Context, TTaskPanelsControls& Controls);
    void Load(const TPreferencesCopy& Copy) override;
    void Save(TPreferencesCopy& Copy) override;

private:
    QList<QCheckBox*> TaskPanelBoxes() const;

    TTaskPanelsControls& C;
};
