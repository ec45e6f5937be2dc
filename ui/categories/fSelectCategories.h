#pragma once

#include "dMainVL.h"
#include "fStatusBar.h"

#include <QList>

class QFrame;
class QLabel;
class TBTreeView;
class TResBitBtn;
class TResSpeedBtn3State;

// The category picker over the tree of its main data module, fully expanded, each node holding its
// category's code. In several-selection mode (the start) the user ticks any number of categories and
// Select is always enabled; in single mode ("Select category") the user picks one and Select waits for
// it.
class TfrmSelectCategories final : public TFrmStatusBar, public IColourSchemeClient
{
    Q_OBJECT

public:
    static constexpr int ShortcutsClosedHeight = 25;
    static constexpr int ShortcutsOpenHeight = 169;

    // Main: the module whose categories and colours the picker shows; it must outlive the picker.
    explicit TfrmSelectCategories(TdmMain& Main, QWidget* Parent = nullptr);
    ~TfrmSelectCategories() override;

    void ApplyColourScheme() override;

    bool MultiSelect() const noexcept { return FMultiSelect; }
    // False: one category at a time, the caption "Select category", no key list.
    void SetMultiSelect(bool Value);
    // Selects the node of each code that names a category; other codes are ignored.
    void SetSelectedCodes(const QList<int>& Codes);
    // The codes of the selected categories, in the order they were selected.
    void GetSelectedCodes(QList<int>& Codes) const;
    QList<int> SelectedCodes() const;
    // The first selected category's code; 0 when none.
    int GetSelectedCode() const;

    void FillTree();
    void UpdateSelectButton();
    void btnSelectClick();
    void btnBrowseDownClick();
    void btnBrowseUpClick();

    TBTreeView* tv = nullptr;
    TResBitBtn* btnSelect = nullptr;
    TResBitBtn* btnCancel = nullptr;
    QFrame* paShortcuts = nullptr;
    TResSpeedBtn3State* btnBrowseDown = nullptr;
    TResSpeedBtn3State* btnBrowseUp = nullptr;
    QLabel* laHint = nullptr;
    QWidget* paKeys = nullptr; // the key list below laHint

protected:
    void FormShow() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TdmMain& FMain;
    bool FMultiSelect = true;
};

// The picker over Owner on the categories of Main in several-selection mode, preselected with Codes:
// true on Select with the codes picked in Codes (possibly none), false on Cancel leaving Codes as they
// were.
bool SelectCategories(TdmMain& Main, QWidget* Owner, QList<int>& Codes);
// The picker over Owner on the categories of Main in single mode: true on Select with the category's
// code in Code, false on Cancel leaving Code as it was.
bool SelectCategory(TdmMain& Main, QWidget* Owner, int& Code);
