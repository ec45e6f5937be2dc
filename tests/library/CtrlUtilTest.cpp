/*
 * Checks helper functions that work on widgets, actions and menus: grid rows, enabling and
 * showing, walking a menu, screen positions, focus, and file or folder dialogs that write into an
 * edit. Tests that need a real layout show the window and wait until it is exposed before they
 * read sizes or move the focus. The dialog tests queue their answer first, because the browse call
 * returns only once the dialog has been closed.
 */
#include "TestEnv.h"

#include "CtrlUtil.h"
#include "FakeUiServices.h"
#include "ObedientStringGrid.h"

#include <QAction>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {
// Opening for writing creates the file, and the destructor closes it. A failed ASSERT leaves only
// this function, so the calling test would carry on.
void Touch(const QString& Path)
{
    QFile file(Path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}
} // namespace

TEST(CtrlUtil, GridRowsAndTheSingleColumn)
{
    QTableWidget grid(5, 1);
    // Five rows make 0 to 4 valid, and the list probes both sides of each end. Only the first pair
    // spells out its type; the others take it from there.
    for (const auto& [row, valid] : {std::pair{-1, false}, {0, true}, {4, true}, {5, false}}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(IsValidGridRow(&grid, row), valid);
    }
    EXPECT_FALSE(IsValidGridRow(nullptr, 0));

    grid.resize(320, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    StretchSingleColumn(&grid);
    EXPECT_EQ(grid.columnWidth(0), grid.viewport()->width());
    // Guards against the two widths above being equal merely because both are tiny.
    EXPECT_GT(grid.columnWidth(0), 200);
}

TEST(CtrlUtil, EnabledAndVisibleGoToWidgetsAndActionsOnly)
{
    QPushButton button;
    QAction action(nullptr);
    QObject other;
    // The result is 0 even though the list holds a null and an object that is neither widget nor
    // action; the entries after them are still handled.
    EXPECT_EQ(SetControlsEnabled(false, {&button, &other, nullptr, &action}), 0);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FALSE(action.isEnabled());
    EXPECT_EQ(SetControlsVisible(false, {&button, &action}), 0);
    EXPECT_TRUE(button.isHidden());
    EXPECT_FALSE(action.isVisible());
    EXPECT_EQ(SetControlsVisible(true, {&action}), 0);
    EXPECT_EQ(SetControlsEnabled(true, {&action}), 0);
    EXPECT_TRUE(action.isVisible());
    EXPECT_TRUE(action.isEnabled());
    // The button was not in the last two lists, so it keeps its earlier state.
    EXPECT_FALSE(button.isEnabled());
}

TEST(CtrlUtil, MenuItemsAreVisitedDepthFirstInOrder)
{
    QMenu menu;
    menu.addAction(QStringLiteral("A"));
    QMenu* sub = menu.addMenu(QStringLiteral("S"));
    sub->addAction(QStringLiteral("S1"));
    QMenu* deeper = sub->addMenu(QStringLiteral("S2"));
    deeper->addAction(QStringLiteral("S2a"));
    // A separator has no text of its own; the dash makes it visible in the list of visited items.
    menu.addSeparator()->setText(QStringLiteral("-"));
    menu.addAction(QStringLiteral("B"));

    QStringList visited;
    // An item that opens a sub-menu comes before that menu's items: S, then S1, then S2 and its
    // S2a, and only then the rest of the outer menu.
    ForEachMenuItem(&menu, [&](QAction* Item) { visited.append(Item->text()); });
    EXPECT_EQ(visited, (QStringList{QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("S1"),
                                    QStringLiteral("S2"), QStringLiteral("S2a"), QStringLiteral("-"),
                                    QStringLiteral("B")}));
}

TEST(CtrlUtil, ChainOffsetAddsEveryParentUpToTheWindow)
{
    QWidget window;
    window.move(100, 50);
    auto* panel = new QWidget(&window);
    panel->move(10, 20);
    auto* edit = new QLineEdit(panel);
    edit->move(3, 4);
    // The window's own position counts too: 100 + 10 + 3 = 113 across and 50 + 20 + 4 = 74 down.
    EXPECT_EQ(GetControlChainOffset(edit), QPoint(113, 74));
    EXPECT_EQ(GetControlChainOffset(nullptr), QPoint(0, 0));
}

TEST(CtrlUtil, AScrollAreasClientCoordinatesAreItsViewports)
{
    QWidget window;
    auto* grid = new TObedientScrollingGrid(&window);
    grid->SetColCount(1);
    grid->SetColWidths(0, 150);
    grid->SetDefaultRowHeight(20);
    // The thick frame pushes the viewport away from the grid's corner. Without that gap, measuring
    // from the wrong origin would still give the right numbers.
    grid->setFrameShape(QFrame::Box);
    grid->setLineWidth(4);
    grid->setGeometry(10, 30, 200, 150);
    auto* label = new QLabel(&window);
    label->setGeometry(10, 190, 100, 20);
    window.resize(250, 250);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_NE(grid->viewport()->pos(), QPoint(0, 0));

    EXPECT_EQ(GetControlClientOrigin(grid), grid->viewport()->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(GetControlClientOrigin(label), label->mapToGlobal(QPoint(0, 0)));

    const QPoint cell = grid->CellRect(0, 4).center();
    QCursor::setPos(grid->viewport()->mapToGlobal(cell));
    // Some platforms ignore setPos, and the checks below mean nothing unless the cursor really is
    // over the cell.
    ASSERT_EQ(QCursor::pos(), grid->viewport()->mapToGlobal(cell));
    EXPECT_EQ(GetCursorPosInControl(grid), cell);
    // Start at -1, which is no cell, so a call that wrote nothing could not pass.
    int col = -1;
    int row = -1;
    const QPoint at = GetCursorPosInControl(grid);
    grid->MouseToCell(at.x(), at.y(), col, row);
    EXPECT_EQ(row, 4) << "the row under the cursor";
    EXPECT_EQ(GetCursorPosInControl(label), label->mapFromGlobal(QCursor::pos()));
}

TEST(CtrlUtil, FocusGoesOnlyToControlsThatCanTakeIt)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* hidden = new QLineEdit;
    auto* disabled = new QLineEdit;
    auto* label = new QLabel(QStringLiteral("no focus"));
    auto* edit = new QLineEdit;
    // The pointers have different types, so the list's element type must be spelled out. The
    // layout makes the window their parent, which then deletes them.
    for (QWidget* w : std::initializer_list<QWidget*>{hidden, disabled, label, edit})
        layout->addWidget(w);
    hidden->hide();
    disabled->setEnabled(false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Showing the window may already have focused an edit, so the focus is first moved to the
    // window itself.
    window.setFocus();

    for (QWidget* w : std::initializer_list<QWidget*>{hidden, disabled, label}) {
        FocusControlIfPossible(w);
        // focusWidget tells which child the window would focus, so the check does not depend on
        // the window being the active one.
        EXPECT_NE(window.focusWidget(), w);
    }
    FocusControlIfPossible(edit);
    EXPECT_EQ(window.focusWidget(), edit);
}

TEST_F(FreshEnvTest, BrowseForFileStartsAtTheEditsFileAndWritesTheChoice)
{
    const QString folder = Env.Root();
    Touch(folder + QStringLiteral("/current.dat"));
    Touch(folder + QStringLiteral("/chosen.dat"));
    FakeUiServices ui;
    QLineEdit edit;
    // The spaces around the path must be trimmed before its folder is taken, or the dialog would
    // not open in that folder.
    edit.setText(QStringLiteral("  ") + folder + QStringLiteral("/current.dat "));

    QueueDialogAnswer<QFileDialog>([&](QFileDialog* Dialog) {
        EXPECT_EQ(Dialog->nameFilters(), QStringList{QStringLiteral("Lorvane backup files (*.dat)")});
        EXPECT_EQ(Dialog->directory().absolutePath(), folder);
        Dialog->selectFile(folder + QStringLiteral("/chosen.dat"));
        // accept is protected in QFileDialog but public and virtual in QDialog, hence the cast.
        static_cast<QDialog*>(Dialog)->accept(); // runs QFileDialog::accept
    });
    // The edit already names a folder, so the "/" passed as the starting folder is not used. A
    // choice returns 1, and the cancel below returns 2.
    EXPECT_EQ(BrowseForFileIntoEdit(QStringLiteral("Lorvane backup files (*.dat)|*.dat"), QStringLiteral("/"),
                                    &edit),
              1);
    EXPECT_EQ(edit.text(), folder + QStringLiteral("/chosen.dat"));

    // No folder in the edit: the dialog starts at InitialDir; a cancel leaves the edit alone.
    edit.setText(QStringLiteral("backup.dat"));
    QueueDialogAnswer<QFileDialog>([&](QFileDialog* Dialog) {
        EXPECT_EQ(Dialog->directory().absolutePath(), folder);
        Dialog->reject();
    });
    // This filter comes in Qt's own form, with two semicolons between entries; the one above used
    // a bar between description and pattern.
    EXPECT_EQ(BrowseForFileIntoEdit(QStringLiteral("Text (*.txt);;All (*)"), folder, &edit), 2);
    EXPECT_EQ(edit.text(), QStringLiteral("backup.dat"));
}

TEST_F(FreshEnvTest, BrowseForFolderUsesCaptionAndDefaultTitle)
{
    FakeUiServices ui;
    QLineEdit edit;
    QueueDialogAnswer<QFileDialog>([&](QFileDialog* Dialog) {
        EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Choose the folder"));
        EXPECT_EQ(Dialog->labelText(QFileDialog::LookIn), QStringLiteral("Select folder"));
        EXPECT_EQ(Dialog->directory().absolutePath(), Env.Root());
        // Nothing is selected first, so accepting returns the folder the dialog opened in.
        static_cast<QDialog*>(Dialog)->accept(); // runs QFileDialog::accept
    });
    EXPECT_TRUE(BrowseForFolderIntoEdit(Env.Root(), &edit, QStringLiteral("Choose the folder"), QString()));
    EXPECT_EQ(edit.text(), Env.Root());

    edit.setText(QStringLiteral("kept"));
    QueueDialogAnswer<QFileDialog>([](QFileDialog* Dialog) { Dialog->reject(); });
    EXPECT_FALSE(BrowseForFolderIntoEdit(Env.Root(), &edit, QString(), QString()));
    EXPECT_EQ(edit.text(), QStringLiteral("kept"));
}
