#pragma once

#include "EngineVL.h"
#include "MessageDlg.h"
#include "dMainVL.h"
#include "fStatusBar.h"

#include <QPointer>

#include <memory>

class QAction;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QWidget;
class TBPageControl;
class TBTransparentButton;
class TCoolMenu;
class TEditMRUListObserver;
class TFolderFilesGridObserver;
class TFrameLabel;
class TObedientScrollingGrid;
class TResBitBtn;
class TResSpeedBtn3State;
class TdmMainMenus;

// The entry editor: the title, category, keywords, source and comments of one entry and, on its
// "Embedded files" page, the files of its working folder of which the selected ones are stored with it.
// The open-entries registry makes one per entry shown, binds it and either runs it as a modal window
// (with its own "Actions" menu bar and hint bar) or embeds it in the host window of open entries (no
// border, no hint bar: its hints go to the host's, and the host takes its menu).
//
// The editor follows its entry: the Save controls are enabled exactly while the entry is modified. Saving
// checks the title, the category, the number and size of the selected files, adds the source and the
// keywords to their MRU lists and stores the entry; a refusal or a failed store says why and keeps the
// editor open with its values. Every close (the buttons, the menu, Esc in a window, the window's close
// button, the registry) asks first when the entry holds unsaved changes. While a new entry works in the
// monitored folder, the notices of that folder's changes are off; once stored, its files move into the
// entry's own folder.
//
// A read-only editor (an entry the user may not modify) shows the entry with every command that would
// change it disabled, and its save refuses.
class TfrmEntry final : public TFrmStatusBar,
                        public IVeltraneDropTarget,
                        public IColourSchemeClient,
                        public IEntryObserver,
                        public IEntryEditor
{
    Q_OBJECT
    Q_INTERFACES(IVeltraneDropTarget IEntryObserver IEntryEditor)

public:
    // The largest number of files and of bytes one entry stores, and the size above which the user is
    // asked before a store.
    static constexpr int MaxSelectedFiles = 500;
    static constexpr qint64 MaxSelectedSize = 10'000'000;
    static constexpr qint64 LargeSelectedSize = 3'000'000;

    // Main: the main data module of the entry; Menus: the shared popup menus (its category menu).
    TfrmEntry(TdmMain& Main, TdmMainMenus& Menus, QWidget* Parent = nullptr);
    ~TfrmEntry() override;

    // ---- what the registry calls
    // Binds the editor to Entry and shows it; nullptr only forgets the entry (it is about to go).
    void SetEntryData(TEntryData* Entry) override;
    // Into the host's panel "paContainer" (the host itself when it has none), filling it.
    void EmbedIn(QObject* Host) override;
    void SetReadOnly(bool Value) override;
    void SetNewMode() override;
    void SetEditMode() override;
    void ShowModal() override;
    // Closes the editor; the close question decides.
    void DoFormClose() override;
    // Closes the editor as the close question answered Answer would, without asking: an unmodified
    // entry closes, No closes without saving, Yes saves first (a refusal or a failed store, each said
    // so, keeps it open), Cancel keeps it. True when it closed.
    bool CloseAnswered(TMsgDlgBtn Answer);

    TEntryData* Entry() const noexcept { return FEntry; }
    bool IsNewEntry() const noexcept { return FNewEntry; }
    bool IsEmbedded() const noexcept { return FEmbedded; }
    bool IsReadOnly() const noexcept { return FReadOnly; }
    bool MonitoringSuspended() const noexcept { return FMonitoringSuspension != nullptr; }

    // ---- the entry
    void ShowEntryData();
    // The texts of the controls into the entry (which tells its observers when one changed).
    void StoreEntryFields();
    void UpdateSaveButtons();
    // The password line and the captions of the password command.
    void ShowPasswordState();
    // The checks, the MRU lists and the store; false after a refusal or a failed store (each said
    // so). Whatever the result, the main window's entry browser refreshes.
    bool SaveEntry();
    void EntryChanged(TEntryData* Entry) override;

    // ---- commands
    // The shared category menu at the mouse; the category chosen becomes the entry's.
    void btnSelectCategoryClick();
    // An item of the category menu without sub-items that stands for a category.
    void CategoryItemClick(QAction* Item);
    void SaveEntryChanges();        // "Save"
    void SaveEntryChangesAndExit(); // "Save and close"
    void miAddClipboardContentsClick() { PasteIntoEntry(0); }
    void miAddClipboardContentsAsPlainTextClick() { PasteIntoEntry(3); }
    void miAddClipboardContentsAsHTMLClick() { PasteIntoEntry(2); }
    // The monitored folder's files moved into the working folder, each selected under the name it
    // arrived with.
    void miAddMonitoredFolderFilesClick();
    // The quick note's text saved into the working folder as the clipboard-text setting says.
    void miAddQuickNoteClick();
    // What DropComboTarget1 read, into the working folder, while the editor accepts drops.
    void DropComboTarget1Drop();
    // Removes the password, or asks a new one.
    void btnPasswordClick();
    void btnExploreClick();
    // The form's keys (F2 on the "Embedded files" page renames the current file); the host of an
    // embedded editor hands F2 on to it.
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;

    // ---- interfaces
    void ApplyColourScheme() override;
    // Standalone: FAcceptsDrops; embedded: what the window holding the editor says.
    bool AcceptsDrops() const override;
    void EnableDrops() override { FAcceptsDrops = true; }
    void DisableDrops() override { FAcceptsDrops = false; }

    // Nothing while embedded: the host keeps the placement.
    void ApplyPlacement() override;
    void SavePlacement() override;
    // Embedded, the hints go to the hint bar of the window that holds the editor.
    void ShowErrorHint(const QString& Text) override;
    void ShowInfoHint(const QString& Text) override;
    void ShowApplicationHint() override;

    // ---- components, each named as its member
    TCoolMenu* cmEntries = nullptr;
    QMenu* miCurrentEntry = nullptr; // "Actions"
    QAction* miAddClipboardContents = nullptr;
    QAction* miAddMonitoredFolderFiles = nullptr;
    QAction* miAddQuickNote = nullptr;
    QAction* miAddClipboardContentsAsPlainText = nullptr;
    QAction* miAddClipboardContentsAsHTML = nullptr;
    QAction* miPassword = nullptr;
    QAction* miSave = nullptr;
    QAction* miSaveAndClose = nullptr;
    QAction* miClose = nullptr;
    QFrame* paToolBar = nullptr;
    TBTransparentButton* btnAddClipboard = nullptr;
    TBTransparentButton* btnAddMonitoredFolderFiles = nullptr;
    TBTransparentButton* btnAddQuickNote = nullptr;
    TBTransparentButton* btnPasteAsText = nullptr;
    TBTransparentButton* btnPasteAsHTML = nullptr;
    TFrameLabel* laEntryID = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* edTitle = nullptr;
    TBPageControl* pc = nullptr;
    QWidget* tsBasic = nullptr;
    QWidget* tsFiles = nullptr;
    QLineEdit* edKeywords = nullptr;
    QFrame* paCategory = nullptr;
    QLabel* laCategory = nullptr;
    TResSpeedBtn3State* btnSelectCategory = nullptr;
    QLineEdit* edSource = nullptr;
    QPlainTextEdit* meComments = nullptr;
    QLabel* laPassword = nullptr;
    TResBitBtn* btnPassword = nullptr;
    TObedientScrollingGrid* grFolderFiles = nullptr;
    TResBitBtn* btnExplore = nullptr;
    TResBitBtn* btnSave = nullptr;
    TResBitBtn* btnCancel = nullptr;
    TDropComboTarget* DropComboTarget1 = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    // True when the editor may close: asks about unsaved changes and saves on Yes.
    bool FormCloseQuery();
    // The entry's folder stops being watched, its files go as the clean-up setting says (a protected
    // entry's always), and the registry frees it; an embedded editor then goes too.
    void FormClose();

    // Every way a dialog ends passes here: the close question first.
    void done(int Result) override;
    // Embedded, Esc is the host's.
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TdmMain& FMain;
    TdmMainMenus& FMenus;

    void CreateComponents();
    void CreateActionsMenu();
    void CreateToolbar();
    void CreateBasicPage();
    // The row of Explore folder, Save and close, and Close.
    QHBoxLayout* CreateButtons(QWidget* Body);
    // The clipboard into the working folder in that mode (0: the setting); the folder is read again.
    void PasteIntoEntry(quint8 Mode);
    // After files arrived in the working folder: the list reads it again and Names are selected.
    void FilesArrived(const QStringList& Names = {});
    // Saving refuses with a message: false.
    bool Refuse(const QString& Text, TMsgDlgType Type);
    bool MayStore() const;
    // After the store of a new entry made in the monitored folder: its files into its own folder.
    void LeaveMonitoredFolder();
    // The close question and the close, once.
    bool CloseEditor();
    // What the close question's Answer means for a modified entry: true when it may close.
    bool CloseQueryAnswered(TMsgDlgBtn Answer);
    TFrmStatusBar* HostForm() const;
    // The controls that change the entry, for the read-only state.
    QList<QObject*> ModifyingCommands() const;

    bool FAcceptsDrops = true;
    std::unique_ptr<TMonitoringSuspension> FMonitoringSuspension;
    bool FNewEntry = false;
    TEntryData* FEntry = nullptr;
    QPointer<TFolderFilesGridObserver> FFilesObserver;
    bool FEmbedded = false;
    std::unique_ptr<TEditMRUListObserver> FSourceObserver;
    std::unique_ptr<TEditMRUListObserver> FKeywordsObserver;
    bool FReadOnly = false;
    bool FClosed = false;
};
