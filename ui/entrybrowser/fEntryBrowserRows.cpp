/*
 * Paints the search result grid of the entry browser and answers its keys, mouse and scrolling.
 * Marks live in two members changed together: FMarks keeps their order and FMarkedSet answers
 * lookups while painting. FExpandedRow names the one expanded row or is -1, and row heights follow
 * it through ExpandRow and CollapseRow. Painting and measuring share the grid's cloned record set,
 * so its cursor has to be put on the wanted row before a field is read. Scrolling to another
 * record adjusts the expansion, then reloads the files panel and tells the nearest host widget.
 */
#include "fEntryBrowser.h"
#include "uEntryListFont.h"

#include "CtrlUtil.h"
#include "DBOwnerDrawnGrid.h"
#include "Gui.h"
#include "StringResources.h"
#include "dSearch.h"
#include "uEntryBrowserColumns.h"
#include "uFileListGrids.h"

#include "dataset/ClientDataSet.h"
#include "system/Exceptions.h"

#include <QDate>
#include <QLocale>
#include <QPainter>

// The rows of the entry browser: marks, painting, expansion, the grid's keys and mouse, and the files
// panel of the current entry.

using namespace Qt::StringLiterals;

namespace {
namespace Col = EntryResultColumns;

constexpr TColor Olive = RGB(128, 128, 0);

void DrawLine(QPainter& Canvas, const QRect& Rect, const QString& Text, int Align = Qt::AlignLeft)
{
    // A rectangle with its right edge before its left has a negative width, which is taken as 0
    // for the eliding.
    Canvas.drawText(Rect, Align | Qt::AlignTop | Qt::TextSingleLine,
                    Canvas.fontMetrics().elidedText(Text, Qt::ElideRight, std::max(0, Rect.width())));
}

// A caption of the expanded row: whole, on one line (its column is as wide as the widest caption).
void DrawCaption(QPainter& Canvas, const QRect& Rect, const QString& Text)
{
    Canvas.drawText(Rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, Text);
}

// The date of the expanded row as it is shown, and the widest date of that form, for measuring.
QString ShownDate(const QDate& Date)
{
    return QLocale().toString(Date, QLocale::ShortFormat);
}

QString WidestDate()
{
    // Day and month both have two digits here, so a locale that writes them without leading zeros
    // gives its longer form.
    return ShownDate(QDate(2000, 12, 28));
}

// Where the parts of the expanded row go across a row that starts at 0 and ends at Right, its text at
// TextLeft. The design's places assume a narrower font than the desktop's: the captions get a column as
// wide as the widest of them (at least the design's 50 pixels) and the values start 10 pixels after it;
// the creation date keeps its design places from the right end (its caption 60 and its date 70 pixels
// wide, or as wide as their texts) and the source ends 10 pixels before it. A row too narrow for the
// creation date beside some of the source shows the source alone, up to the end of the row.
struct TDetailColumns
{
    static constexpr int CaptionWidth = 50;
    static constexpr int Gap = 10;
    static constexpr int CreatedWidth = 60;
    static constexpr int DateWidth = 70;
    // The least of the source shown beside the date; a row with less drops the date.
    static constexpr int SourceLeast = 40;
    // The source that a whole row shows beside the date.
    static constexpr int SourceWhole = 150;

    // With TextLeft 100, Right 500 and texts within the least widths, the captions end at 150 and
    // the values start at 160. From the right end the date takes 420 to 490 and its caption 350 to
    // 410. The source may then run from 160 to 340.
    TDetailColumns(const QFont& Normal, const QFont& Bold, int TextLeft, int Right, const QString& Date)
    {
        const QFontMetrics normal(Normal);
        int captions = CaptionWidth;
        for (const QString& caption : {StringResources::SRowKeywords(), StringResources::SRowCategory(),
                                       StringResources::SRowSource()})
            captions = std::max(captions, normal.horizontalAdvance(caption.trimmed()));
        // The left half is laid out from TextLeft and the right half backwards from Right, so the
        // source gets whatever is left between them.
        CaptionRight = TextLeft + captions;
        ValueLeft = CaptionRight + Gap;
        DateRight = Right - Gap;
        DateLeft = DateRight - std::max(DateWidth, QFontMetrics(Bold).horizontalAdvance(Date));
        CreatedRight = DateLeft - Gap;
        CreatedLeft =
            CreatedRight -
            std::max(CreatedWidth, normal.horizontalAdvance(StringResources::SRowCreatedOn().trimmed()));
        // In the example above the source has 180 pixels, well over SourceLeast. At Right 360 it
        // has exactly 40 and the date still shows; at 359 the date goes and the source runs to
        // 356.
        ShowsCreated = CreatedLeft - Gap - ValueLeft >= SourceLeast;
        SourceRight = ShowsCreated ? CreatedLeft - Gap : Right - 3;
    }

    // The width of a row that shows every part, the source with SourceWhole pixels.
    static int WholeRowWidth(const QFont& Normal, const QFont& Bold, int TextLeft)
    {
        // Laid out with its right end at 0, the date part gets negative places, and -CreatedLeft
        // is the width it needs. With TextLeft 100 and the least widths, ValueLeft is 160 and
        // CreatedLeft -150, so the result is 160 + 150 + 10 + 150 = 470.
        const TDetailColumns at0(Normal, Bold, TextLeft, 0, WidestDate());
        return at0.ValueLeft + SourceWhole + Gap - at0.CreatedLeft;
    }

    // The places count from the row's left edge; DrawDetail adds the left edge of the cell.
    int CaptionRight = 0;
    int ValueLeft = 0;
    int SourceRight = 0;
    int CreatedLeft = 0;
    int CreatedRight = 0;
    int DateLeft = 0;
    int DateRight = 0;
    bool ShowsCreated = false;
};
} // namespace

QFont EntryListFont(QFont Base, int Delta, bool Bold)
{
    // QFont reports -1 for the size unit it was not set in, so Delta goes to the unit in use: 9
    // points with a Delta of 1 become 10 points.
    if (Base.pointSize() > 0)
        Base.setPointSize(Base.pointSize() + Delta);
    else if (Base.pixelSize() > 0)
        Base.setPixelSize(Base.pixelSize() + Delta);
    Base.setBold(Bold);
    Base.setResolveMask(QFont::AllPropertiesResolved);
    return Base;
}

// ---- marks --------------------------------------------------------------------------------------------

bool TfrmEntryBrowser::IsRowMarked(int Row) const
{
    // With no marks at all the code of the row need not be looked up.
    return !FMarkedSet.isEmpty() && FMarkedSet.contains(CodeOfRow(Row));
}

// Repeating the present state changes neither container, so a code is not listed twice. A row
// whose code is 0 counts as no entry and is left alone.
void TfrmEntryBrowser::SetRowMarked(int Row, bool Value)
{
    const int code = CodeOfRow(Row);
    if (code == 0)
        return;
    if (Value && !FMarkedSet.contains(code)) {
        FMarks.append(code);
        // The result of remove() tells whether the code was marked, so the slower search through
        // the list runs only when there is something to take out.
        FMarkedSet.insert(code);
    } else if (!Value && FMarkedSet.remove(code)) {
        FMarks.removeOne(code);
    }
    RepaintMarkArea(Row);
    RefreshActionStates();
}

void TfrmEntryBrowser::ToggleCurrentMark()
{
    if (gr->HasRecords())
        SetRowMarked(gr->Row(), !IsRowMarked(gr->Row()));
}

// Lists the codes in the order of the result, whatever order they were marked in before. With no
// records it just clears the marks.
void TfrmEntryBrowser::MarkAll()
{
    ClearMarks();
    TClientDataSet* clone = gr->CloneDataset();
    if (gr->HasRecords() && clone) {
        TField* code = clone->FieldByName(Col::Code);
        FMarks.reserve(clone->RecordCount());
        for (clone->First(); !clone->Eof(); clone->Next()) {
            FMarks.append(code->AsInteger());
            FMarkedSet.insert(FMarks.back());
        }
    }
    gr->viewport()->update();
    RefreshActionStates();
}

void TfrmEntryBrowser::UnmarkAll()
{
    ClearMarks();
    gr->viewport()->update();
    RefreshActionStates();
}

// Builds the new marks beside the old ones, because the old set is still being asked during the
// walk. With 5, 7 and 9 in the result and 7 marked, the marks become 5 and 9, in result order.
void TfrmEntryBrowser::InvertMarks()
{
    TClientDataSet* clone = gr->CloneDataset();
    if (!gr->HasRecords() || !clone)
        return;
    TField* code = clone->FieldByName(Col::Code);
    QList<int> marks;
    QSet<int> marked;
    for (clone->First(); !clone->Eof(); clone->Next())
        if (!FMarkedSet.contains(code->AsInteger())) {
            marks.append(code->AsInteger());
            marked.insert(marks.back());
        }
    FMarks = std::move(marks);
    FMarkedSet = std::move(marked);
    gr->viewport()->update();
    RefreshActionStates();
}

// Replaces the marks with Codes in the given order; codes that the present result does not hold
// drop out again in KeepMarksInResult.
void TfrmEntryBrowser::RestoreMarks(const QList<int>& Codes)
{
    ClearMarks();
    FMarks = Codes;
    FMarkedSet = QSet<int>(Codes.begin(), Codes.end());
    KeepMarksInResult();
    gr->viewport()->update();
}

void TfrmEntryBrowser::ClearMarks()
{
    FMarks.clear();
    FMarkedSet.clear();
}

// Drops the marks of entries that are no longer in the result and keeps the order of the others:
// marks 9, 5, 7 with only 5 and 9 present become 9, 5. A closed or empty record set leaves no
// marks.
void TfrmEntryBrowser::KeepMarksInResult()
{
    if (FMarks.isEmpty())
        return;
    QSet<int> present;
    // The grid renews its clone only when it follows the record set: walk a cursor of our own.
    TClientDataSet* data = gr->Dataset();
    // The walk moves only the local cursor, so the current record of the grid stays where it is.
    if (data && data->Active() && !data->IsEmpty()) {
        TClientDataSet walk;
        walk.CloneCursor(*data, false);
        TField* code = walk.FieldByName(Col::Code);
        for (walk.First(); !walk.Eof(); walk.Next())
            if (FMarkedSet.contains(code->AsInteger()))
                present.insert(code->AsInteger());
    }
    // The set has no order of its own, so the list is filtered in its old order; present already
    // holds exactly the marked codes that were found and becomes the new set.
    QList<int> kept;
    for (int code : std::as_const(FMarks))
        if (present.contains(code))
            kept.append(code);
    FMarks = std::move(kept);
    FMarkedSet = std::move(present);
}

// Repaints just the left strip of the first column that holds the mark, not the text of the row.
void TfrmEntryBrowser::RepaintMarkArea(int Row)
{
    QRect rect = gr->CellRect(0, Row);
    if (rect.isEmpty())
        return;
    rect.setWidth(std::min(rect.width(), MarkAreaWidth));
    gr->viewport()->update(rect);
}

// The offset of 10 pixels has to agree with where GridDrawCell paints FMarkBitmap.
QRect TfrmEntryBrowser::GetMarkRect(int Row) const
{
    const QRect cell = gr->CellRect(0, Row);
    return cell.isEmpty() ? QRect() : QRect(cell.left() + 10, cell.top(), 16, 16);
}

// GridMouseDown tests clicks against this rectangle, so its corner at 40, 3 has to stay the place
// where GridDrawCell puts the plus or minus box.
QRect TfrmEntryBrowser::GetPlusMinusRect(int Row) const
{
    const QRect cell = gr->CellRect(0, Row);
    return cell.isEmpty() ? QRect()
                          : MakeRect(cell.left() + 40, cell.top() + 3, cell.left() + 50, cell.top() + 11);
}
// ---- rows ---------------------------------------------------------------------------------------------

QString TfrmEntryBrowser::CategoryPathText(int Code) const
{
    // A missing tree, an unknown code and an exception on the way all give the same dash, so
    // painting goes on.
    try {
        const TCategories* tree = FMain.Categories();
        const TCategory* category = tree ? tree->FindByCode(Code) : nullptr;
        return category ? category->GetPathText() : u"-"_s;
    } catch (const Exception&) {
        return u"-"_s; // a row painted without its category path is still a row
    }
}

// Paints in layers: background, then number and title, then the bitmaps, then the detail of an
// expanded row. A row under a drag is painted like the selected one but in lighter colours.
void TfrmEntryBrowser::GridDrawCell(int ARow, QPainter& Canvas, const QRect& Rect, TGridDrawState State)
{
    const TColourScheme& colours = FMain.Colours();
    const QFont base = gr->font();
    Canvas.setFont(EntryListFont(base, 0, false));
    const bool selected = State.testFlag(TGridDrawStateFlag::gdSelected);
    const bool gradients = ScreenBitsPerPixel() > 23;
    // One pixel less than the cell, so that a line in the grid's background colour separates a
    // highlighted row from the next.
    const QRect back(Rect.left(), Rect.top(), Rect.width(), std::max(0, Rect.height() - 1));
    if (selected || ARow == FDropTargetRow) {
        TColor start = colours.FColourHighlightStart;
        TColor end = colours.FColourHighlightEnd;
        if (!selected) {
            start = LightenColor(start, 16);
            end = LightenColor(end, 16);
        }
        if (gradients)
            FillGradient(Canvas, back, start, end, false);
        else
            Canvas.fillRect(back, ToQColor(start));
        Canvas.fillRect(QRect(Rect.left(), Rect.bottom(), Rect.width(), 1),
                        ToQColor(colours.FColourGridBackground));
    } else {
        Canvas.fillRect(Rect, ToQColor(colours.FColourGridBackground));
    }
    // QRect::right() is the last pixel inside, so 1 is added to get the edge after it: a cell at 0
    // that is 200 wide has right() 199 and R 200.
    const int L = Rect.left(), T = Rect.top(), R = Rect.right() + 1;
    // An empty result still has a row to paint, which carries the notice; it has to return before
    // the clone is read.
    if (!gr->HasRecords()) {
        Canvas.setFont(EntryListFont(base, 0, true));
        Canvas.setPen(ToQColor(colours.FColourNoticeText));
        DrawLine(Canvas, MakeRect(L + FTextLeft, T + 1, R - 23, T + 16),
                 StringResources::SNoMatchingEntries());
        return;
    }
    TClientDataSet* clone = gr->CloneDataset();
    if (!clone)
        return;
    // Rows count from 0 and records from 1, so row 0 reads record 1. The reads below, those in
    // DrawDetail included, rely on this position.
    clone->SetRecNo(ARow + 1);
    const int code = clone->FieldByName(Col::Code)->AsInteger();
    Canvas.setFont(EntryListFont(base, selected ? 1 : 0, selected));
    Canvas.setPen(selected ? QColor(Qt::black) : QColor(128, 128, 128));
    DrawLine(Canvas, MakeRect(L + 5, T + 1, L + FTextLeft - 10, T + 16), QString::number(code),
             Qt::AlignRight);
    Canvas.setPen(selected ? ToQColor(colours.FColourHighlightText) : QColor(Qt::black));
    // The title stops 23 pixels before the right edge, which keeps it clear of the key bitmap that
    // starts 17 pixels before it.
    DrawLine(Canvas, MakeRect(L + FTextLeft, T, R - 23, T + 16), clone->FieldByName(Col::Title)->AsString());
    if (clone->FieldByName(Col::PasswordProtected)->AsInteger() != 0 && !FKeyBitmap.isNull())
        DrawTransparentBitmap(Canvas, FKeyBitmap, R - 17, T, Olive);
    if (!FAutoExpand) {
        const QImage& box = ARow == FExpandedRow ? FMinusBitmap : FPlusBitmap;
        if (!box.isNull())
            DrawTransparentBitmap(Canvas, box, L + 40, T + 3, Olive);
    }
    if (FMarkedSet.contains(code) && !FMarkBitmap.isNull())
        DrawTransparentBitmap(Canvas, FMarkBitmap, L + 10, T, Olive);
    // An expanded row that is not selected keeps its height but shows no detail.
    if (selected && ARow == FExpandedRow) {
        Canvas.setFont(EntryListFont(base, 0, false));
        DrawDetail(Canvas, Rect, *clone);
    }
}

void TfrmEntryBrowser::DrawDetail(QPainter& Canvas, const QRect& Rect, TClientDataSet& Row) const
{
    const TColourScheme& colours = FMain.Colours();
    const int L = Rect.left(), T = Rect.top(), R = Rect.right() + 1, B = Rect.bottom() + 1;
    const int TL = FTextLeft;
    const QFont normal = EntryListFont(gr->font(), 0, false);
    const QFont bold = EntryListFont(gr->font(), 0, true);
    const QString date = ShownDate(Row.FieldByName(Col::DateCreated)->AsDateTime().date());
    const TDetailColumns at(normal, bold, TL, R - L, date);
    // Turns places within the row into places on the canvas. The right edge is never put before
    // the left one, so a very narrow row gives empty rectangles and not reversed ones.
    const auto line = [L](int Left, int Top, int Right, int Bottom) {
        return MakeRect(L + Left, Top, L + std::max(Left, Right), Bottom);
    };
    Canvas.setPen(ToQColor(colours.FColourCaptionText));
    Canvas.setFont(normal);
    DrawCaption(Canvas, line(TL, T + 17, at.CaptionRight, T + 32), StringResources::SRowKeywords());
    DrawLine(Canvas, line(at.ValueLeft, T + 17, R - L - 3, T + 32),
             Row.FieldByName(Col::Keywords)->AsString());
    DrawCaption(Canvas, line(TL, T + 33, at.CaptionRight, T + 48), StringResources::SRowCategory());
    Canvas.setFont(bold);
    DrawLine(Canvas, line(at.ValueLeft, T + 33, R - L - 3, T + 48),
             CategoryPathText(Row.FieldByName(Col::Category)->AsInteger()));
    Canvas.setFont(normal);
    DrawCaption(Canvas, line(TL, T + 49, at.CaptionRight, T + 64), StringResources::SRowSource());
    Canvas.setFont(bold);
    DrawLine(Canvas, line(at.ValueLeft, T + 49, at.SourceRight, T + 64),
             Row.FieldByName(Col::Source)->AsString());
    if (at.ShowsCreated) {
        Canvas.setPen(ToQColor(colours.FColourNoticeText));
        Canvas.setFont(normal);
        DrawCaption(Canvas, line(at.CreatedLeft, T + 49, at.CreatedRight, T + 64),
                    StringResources::SRowCreatedOn());
        Canvas.setFont(bold);
        DrawLine(Canvas, line(at.DateLeft, T + 49, at.DateRight, T + 64), date);
    }
    Canvas.setPen(ToQColor(colours.FColourCaptionText));
    Canvas.setFont(normal);
    Canvas.drawText(MakeRect(L + TL, T + 65, R - 3, B - 3), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                    Row.FieldByName(Col::Comments)->AsString());
}

int TfrmEntryBrowser::WholeRowWidth(const QFont& Font)
{
    // With auto-expand off the text starts at 100, further right than with it on.
    return TDetailColumns::WholeRowWidth(EntryListFont(Font, 0, false), EntryListFont(Font, 0, true), 100);
}

// Gives the full height just for the row in FExpandedRow, so that member has to be set before the
// call, as ExpandRow does.
int TfrmEntryBrowser::GetExpandedRowHeight(int Row) const
{
    TClientDataSet* clone = gr->CloneDataset();
    if (Row != FExpandedRow || !gr->HasRecords() || !clone || clone->IsEmpty())
        return CollapsedRowHeight;
    clone->SetRecNo(Row + 1);
    const QString comments = clone->FieldByName(Col::Comments)->AsString();
    if (comments.isEmpty())
        return 70;
    // Wraps the comments at the width DrawDetail gives them, up to 3 pixels before the right edge.
    // The 3 pixel height is only a start, as the measured rectangle grows downwards with the text.
    const QRect start = MakeRect(FTextLeft, 67, gr->viewport()->width() - 3, 70);
    const QFontMetrics metrics(EntryListFont(gr->font(), 0, false));
    const QRect measured =
        metrics.boundingRect(start, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, comments);
    // Three lines of 15 pixels give 67 + 45 + 6 = 118. DrawDetail then has the pixels from 65 to
    // 115 for them, 5 more than they need.
    return measured.top() + measured.height() + 6;
}

// Collapses the previous row first, so at most one row is expanded. A row outside the result
// leaves them all collapsed; the row already expanded is measured again.
void TfrmEntryBrowser::ExpandRow(int Row)
{
    if (FExpandedRow >= 0)
        CollapseRow(FExpandedRow);
    if (Row < 0 || Row >= GetResultCount())
        return;
    FExpandedRow = Row;
    gr->SetRowHeights(Row, GetExpandedRowHeight(Row));
    gr->InvalidateRow(Row);
}

// Forgets the expanded row whichever Row is given, so callers pass the expanded one. The range
// check covers a grid that has fewer rows by now.
void TfrmEntryBrowser::CollapseRow(int Row)
{
    FExpandedRow = -1;
    if (Row >= 0 && Row < gr->RowCount()) {
        gr->SetRowHeights(Row, CollapsedRowHeight);
        gr->InvalidateRow(Row);
    }
}

void TfrmEntryBrowser::SetAutoExpand(bool Value)
{
    FAutoExpand = Value;
    // Without auto-expand the text starts 20 pixels further right, as the rows then carry a plus
    // or minus box. This has to be set before ExpandRow, which measures the comments from
    // FTextLeft.
    FTextLeft = Value ? 80 : 100;
    if (gr->HasRecords()) {
        if (FExpandedRow >= 0)
            CollapseRow(FExpandedRow);
        if (Value)
            ExpandRow(gr->Row());
        gr->InvalidateGrid();
    }
}

void TfrmEntryBrowser::acEN_ToggleAutoExpandExecute()
{
    FMain.FAutoExpandSearchEntries = !FMain.FAutoExpandSearchEntries;
    SetAutoExpand(FMain.FAutoExpandSearchEntries);
    UpdateActionChecks();
}

// A negative Row means no target. Both the old and the new row are repainted, or the old one would
// keep its highlight.
void TfrmEntryBrowser::SetDropTargetRow(int Row)
{
    if (Row == FDropTargetRow)
        return;
    if (FDropTargetRow >= 0)
        gr->InvalidateRow(FDropTargetRow);
    FDropTargetRow = Row;
    if (Row >= 0)
        gr->InvalidateRow(Row);
}
// Without auto-expand, leaving the expanded row collapses it and the new row stays small. With
// auto-expand the expansion moves along to the new row.
void TfrmEntryBrowser::GridSelectCell(int ARow)
{
    if (!gr->HasRecords() || gr->IsUpdating())
        return;
    if (!FAutoExpand) {
        if (FExpandedRow >= 0 && FExpandedRow != ARow)
            CollapseRow(FExpandedRow);
    } else if (IsValidGridRow(gr, gr->Row()) && IsValidGridRow(gr, ARow)) {
        if (FExpandedRow != ARow) {
            // The current row goes back to the small height before ExpandRow runs; the other way
            // round, it would shrink the new row again if that is already the current one.
            gr->SetRowHeights(gr->Row(), CollapsedRowHeight);
            ExpandRow(ARow);
        }
    }
}

// Brings the expansion in line when the record set moved without a click in the grid; record 1 is
// row 0. The files panel is reloaded even when there are no records.
void TfrmEntryBrowser::GridAfterScroll()
{
    if (gr->HasRecords())
        GridSelectCell(gr->Dataset()->RecNo() - 1);
    dsSearchDataChange();
}

void TfrmEntryBrowser::dsSearchDataChange()
{
    LoadCurrentEntryFiles();
    // Looks up through the parents and tells the nearest host only; a browser without such a host
    // tells nobody.
    for (QWidget* host = parentWidget(); host; host = host->parentWidget())
        if (auto* picker = dynamic_cast<IEntryPickerHost*>(host)) {
            picker->EntryPickerDataChanged();
            break;
        }
}

// A key that is used here is set to 0. The marking keys work only while FMarkingEnabled is set,
// while Enter works regardless.
void TfrmEntryBrowser::GridKeyDown(int& Key, TShiftState Shift)
{
    if (!gr->HasRecords())
        return;
    const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    const bool ctrl = Shift.testFlag(TShiftStateFlag::ssCtrl);
    const bool shift = Shift.testFlag(TShiftStateFlag::ssShift);
    const bool alt = Shift.testFlag(TShiftStateFlag::ssAlt);
    // Ctrl goes before Shift when both are held. Enter is used up even with auto-expand on, where
    // plain Enter does nothing.
    if (enter) {
        if (ctrl)
            GridDoubleClick();
        else if (shift)
            miEditEntry->trigger();
        else if (!FAutoExpand) {
            if (gr->Row() == FExpandedRow)
                CollapseRow(gr->Row());
            else
                ExpandRow(gr->Row());
        }
        Key = 0;
        return;
    }
    if (!FMarkingEnabled)
        return;
    // The letters need Ctrl alone, so Ctrl+Shift+A is passed on, whereas the space bar also works
    // with Shift held.
    const bool ctrlOnly = ctrl && !shift && !alt;
    if (Key == Qt::Key_Space && !ctrl && !alt) {
        ToggleCurrentMark();
        Key = 0;
    } else if (ctrlOnly && Key == Qt::Key_A) {
        MarkAll();
        Key = 0;
    } else if (ctrlOnly && Key == Qt::Key_D) {
        UnmarkAll();
        Key = 0;
    } else if (ctrlOnly && Key == Qt::Key_I) {
        InvertMarks();
        Key = 0;
    }
}

// The box and the mark are tested separately, so a Ctrl press on the box both toggles the
// expansion and the mark. Handled stays as the caller set it.
void TfrmEntryBrowser::GridMouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y, bool& Handled)
{
    if (!gr->HasRecords() || Button != Qt::LeftButton)
        return;
    int col = -1, row = -1;
    gr->MouseToCell(X, Y, col, row);
    if (row < 0)
        return;
    if (!FAutoExpand && GetPlusMinusRect(row).contains(X, Y)) {
        if (row == FExpandedRow)
            CollapseRow(row);
        else
            ExpandRow(row);
    }
    if (FMarkingEnabled && Shift.testFlag(TShiftStateFlag::ssCtrl))
        SetRowMarked(row, !IsRowMarked(row));
    Q_UNUSED(Handled);
}

// Also serves Ctrl+Enter from GridKeyDown, so both ways obey FViewActionsEnabled.
void TfrmEntryBrowser::GridDoubleClick()
{
    if (gr->HasRecords() && FViewActionsEnabled)
        OpenCurrentEntry();
}

// A code of 0 stands for no current entry; nothing is opened then, nor when there is no manager.
void TfrmEntryBrowser::OpenCurrentEntry()
{
    const int code = GetCurrentEntryCode();
    if (TEntryManager* manager = Manager(); code != 0 && manager)
        manager->OpenEntry(code);
}
// ---- the entry-files panel
// ----------------------------------------------------------------------------------

void TfrmEntryBrowser::popEntryFilesPopup()
{
    // Worked out each time the menu opens, as the selection may have changed since.
    miExtractSelected->setEnabled(FEntryFiles->SelectedCount() > 0);
}

void TfrmEntryBrowser::miOpenCurrentClick()
{
    if (FEntryFiles->GetCurrentItem())
        FEntryFiles->Open(FEntryFiles->ItemIndex());
}

void TfrmEntryBrowser::miExtractSelectedClick()
{
    const int code = GetCurrentEntryCode();
    if (TEntryManager* manager = Manager(); code != 0 && manager)
        manager->ExtractSelectedFiles(code, *FEntryFiles);
}
