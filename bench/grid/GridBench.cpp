// Scrolling a record grid of 100 000 entries a page at a time, painted as the entry browser paints its
// rows (gradient current row, code and title read through the grid's clone). Each step is timed from
// the input to the end of the repaint; a frame at 60 Hz is 16.7 ms. The anchor, in paired rounds with
// the Page Down of the grid: a plain QTableView of the same size over the same rows in the same order
// (code and title, a row 16 pixels high, through a table model), paged with the same key.
#include "BenchPairs.h"
#include "DBOwnerDrawnGrid.h"
#include "Gui.h"
#include "WidgetBenchFigures.h"
#include "dataset/ClientDataSet.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {
constexpr int RecordCount = 100000;

TDataPacket Entries()
{
    TDataPacket p({{QStringLiteral("Code"), TFieldType::Integer, 0},
                   {QStringLiteral("Title"), TFieldType::String, 140},
                   {QStringLiteral("PasswordProtected"), TFieldType::Integer, 0}});
    p.Rows.reserve(RecordCount);
    for (int i = 1; i <= RecordCount; ++i)
        p.Rows.append(TPacketRow{
            {QVariant(qlonglong(i)),
             QVariant(QStringLiteral("Notes on entry %1, with a title long enough to be cut").arg(i)),
             QVariant(qlonglong(i % 7 == 0))},
            TUpdateStatus::Unmodified,
            {},
            0});
    return p;
}

// The rows as a plain table model holds them: code and title, in the grid's order.
class TRowsModel final : public QAbstractTableModel
{
public:
    explicit TRowsModel(TClientDataSet& Data)
    {
        Rows.reserve(size_t(Data.RecordCount()));
        for (int recNo = 1; recNo <= Data.RecordCount(); ++recNo) {
            Data.SetRecNo(recNo);
            Rows.push_back({Data.Fields(0)->AsString(), Data.Fields(1)->AsString()});
        }
        Data.SetRecNo(1);
    }
    int rowCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : int(Rows.size()); }
    int columnCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (Role != Qt::DisplayRole || !Index.isValid())
            return QVariant();
        const auto& row = Rows[size_t(Index.row())];
        return Index.column() == 0 ? row.first : row.second;
    }

private:
    std::vector<std::pair<QString, QString>> Rows;
};

// One grid over one record set, shown on the offscreen screen at 800 x 600, and the plain table view
// over the same rows beside it.
struct Fixture
{
    Fixture()
    {
        Data.SetData(Entries());
        Data.SetIndexFieldNames(QStringLiteral("Title"));
        Grid.SetDefaultRowHeight(16);
        Grid.SetScrollBars(TScrollStyle::ssVertical);
        Grid.OnDrawCell = [this](TObedientScrollingGrid*, int, int ARow, QPainter& Canvas, const QRect& Rect,
                                 TGridDrawState State) { Paint(ARow, Canvas, Rect, State); };
        Grid.resize(800, 600);
        Grid.SetDataset(&Data);
        Grid.show();
        Model = std::make_unique<TRowsModel>(Data);
        Table.setModel(Model.get());
        Table.verticalHeader()->hide();
        Table.horizontalHeader()->hide();
        Table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        Table.verticalHeader()->setDefaultSectionSize(16);
        Table.setColumnWidth(0, 95);
        Table.horizontalHeader()->setStretchLastSection(true);
        Table.setSelectionBehavior(QAbstractItemView::SelectRows);
        Table.resize(800, 600);
        Table.show();
        Table.setCurrentIndex(Model->index(0, 0));
        QApplication::processEvents();
    }

    void Paint(int ARow, QPainter& Canvas, const QRect& Rect, TGridDrawState State)
    {
        const bool selected = State.testFlag(TGridDrawStateFlag::gdSelected);
        if (selected)
            FillGradient(Canvas, MakeRect(Rect.left(), Rect.top(), Rect.right() + 1, Rect.bottom()),
                         Grid.ColorHighStart(), Grid.ColorHighEnd(), false);
        else
            Canvas.fillRect(Rect, ToQColor(clCream));
        if (!Grid.HasRecords())
            return;
        TClientDataSet* clone = Grid.CloneDataset();
        clone->SetRecNo(ARow + 1);
        QFont font = Canvas.font();
        font.setBold(selected);
        Canvas.setFont(font);
        Canvas.setPen(selected ? QColor(Qt::black) : QColor(128, 128, 128));
        Canvas.drawText(MakeRect(Rect.left() + 5, Rect.top() + 1, Rect.left() + 90, Rect.top() + 16),
                        Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, clone->Fields(0)->AsString());
        Canvas.setPen(Qt::black);
        const QRect title = MakeRect(Rect.left() + 100, Rect.top(), Rect.right() - 23, Rect.top() + 16);
        Canvas.drawText(
            title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            Canvas.fontMetrics().elidedText(clone->Fields(1)->AsString(), Qt::ElideRight, title.width()));
    }

    void Key(int KeyCode)
    {
        QKeyEvent press(QEvent::KeyPress, KeyCode, Qt::NoModifier);
        QApplication::sendEvent(&Grid, &press);
    }

    void Repaint() { Grid.viewport()->repaint(); }

    TClientDataSet Data;
    TDBOwnerDrawnGrid Grid;
    std::unique_ptr<TRowsModel> Model;
    QTableView Table;
};

// Made in main, after the application and before the benchmarks run.
Fixture* TheFixture = nullptr;

Fixture& Shared()
{
    return *TheFixture;
}

void Report(benchmark::State& State, Fixture& F)
{
    State.counters["rows_in_view"] = F.Grid.VisibleRowCount();
    State.counters["records"] = F.Grid.RowCount();
}

// Page Down (Page Up back from the end): the current row, the record set's cursor and the view move
// by a page, then the grid repaints.
void BM_PageKeyAndRepaint(benchmark::State& State)
{
    Fixture& f = Shared();
    f.Key(Qt::Key_Home);
    int step = Qt::Key_PageDown;
    for (auto _ : State) {
        if (f.Grid.Row() == f.Grid.RowCount() - 1)
            step = Qt::Key_PageUp;
        else if (f.Grid.Row() == 0)
            step = Qt::Key_PageDown;
        f.Key(step);
        f.Repaint();
    }
    Report(State, f);
}
BENCHMARK(BM_PageKeyAndRepaint)->Unit(benchmark::kMicrosecond);

// Page Down (Page Up back from the end) and the repaint, in paired rounds: the plain table view (the
// anchor) and the grid, each side 50 pages a round.
void BM_PageDownPaired(benchmark::State& State)
{
    Fixture& f = Shared();
    f.Key(Qt::Key_Home);
    int gridStep = Qt::Key_PageDown;
    int tableStep = Qt::Key_PageDown;
    const auto tableKey = [&f](int KeyCode) {
        QKeyEvent press(QEvent::KeyPress, KeyCode, Qt::NoModifier);
        QApplication::sendEvent(&f.Table, &press);
    };
    BenchPairs::RunRounds(State, {{"table",
                                   [&] {
                                       const int row = f.Table.currentIndex().row();
                                       if (row >= f.Model->rowCount({}) - 1)
                                           tableStep = Qt::Key_PageUp;
                                       else if (row <= 0)
                                           tableStep = Qt::Key_PageDown;
                                       tableKey(tableStep);
                                       f.Table.viewport()->repaint();
                                   },
                                   {},
                                   50},
                                  {"grid",
                                   [&] {
                                       if (f.Grid.Row() == f.Grid.RowCount() - 1)
                                           gridStep = Qt::Key_PageUp;
                                       else if (f.Grid.Row() == 0)
                                           gridStep = Qt::Key_PageDown;
                                       f.Key(gridStep);
                                       f.Repaint();
                                   },
                                   {},
                                   50}});
    Report(State, f);
}
BENCHMARK(BM_PageDownPaired)->Unit(benchmark::kMillisecond)->Iterations(4 * BenchPairs::MinRounds);

// A page on the scroll bar: only the view moves, then the grid repaints.
void BM_ScrollBarPageAndRepaint(benchmark::State& State)
{
    Fixture& f = Shared();
    QScrollBar* bar = f.Grid.verticalScrollBar();
    bar->setValue(0);
    for (auto _ : State) {
        if (bar->value() >= bar->maximum())
            bar->setValue(0);
        else
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        f.Repaint();
    }
    Report(State, f);
}
BENCHMARK(BM_ScrollBarPageAndRepaint)->Unit(benchmark::kMicrosecond);

// The record set moves a page from code; the grid follows it and repaints.
void BM_RecordSetMoveAndRepaint(benchmark::State& State)
{
    Fixture& f = Shared();
    const int page = std::max(1, f.Grid.VisibleRowCount());
    int recNo = 1;
    for (auto _ : State) {
        recNo = recNo + page > RecordCount ? 1 : recNo + page;
        f.Data.SetRecNo(recNo);
        f.Repaint();
    }
    Report(State, f);
}
BENCHMARK(BM_RecordSetMoveAndRepaint)->Unit(benchmark::kMicrosecond);

// For scale: what a change of the records costs the grid (a new clone in the index order) and the
// record set; done when a search result arrives, not while scrolling.
void BM_RecordsChangedAndRepaint(benchmark::State& State)
{
    Fixture& f = Shared();
    for (auto _ : State) {
        f.Data.SetIndexFieldNames(f.Data.IndexFieldNames() == QStringLiteral("Title")
                                      ? QStringLiteral("Code")
                                      : QStringLiteral("Title"));
        f.Repaint();
    }
    Report(State, f);
}
BENCHMARK(BM_RecordsChangedAndRepaint)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv, TheFixture, [](TFigureReporter& reporter) {
        const auto counter = [&](const char* name) {
            return reporter.Counters[std::string("BM_PageDownPaired/iterations:20/") + name];
        };
        std::printf("anchor grid_page_table_ms = %.3f ms\n", counter("table_ms"));
        std::printf("figure grid_page_ms = %.3f ms\n", counter("grid_ms"));
        std::printf("figure grid_page_ratio = %.2f x\n", counter("grid_ratio"));
    });
}
