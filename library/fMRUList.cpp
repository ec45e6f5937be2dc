/*
 * Shows stored texts in a one-column grid above a size grip and reports a click or a close through
 * callbacks. Mouse moves make the row under the mouse the current one, grDrawCell paints that row
 * with the gradient, and a plain left press then calls OnListClick. The texts are read from a
 * clone of the grid's data set while painting. frmMRUList points to the object made last.
 */
#include "fMRUList.h"

#include "CtrlUtil.h"
#include "DBOwnerDrawnGrid.h"
#include "Gui.h"
#include "MruLists.h"
#include "SizeGripPanel.h"

#include "dataset/ClientDataSet.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

TfrmMRUList* frmMRUList = nullptr;

namespace {
const QString NoEntriesText = QStringLiteral("< >");
} // namespace

TfrmMRUList::TfrmMRUList(QWidget* Parent) : QFrame(Parent)
{
    setObjectName(QStringLiteral("frmMRUList"));
    setWindowTitle(QStringLiteral("History (MRU) list"));
    // A raised frame of three pixels a side: one of the frame, two of margin.
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    QFont font = this->font();
    font.setFamily(QStringLiteral("Verdana"));
    font.setPixelSize(11);
    setFont(font);
    resize(306 + FrameHeight, 73 + FrameHeight);

    gr = new TDBOwnerDrawnGrid(this);
    gr->setObjectName(QStringLiteral("gr"));
    gr->setFrameShape(QFrame::NoFrame);
    gr->setFocusPolicy(Qt::NoFocus);
    gr->SetColor(clCream);
    gr->SetDefaultRowHeight(18);
    gr->SetColCount(1);
    gr->SetOptions(TGridOptions(TGridOption::goVertLine) | TGridOption::goHorzLine |
                   TGridOption::goRowSelect);
    gr->SetScrollBars(TScrollStyle::ssVertical);
    gr->SetColorHighStart(12502462);
    gr->SetColorHighEnd(16445423);
    gr->OnDrawCell = [this](TObedientScrollingGrid*, int, int ARow, QPainter& Canvas, const QRect& Rect,
                            TGridDrawState) { grDrawCell(ARow, Canvas, Rect); };
    gr->OnMouseMove = [this](TObedientScrollingGrid*, TShiftState, int X, int Y) { grMouseMove(X, Y); };
    // Mouse presses in a scroll area arrive at its viewport, so a filter on the grid itself would
    // miss them.
    gr->viewport()->installEventFilter(this);

    SizeGripPanel1 = new TSizeGripPanel(this);
    SizeGripPanel1->setObjectName(QStringLiteral("SizeGripPanel1"));
    SizeGripPanel1->setFrameStyle(QFrame::NoFrame);
    SizeGripPanel1->setFixedHeight(17);
    SizeGripPanel1->SetSizeGrip(true);
    SizeGripPanel1->SetSizedWidget(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    // The stretch of 1 gives the grid all spare height, while the panel keeps its fixed 17 pixels.
    layout->addWidget(gr, 1);
    layout->addWidget(SizeGripPanel1);

    // A child hidden explicitly does not appear when its parent is shown; it waits for a show of
    // its own.
    hide();
    frmMRUList = this;
}

TfrmMRUList::~TfrmMRUList()
{
    // A list made later may have taken over the pointer, which must then survive the end of this
    // one.
    if (frmMRUList == this)
        frmMRUList = nullptr;
}

void TfrmMRUList::SetListColours(std::int32_t HighlightStart, std::int32_t HighlightEnd,
                                 std::int32_t SizeGripColour)
{
    gr->SetColorHighStart(HighlightStart);
    gr->SetColorHighEnd(HighlightEnd);
    QPalette palette = SizeGripPanel1->palette();
    palette.setColor(QPalette::Window, ToQColor(SizeGripColour));
    SizeGripPanel1->setPalette(palette);
}

void TfrmMRUList::showEvent(QShowEvent* Event)
{
    // Showing the list again at an unchanged size brings no resize event, so the column is fitted
    // here as well.
    QFrame::showEvent(Event);
    FormResize();
}

void TfrmMRUList::resizeEvent(QResizeEvent* Event)
{
    QFrame::resizeEvent(Event);
    FormResize();
}

void TfrmMRUList::closeEvent(QCloseEvent* Event)
{
    QFrame::closeEvent(Event);
    if (OnClose)
        OnClose();
}

void TfrmMRUList::FormResize()
{
    StretchSingleColumn(gr);
}

bool TfrmMRUList::eventFilter(QObject* Watched, QEvent* Event)
{
    // A plain left click takes the entry under the mouse and ends there: the grid does not see it.
    if (Watched == gr->viewport() && Event->type() == QEvent::MouseButtonPress && OnListClick) {
        const auto* mouse = static_cast<QMouseEvent*>(Event);
        const Qt::KeyboardModifiers held =
            mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        // button() is the one just pressed and buttons() all that are down, so a left press while
        // the right button is held goes on to the grid.
        if (mouse->button() == Qt::LeftButton && mouse->buttons() == Qt::LeftButton && held == 0) {
            // No row is passed along: the receiver depends on the current row that grMouseMove has
            // set.
            OnListClick();
            return true;
        }
    }
    return QFrame::eventFilter(Watched, Event);
}

void TfrmMRUList::grDrawCell(int ARow, QPainter& Canvas, const QRect& Rect)
{
    Canvas.setFont(font());
    Canvas.setBrush(ToQColor(gr->Color()));
    if (ARow == gr->Row())
        FillGradient(Canvas, MakeRect(Rect.left(), Rect.top(), Rect.right() + 1, Rect.bottom()),
                     gr->ColorHighStart(), gr->ColorHighEnd(), false);
    else
        Canvas.fillRect(Rect, ToQColor(gr->Color()));
    Canvas.setPen(palette().color(QPalette::WindowText));
    if (gr->HasRecords()) {
        TClientDataSet* clone = gr->CloneDataset();
        // Grid rows count from 0 and records from 1, so row 0 draws record 1.
        clone->SetRecNo(ARow + 1);
        const QRect textRect = MakeRect(Rect.left() + 5, Rect.top(), Rect.right() + 1, Rect.bottom() + 1);
        const QString text = Canvas.fontMetrics().elidedText(
            clone->FieldByName(TMRUList::TextField)->AsString(), Qt::ElideRight, textRect.width());
        Canvas.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    } else {
        // drawText with a point takes the baseline, not the top: with an ascent of 10, a cell at
        // top 0 gets its baseline at 11.
        Canvas.drawText(QPoint(Rect.left() + 1, Rect.top() + 1 + Canvas.fontMetrics().ascent()),
                        NoEntriesText);
    }
}

void TfrmMRUList::grMouseMove(int X, int Y)
{
    int col = -1;
    int row = -1;
    gr->MouseToCell(X, Y, col, row);
    // A position off the valid rows keeps the last highlight, and moves within one row do not set
    // it again.
    if (row >= 0 && IsValidGridRow(gr, row) && row != gr->Row())
        gr->SetRow(row);
}
