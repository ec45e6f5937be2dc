#pragma once

#include "ObedientStringGrid.h"
#include "dMainVL.h"
#include "fPersistent.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QDrag;
class QFrame;
class QMimeData;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class TClientDataSet;
class TCoolPopupMenu;
class TCustomDrawnSplitter;
class TDBOwnerDrawnGrid;
class TEditMRUListObserver;
class TEntryFiles;
class TEntryManager;
class TEntryFilesGridObserver;
class TFancyComboBox;
class TResBitBtn;
class TResSpeedBtn3State;
enum class TSearchOutcome : quint8;
class IEntryBrowserHost;
class TdmConnection;
class TdmSearch;

// The private type of a drag of entries out of the main window's entry grid. Side browsers take a drop
// only when it carries this type and comes from that grid; anything else (files from a file manager) is
// left to the window's own drop handling.
inline constexpr QLatin1StringView EntryDragMimeType{"application/x-lorvane-entries"};

// A window that embeds an entry browser and wants to know when the browser's current entry or its data
// changed (the entry picker).
class IEntryPickerHost
{
public:
    virtual ~IEntryPickerHost() = default;
    virtual void EntryPickerDataChanged() = 0;
};

// The list of entries: a search bar (the keys with the recent searches under them, the operator, the
// options), one owner-drawn row per entry of the current result, the stored files of the highlighted
// entry in a panel below, and the record count. A result comes from a key search, a browsed category or
// a browsed bookmark set, always through the browser's own search module.
//
// Marks (the user's multiple selection) are kept as entry codes in the order they were marked: sorting,
// searching again and refreshing keep the same entries marked, and entries that left the result lose
// their marks. Rows are 16 pixels high; the expanded row (the highlighted one while auto-expand is on)
// shows the keywords, category path, source, creation date and comments. Painting and measuring touch
// only the rows in view and the expanded row, whatever the size of the result.
//
// Keys: Ctrl+F shows the search bar, Esc in the search box hides it. Inside a window that previews keys
// (the main window, the entry picker) the window sees them first and its own Ctrl+F is the one that runs.
class TfrmEntryBrowser final : public QWidget, public IColourSchemeClient, public IEmbeddedKeyPreview
{
    Q_OBJECT

public:
    static constexpr int CollapsedRowHeight = 16;
    static constexpr int MarkAreaWidth = 100;
    // Searching without keys asks first when more entries than this would be fetched.
    static constexpr int LargeResultQuestionLimit = 1000;

    // Main is the main data module whose entries, settings and colours the browser shows; Host is the
    // window the browser serves (its commands, side browser and bookmark set); without one the browser
    // stands on its own.
    explicit TfrmEntryBrowser(TdmMain& Main, QWidget* Parent = nullptr, IEntryBrowserHost* Host = nullptr);
    ~TfrmEntryBrowser() override;

    // ---- filling the list
    // Runs the search of Options (or, without, the browser's own copy of the last options) and shows
    // the result; answers what the search came to. Options whose keys the search refuses are not adopted
    // (its warning shows once); taken ones become the browser's copy and Adopted runs, before the result
    // shows (also when the search fails outright).
    TSearchOutcome DoSearch(const TVeltraneSearchOptions* Options = nullptr,
                            const std::function<void()>& Adopted = {});
    // The entries of one category alone (no sub-categories), within the application's date range.
    void BrowseCategory(int Code);
    // The entries of one bookmark set.
    void BrowseBookmarkSet(int Code);
    // The same search again, keeping marks, the current entry and the top row; never shows a message.
    void RefreshKeepingSelection();
    // The search command: the button "Search!" and Enter in the keys.
    void btnSearchClick();

    // ---- the current entry and the result
    // 0 while there is no current entry.
    int GetCurrentEntryCode() const;
    int GetCurrentEntryCategory() const;
    void LocateEntry(int Code);
    void GoToRow(int Row);
    TClientDataSet* GetResultSet() const;
    int GetResultCount() const;
    TdmSearch& SearchModule() const noexcept { return *FSearchModule; }
    const TVeltraneSearchOptions& LastSearchOptions() const noexcept { return FSearchOptions; }

    // ---- marks
    int GetMarkedCount() const { return int(FMarks.size()); }
    // The codes of the marked entries, in the order they were marked.
    QList<int> GetMarkedEntryCodes() const { return FMarks; }
    bool IsRowMarked(int Row) const;
    void SetRowMarked(int Row, bool Value);
    void ToggleCurrentMark();
    void MarkAll();
    void UnmarkAll();
    void InvertMarks();
    // Marks the entries of Codes that the result holds, in the order of Codes.
    void RestoreMarks(const QList<int>& Codes);

    // ---- the grid and the panels
    void BeginGridUpdate();
    void EndGridUpdate();
    void ShowSearchBar();
    void HideSearchBar();
    void ShowEntryFiles();
    void HideEntryFiles();
    void UpdateActionStates();
    void UpdateActionChecks();
    void ApplyColourScheme() override;

    // ---- rows
    void SetAutoExpand(bool Value);
    bool AutoExpand() const noexcept { return FAutoExpand; }
    void ExpandRow(int Row);
    void CollapseRow(int Row);
    int ExpandedRow() const noexcept { return FExpandedRow; }
    int TextLeft() const noexcept { return FTextLeft; }
    int GetExpandedRowHeight(int Row) const;
    int GetCollapsedRowHeight(int) const { return CollapsedRowHeight; }
    QRect GetPlusMinusRect(int Row) const;
    QRect GetMarkRect(int Row) const;
    void RepaintMarkArea(int Row);
    void OpenCurrentEntry();
    // The width of a row of the list in a grid of Font that shows all of its expanded parts side by
    // side: the captions, the source, its creation date. Narrower rows give up the date.
    static int WholeRowWidth(const QFont& Font);
    // Moves the marked entries to the category (the engine checks the rights, refreshes and tells).
    void MoveMarkedEntriesToCategory(int CategoryCode);
    // The row under a bookmark being dragged, painted with the lighter gradient; -1 none.
    void SetDropTargetRow(int Row);
    int DropTargetRow() const noexcept { return FDropTargetRow; }
    bool ViewActionsEnabled() const noexcept { return FViewActionsEnabled; }
    bool MarkingEnabled() const noexcept { return FMarkingEnabled; }
    // The view, edit, explore, password and addition items shown or hidden, with the files' popup and
    // their opening by double click (the entry picker turns them off). Items hidden here stay hidden
    // whatever the menu's own rules say.
    void SetViewActionsEnabled(bool Value);
    // Rows and files may be marked: the marking items shown and their commands enabled (the entry
    // picker turns it off).
    void SetMarkingEnabled(bool Value);

    // ---- the commands
    // Before the entry menu opens: false (no menu) without rows; else the items' rules applied.
    bool popEntriesPopup();
    void acEN_ViewEntryExecute();
    void acEN_EditEntryExecute();
    void acEN_ExploreEntryExecute();
    void acEN_GoToCategoryExecute();
    void acEN_AddPasswordExecute() { ChangePassword(true); }
    void acEN_RemovePasswordExecute() { ChangePassword(false); }
    void miAddClipboardContentsClick() { AddClipboardContents(0); }
    void miAddClipboardContentsAsHTMLClick() { AddClipboardContents(2); }
    void miAddClipboardContentsAsPlainTextClick() { AddClipboardContents(3); }
    void miAddMonitoredFolderFilesClick();
    void acEN_ExtractEntriesExecute();
    void acEN_MergeEntriesExecute();
    void acEN_DeleteEntriesExecute();
    void miMoveToCategoryClick();
    void miMailClick();
    void miHTMLExportClick();
    void miAddToDefaultBookmarksClick();
    void miAddToNewBookmarkSetClick();
    void miAddToExistingBookmarkSetClick();
    void miRemoveBookmarksClick();
    // One line "[ code. title ]" per marked entry, in marking order, each followed by a line break.
    QString BuildMarkedEntriesText() const;

    // ---- drags from the entry grid
    // A drag the grid detected from a press at (X, Y): only the main window's browser starts one, with
    // marked entries while the categories show, with the pressed row while the bookmark sets show.
    void grBeginDrag(Qt::MouseButton Button, int X, int Y);
    void grDragOver(QObject* Source, const QMimeData* Data, int X, int Y, bool& Accept);
    void grDragDrop(QObject* Source, const QMimeData* Data, int X, int Y);
    void grEndDrag();
    // Runs a drag started from the grid until it ends; by default QDrag::exec with the move action.
    std::function<void(QDrag& Drag)> OnExecDrag;

    // ---- seams to the window around the browser
    // After every change of marks, result or order: the main window's action states by default.
    std::function<void()> OnRefreshActionStates;
    // Whether the open-entries window shows (the focus then stays there after a search); none by default.
    std::function<bool()> IsOpenEntriesWindowShowing;
    // "Options": the settings dialog at its search-options page; by default the user interface's
    // settings dialog (IUiServices::ShowPreferences).
    std::function<void(const QString& Page)> OnShowPreferences;

    // ---- components, each named as its member
    QFrame* paSearch = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* edSearch = nullptr;
    TResBitBtn* btnSearch = nullptr;
    QLabel* Label1 = nullptr;
    TFancyComboBox* coSearchOperator = nullptr;
    TResBitBtn* btnSearchOptions = nullptr;
    TCustomDrawnSplitter* splBrowseFiles = nullptr;
    QFrame* paBrowsedEntries = nullptr;
    TDBOwnerDrawnGrid* gr = nullptr;
    QFrame* paEntryFiles = nullptr;
    TObedientScrollingGrid* grEntryFiles = nullptr;
    QFrame* paBrowseButtons = nullptr;
    QLabel* laRecordCount = nullptr;
    TResSpeedBtn3State* btnBrowseDown = nullptr;
    TResSpeedBtn3State* btnBrowseUp = nullptr;
    // The entry commands: the actions of alEntries and the menu popEntries, whose items run them.
    QObject* alEntries = nullptr;
    QAction* acEN_ViewEntry = nullptr;
    QAction* acEN_EditEntry = nullptr;
    QAction* acEN_ExploreEntry = nullptr;
    QAction* acEN_GoToCategory = nullptr;
    QAction* acEN_AddPassword = nullptr;
    QAction* acEN_RemovePassword = nullptr;
    QAction* acEN_ExtractEntries = nullptr;
    QAction* acEN_MergeEntries = nullptr;
    QAction* acEN_DeleteEntries = nullptr;
    QAction* acEN_SelectThis = nullptr;
    QAction* acEN_SelectAll = nullptr;
    QAction* acEN_SelectNone = nullptr;
    QAction* acEN_InvertSelection = nullptr;
    QAction* acEN_ToggleAutoExpand = nullptr;
    QAction* acEN_SortByLastModifiedDesc = nullptr;
    QAction* acEN_SortByCreationOrderAsc = nullptr;
    QAction* acEN_SortByCreationOrderDesc = nullptr;
    QAction* acEN_SortByTitle = nullptr;
    TCoolPopupMenu* popEntries = nullptr;
    QAction* miViewentry = nullptr;
    QAction* miEditEntry = nullptr;
    QAction* miExploreEntryFolder = nullptr;
    QAction* miGoToCategory = nullptr;
    QAction* miPasswordProtect = nullptr;
    QAction* miRemovePassword = nullptr;
    QAction* N1 = nullptr;
    QAction* miAddClipboardContents = nullptr;
    QAction* miAddClipboardContentsAsHTML = nullptr;
    QAction* miAddClipboardContentsAsPlainText = nullptr;
    QAction* miAddMonitoredFolderFiles = nullptr;
    QAction* miSeparator1 = nullptr;
    QMenu* miEN_MarkedEntries = nullptr;
    QAction* Extractselectedentries1 = nullptr;
    QAction* miMergeSelected = nullptr;
    QAction* miMoveToCategory = nullptr;
    QAction* miDeleteSelected = nullptr;
    QAction* miSeparatorMail = nullptr;
    QAction* miMail = nullptr;
    QAction* miHTMLExport = nullptr;
    QAction* miSeparatorBookmark1 = nullptr;
    QAction* miAddToDefaultBookmarks = nullptr;
    QAction* miAddToExistingBookmarkSet = nullptr;
    QAction* miAddToNewBookmarkSet = nullptr;
    QAction* miSeparatorBookmark2 = nullptr;
    QAction* miRemoveBookmarks = nullptr;
    QMenu* miSelect = nullptr;
    QAction* miSelectHighlightedEntry = nullptr;
    QAction* miSelectAllEntries = nullptr;
    QAction* miSelectNoneEntries = nullptr;
    QAction* miInvertSelectionEntries = nullptr;
    QAction* miSeparator3 = nullptr;
    QAction* Autoexpandselectedentry1 = nullptr;
    QMenu* miSort = nullptr;
    QAction* miSortByDate = nullptr;
    QAction* miSortByCreationOrder = nullptr;
    QAction* miSortByReverseCreationOrder = nullptr;
    QAction* miSortByTitle = nullptr;
    TCoolPopupMenu* popEntryFiles = nullptr;
    QAction* miOpenCurrent = nullptr;
    QMenu* miSelectFiles = nullptr;
    QAction* miSelectHighlightedFile = nullptr;
    QAction* miSelectAllFiles = nullptr;
    QAction* miSelectNoneFiles = nullptr;
    QAction* miInvertSelectionFiles = nullptr;
    QAction* miExtractSelected = nullptr;
    TEntryFiles& EntryFiles() const noexcept { return *FEntryFiles; }

    // Handlers, public for the key and mouse tables of the tests.
    void GridKeyDown(int& Key, TShiftState Shift);
    void GridMouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y, bool& Handled);
    void GridDoubleClick();
    void acEN_SortByXXXExecute(int Order);
    void acEN_ToggleAutoExpandExecute();
    void popEntryFilesPopup();
    void miOpenCurrentClick();
    void miExtractSelectedClick();

    // The browser's keys, after the window around it saw them (or, in a window that previews nothing,
    // from its own preview).
    void EmbeddedKeyDown(int& Key, Qt::KeyboardModifiers Shift, QWidget* Receiver) override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    void CreateComponents();
    void CreateMenus();
    void CreateEntryActions();
    void CreateEntryMenu();
    void CreateEntryFilesMenu();
    void FormShow();
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void GridDrawCell(int ARow, QPainter& Canvas, const QRect& Rect, TGridDrawState State);
    void DrawDetail(QPainter& Canvas, const QRect& Rect, TClientDataSet& Row) const;
    void GridSelectCell(int ARow);
    void GridAfterScroll();
    void dsSearchDataChange();
    void LoadCurrentEntryFiles();
    // The files of the result, read on demand so far, all read once the grid has painted.
    void ReadAllFilesAfterPaint();
    void RefreshActionStates();
    void ClearMarks();
    // Drops the marks of entries the result no longer holds.
    void KeepMarksInResult();
    int CodeOfRow(int Row) const;
    QString CategoryPathText(int Code) const;
    // Which side browser shows (0 none) and the bookmark set it shows (-1 none), from the host.
    int VisibleSideBrowser() const;
    int CurrentBookmarkSet() const;
    // This browser is the main window's: it starts drags.
    bool IsMainEntryBrowser() const;
    QString TitleOfEntry(int Code) const;
    void AddClipboardContents(quint8 PasteMode);
    void SetCurrentPasswordProtected(bool Value);
    // The password added (Protect) or removed: the result of the save reported.
    void ChangePassword(bool Protect);
    void StartEntryDrag();
    // Tells the user and answers false when one of the marked entries is open in an editor.
    bool RefuseOpenEntries(const QList<int>& Codes, const QString& Message) const;
    void AddToBookmarkSet(const QList<int>& Codes, int SetCode);
    // The module's entry manager (nullptr before it is made).
    TEntryManager* Manager() const;
    // A success notice of an entry command, while "Notify when entries are changed" is on.
    void Notify(const QString& Text) const;

    TdmMain& FMain;
    TdmConnection& FConnection;
    IEntryBrowserHost* FHost = nullptr;
    std::unique_ptr<TdmSearch> FSearchModule;
    TVeltraneSearchOptions FSearchOptions;
    QList<int> FMarks;    // entry codes, in the order they were marked
    QSet<int> FMarkedSet; // the same codes, for the painting
    int FDropTargetRow = -1;
    std::unique_ptr<TEditMRUListObserver> FSearchHistoryObserver;
    QImage FMarkBitmap, FKeyBitmap, FPlusBitmap, FMinusBitmap;
    int FTextLeft = 100;
    int FExpandedRow = -1;
    bool FViewActionsEnabled = true;
    bool FMarkingEnabled = true;
    bool FAutoExpand = false;
    bool FShown = false;
    bool FSearched = false;
    std::unique_ptr<TEntryFiles> FEntryFiles;
    TEntryFilesGridObserver* FEntryFilesObserver = nullptr; // owned by FEntryFiles
    QList<QAction*> FSortActions;
};
