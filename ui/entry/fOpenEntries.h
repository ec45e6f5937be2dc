#pragma once

#include "EngineVL.h"
#include "dMainVL.h"
#include "fStatusBar.h"

#include <QPointer>

class QAction;
class QActionGroup;
class QFrame;
class QMenu;
class QStackedLayout;
class TCoolMenu;
class TfrmEntry;

// The window of the entries open for editing while "Edit multiple entries" is on: one embedded entry
// editor per open entry, the one in front chosen in the radio menu "Open entries", with the front
// editor's "Actions" menu in the window's menu bar beside it. The open-entries registry makes the
// window with the first entry it opens and releases it with the last one; the editors belong to the
// window (their entries to the registry).
//
// The entries, their registry and the colours are those of the window's main data module.
//
// Esc, "Hide!" and the activation of another window of the program hide the window with every editor
// and its unsaved changes intact. The window's close button closes the open entries: each editor with
// unsaved changes is asked about first (Yes, No, Cancel), and a Cancel keeps every entry open.
class TfrmOpenEntries final : public TFrmStatusBar,
                              public IVeltraneDropTarget,
                              public IColourSchemeClient,
                              public IEntryObserver,
                              public IOpenEntriesHost
{
    Q_OBJECT
    Q_INTERFACES(IVeltraneDropTarget IEntryObserver IOpenEntriesHost)

public:
    // Main: the module whose registry of open entries the window serves; it must outlive the window.
    explicit TfrmOpenEntries(TdmMain& Main, QWidget* Parent = nullptr);
    ~TfrmOpenEntries() override;

    // ---- what the registry calls
    // Observes the entry and adds its item, checked, at the end of "Open entries".
    void AddOpenEntry(TOpenEntry& Entry) override;
    // Brings the editor of Code to the front on the page the former front editor showed, and shows the
    // window.
    void ShowOpenEntry(int Code) override;
    // Its items go and the most recently opened other entry comes to the front.
    void RemoveOpenEntry(int Code) override;

    // The editor of the open entry Code; nullptr when none.
    TfrmEntry* FindEditor(int Code) const;
    TfrmEntry* GetActiveEditor() const { return FindEditor(FCurrentCode); }
    // The item of "Open entries" for Code; nullptr when none.
    QAction* FindMenuItem(int Code) const;
    int CurrentCode() const noexcept { return FCurrentCode; }

    // Closes every open entry. Each editor with unsaved changes comes to the front and is asked
    // whether to save them (Yes, No, Cancel), all before anything closes: a Cancel keeps every entry
    // open. Then the entries answered Yes are saved, a refused or failed save keeping that entry and
    // those after it open, and the entries close. True when none is left open.
    bool CloseOpenEntries();

    // The front entry's changes show in the merged "Actions" menu.
    void EntryChanged(TEntryData* Entry) override;
    void ApplyColourScheme() override;
    bool AcceptsDrops() const override { return FAcceptsDrops; }
    void EnableDrops() override { FAcceptsDrops = true; }
    void DisableDrops() override { FAcceptsDrops = false; }

    void miHideClick() { hide(); }
    void OpenEntryItemClick(QAction* Item);

    // ---- components, each named as its member
    TCoolMenu* cmEntries = nullptr;
    QMenu* miOpenEntries = nullptr;
    QAction* miHide = nullptr;
    QFrame* paContainer = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    // Hides the window when another window of the program became active.
    void FormDeactivate();
    void hideEvent(QHideEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void MergeMenu(TfrmEntry* Editor);
    void UnmergeMenu();
    TOpenEntries* Registry() const;

    TdmMain& FMain;
    bool FAcceptsDrops = true;
    int FCurrentCode = -1;
    QStackedLayout* FStack = nullptr;
    QActionGroup* FEntryItems = nullptr;
    QPointer<QAction> FMergedMenu; // the front editor's "Actions" in the menu bar
};

// The window of open entries while the registry of Main holds it, else nullptr.
TfrmOpenEntries* frmOpenEntries(const TdmMain& Main);
// True when the window of open entries of Main exists and shows.
bool IsOpenEntriesWindowShowing(const TdmMain& Main);
