#pragma once

// TfrmMRUList: the drop-down of the most-recently-used lists, shown under an edit by its observer
// (TEditMRUListObserver). It is a frameless child of the edit's window, raised above its siblings, so
// the edit keeps the keyboard while the list shows; the list never takes the focus. A grid of one
// column shows the list's entries ("text"), the row under the mouse being the current one, and a size
// grip at the bottom sizes the drop-down. At most one exists at a time, in frmMRUList.

#include "bClasses.h"

#include <QFrame>

#include <functional>

class QPainter;
class QRect;
class TDBOwnerDrawnGrid;
class TSizeGripPanel;

class TfrmMRUList final : public QFrame, public IMRUListForm
{
    Q_OBJECT

public:
    // The vertical room of the frame around the grid and the grip: three pixels above and below.
    static constexpr int FrameHeight = 6;

    // A hidden drop-down on Parent (the edit's window), which becomes frmMRUList.
    explicit TfrmMRUList(QWidget* Parent);
    // Clears frmMRUList when it refers to this form.
    ~TfrmMRUList() override;

    TDBOwnerDrawnGrid* gr = nullptr;
    TSizeGripPanel* SizeGripPanel1 = nullptr;

    // Told of a plain left click on the grid (its current row is the one under the mouse); the click
    // goes no further. Set by the observer that shows the drop-down.
    std::function<void()> OnListClick;
    // Told when the drop-down is closed by its window (closeEvent).
    std::function<void()> OnClose;

    void SetListColours(std::int32_t HighlightStart, std::int32_t HighlightEnd,
                        std::int32_t SizeGripColour) override;

protected:
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FormResize();
    void grDrawCell(int ARow, QPainter& Canvas, const QRect& Rect);
    void grMouseMove(int X, int Y);
};

// The drop-down while one exists.
extern TfrmMRUList* frmMRUList;
