#pragma once

#include "dMainVL.h"

#include <QWidget>

#include <functional>
#include <memory>

class ISideBrowserForm;
class QPainter;
class TGenericBrowser;
class TClientDataSet;
class TDBOwnerDrawnGrid;
class TdmBookmarkSets;
class TdmMain;

// The list of every bookmark set, ordered by name, one owner-drawn row per set. As the main window's
// side browser a change of the current set lists that set in the entry browser (OnBrowseSet); the
// manager and the select dialog embed it with NotifyHost off.
class TfrmBookmarkSetBrowser final : public QWidget, public IColourSchemeClient
{
    Q_OBJECT

public:
    // Loads every set through the connection of Main, which must outlive the form, in its colours.
    explicit TfrmBookmarkSetBrowser(TdmMain& Main, QWidget* Parent = nullptr);
    ~TfrmBookmarkSetBrowser() override;

    // The code of the current set; -1 without one.
    int GetCurrentSetCode() const;
    // Makes the set of that code current; nothing when there is none.
    void LocateSet(int Code);
    // The grid stops following the sets (inside its update bracket) / follows them again.
    void DetachDataset();
    void AttachDataset();
    void RememberCurrentSet();
    void RestoreCurrentSet();
    // The sets become a copy of Data's (a manager's after it saved); the current set stays current.
    void ReloadFrom(const TClientDataSet& Data);
    TClientDataSet& GetDataset() const;
    // The form's own module of the sets (the manager applies its changes).
    TdmBookmarkSets& BookmarkSets() const noexcept { return *FBookmarkSets; }
    void ApplyColourScheme() override;

    // True: a change of the current set calls OnBrowseSet with its code.
    bool NotifyHost() const noexcept { return FNotifyHost; }
    void SetNotifyHost(bool Value) { FNotifyHost = Value; }
    // Lists a set in the entry browser (the side-browser host's BrowseBookmarkSet).
    std::function<void(int Code)> OnBrowseSet;

    TDBOwnerDrawnGrid* gr = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void FormShow();
    void grDrawCell(int ARow, QPainter& Canvas, const QRect& Rect, bool Selected);
    void grAfterScroll();

    TdmMain& FMain;
    std::unique_ptr<TdmBookmarkSets> FBookmarkSets;
    bool FNotifyHost = true;
    int FRememberedSet = -1;
};

// The side-browser form of the bookmark-set browser, parented to Parent, browsing through Host.
std::unique_ptr<ISideBrowserForm> CreateBookmarkSetSideBrowser(QWidget* Parent, TGenericBrowser& Host,
                                                               TdmMain& Main);
