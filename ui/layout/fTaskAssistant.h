#pragma once

// The task pane beside the main area of the main window: nine collapsible panels of clickable labels,
// each label running a menu item of the main window or of its entry browser, enabled by the same rules
// as the toolbar. TfrmTaskAssistant is the pane; TGenericTaskAssistant, owned by the layout, places it on
// the left or the right, shows or hides it and its panels, and keeps these choices under "Layout" (this
// user and all computers).

#include "dMainVL.h"
#include "uCommandLinks.h"
#include "uMainWindowInterfaces.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;
class TDropDownPanelWLabels;

class TfrmTaskAssistant final : public QWidget, public IColourSchemeClient
{
    Q_OBJECT

public:
    static constexpr int PanelCount = 9;
    static constexpr int CollapsedHeight = 35;

    // In the colours of Main.
    TfrmTaskAssistant(const TdmMain& Main, const TCommandLinks& Links, QWidget* Parent = nullptr);
    ~TfrmTaskAssistant() override;

    // Runs the command of the label named LabelName (letter case counts); nothing for another name or
    // for a disabled label.
    void OnClickTaskAssistantLabel(QObject* Sender, const QString& LabelName, const QString& LabelCaption);
    void UpdateLabelStates(const TCommandStates& States);
    void ApplyColourScheme() override;

    // The panels in index order, "Create new entry" to "Sorting".
    const QList<TDropDownPanelWLabels*>& Panels() const noexcept { return FPanels; }
    // The panel's name in the settings.
    static QString PanelSettingsName(int Index);

    // Expands or collapses every category of the category browser's tree.
    std::function<void(bool Expand)> OnExpandCategories;

    QScrollArea* sb = nullptr;
    TDropDownPanelWLabels* ddNewEntry = nullptr;
    TDropDownPanelWLabels* ddCurrentEntry = nullptr;
    TDropDownPanelWLabels* ddMonitoredFolder = nullptr;
    TDropDownPanelWLabels* ddSelectionActions = nullptr;
    TDropDownPanelWLabels* ddSelectedEntries = nullptr;
    TDropDownPanelWLabels* ddBrowsing = nullptr;
    TDropDownPanelWLabels* ddCategories = nullptr;
    TDropDownPanelWLabels* ddBookmarks = nullptr;
    TDropDownPanelWLabels* ddSorting = nullptr;

private:
    struct TTaskLabel;
    void CreateComponents();
    // The labels of the panels, each with its command and the rule that enables it, in panel order.
    void CreateLabels();

    const TdmMain& FMain;
    const TCommandLinks& FLinks;
    QList<TDropDownPanelWLabels*> FPanels;
    std::vector<TTaskLabel> FLabels;
};

class TGenericTaskAssistant final : public ITaskAssistantSettings
{
public:
    static constexpr int LayoutLeft = 3;
    static constexpr int LayoutRight = 4;

    TGenericTaskAssistant(IMainWindowFrame& Window, const TdmMain& Main, const TCommandLinks& Links);
    ~TGenericTaskAssistant() override;

    TfrmTaskAssistant* TaskPane() const { return FTaskPane; }
    void UpdateLabelStates(const TCommandStates& States);
    void LoadSettings();
    void SaveSettings();

    int PaneLayout() const override { return FPaneLayout; }
    void SetLayout(int Value) override;
    bool PaneVisible() const override { return FPaneVisible; }
    void SetVisible(bool Value) override;
    bool IsPanelVisible(int Index) const override;
    void SetPanelVisible(int Index, bool Visible) override;
    void BeginPanelUpdate() override;
    void EndPanelUpdate() override;
    void ApplyDefaultPanels() override;

private:
    // Puts the pane's panel on the side of the layout (the right while none was set).
    void DockPane();

    IMainWindowFrame& FWindow;
    int FPaneLayout = 0;
    QPointer<TfrmTaskAssistant> FTaskPane;
    bool FPaneVisible = false;
    int FPanelUpdates = 0;
};
