#pragma once

#include "ObedientStringGrid.h"
#include "dMainVL.h"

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
class QFrame;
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
class TEntryFilesGridObserver;
class TFancyComboBox;
class TResBitBtn;
class TResSpeedBtn3State;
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
class TfrmEntryBrowser final : public QWidget, public IColourSchemeClient
{
    Q_OBJECT

public:
    static constexpr int CollapsedRowHeight = 16;
    static constexpr int MarkAreaWidth = 100;
    // Searching without keys asks first when more entries than this would be fetched.
    static constexpr int LargeResultQuestionLimit = 1000;

    explicit TfrmEntryBrowser(TdmConnection& Connection, QWidget* Parent = nullptr);
    ~TfrmEntryBrowser() override;

    // ---- filling the list
    // Runs the search of Options (or, without, the browser's own copy of the last options) and shows
    // the result; options whose keys do not parse are not adopted (the warning shows once).
    void DoSearch(const TVeltraneSearchOptions* Options = nullptr);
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
    // Moves the marked entries to the category (the engine checks the rights, refreshes and tells).
    void MoveMarkedEntriesToCategory(int CategoryCode);
    // The row under a bookmark being dragged, painted with the lighter gradient; -1 none.
    void SetDropTargetRow(int Row);
    int DropTargetRow() const noexcept { return FDropTargetRow; }
    bool ViewActionsEnabled() const noexcept { return FViewActionsEnabled; }
    bool MarkingEnabled() const noexcept { return FMarkingEnabled; }
    // The view and edit items shown or hidden, with the files' popup and their opening by double click
    // (the entry picker turns them off).
    void SetViewActionsEnabled(bool Value);
    // Rows may be marked (the entry picker turns it off).
    void SetMarkingEnabled(bool Value) { FMarkingEnabled = Value; }

    // ---- seams to the window around the browser
    // After every change of marks, result or order: the main window's action states by default.
    std::function<void()> OnRefreshActionStates;
    // Whether the open-entries window shows (the focus then stays there after a search); none by default.
    std::function<bool()> IsOpenEntriesWindowShowing;
    // "Options": the settings dialog at its search-options page; by default the main window's
    // settings dialog.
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
    // The entry commands' menu; the commands behind most of its items come with the browser's commands.
    TCoolPopupMenu* popEntries = nullptr;
    QAction* miViewentry = nullptr;
    QAction* miEditEntry = nullptr;
    QMenu* miEN_MarkedEntries = nullptr;
    QAction* acEN_MergeEntries = nullptr;
    QAction* acEN_ToggleAutoExpand = nullptr;
    QAction* acEN_SortByLastModifiedDesc = nullptr;
    QAction* acEN_SortByCreationOrderAsc = nullptr;
    QAction* acEN_SortByCreationOrderDesc = nullptr;
    QAction* acEN_SortByTitle = nullptr;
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
    void miEditEntryClick();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    void CreateComponents();
    void CreateMenus();
    void FormShow();
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void GridDrawCell(int ARow, QPainter& Canvas, const QRect& Rect, TGridDrawState State);
    void DrawDetail(QPainter& Canvas, const QRect& Rect, TClientDataSet& Row) const;
    void GridSelectCell(int ARow);
    void GridAfterScroll();
    void dsSearchDataChange();
    void LoadCurrentEntryFiles();
    void RefreshActionStates();
    void ClearMarks();
    // Drops the marks of entries the result no longer holds.
    void KeepMarksInResult();
    int CodeOfRow(int Row) const;
    QString CategoryPathText(int Code) const;

    TdmConnection& FConnection;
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
    std::unique_ptr<TEntryFiles> FEntryFiles;
    TEntryFilesGridObserver* FEntryFilesObserver = nullptr; // owned by FEntryFiles
    QList<QAction*> FSortActions;
};
