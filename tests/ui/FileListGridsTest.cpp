// The grids of the file lists on real folders, painted offscreen and grabbed: rows, the check picture,
// sizes and the empty notice; the keys and mouse buttons; dragging a file out as a copy while the
// window takes no drops.
#include "uFileListGrids.h"

#include "FileListWorld.h"

#include "Gui.h"
#include "ObedientStringGrid.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataPacket.h"
#include "system/Exceptions.h"
#include "uSystemImageList.h"

#include <QDrag>
#include <QImage>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
// A window that takes drops unless told otherwise, as the entry editor does.
class DropForm final : public QWidget, public IVeltraneDropTarget
{
    Q_OBJECT
    Q_INTERFACES(IVeltraneDropTarget)

public:
    bool AcceptsDrops() const override { return FAccepts; }
    // Each switch is logged in call order, so a test can compare the whole sequence, such as
    // Disable then Enable, and not just the state left at the end.
    void EnableDrops() override
    {
        FAccepts = true;
        Calls.append(u"Enable"_s);
    }
    void DisableDrops() override
    {
        FAccepts = false;
        Calls.append(u"Disable"_s);
    }
    QStringList Calls;

private:
    bool FAccepts = true;
};

// Goes through sendEvent, so the widget's handlers have run when this returns. At is in the
// widget's own coordinates. Held is the button state after the event, as Qt reports it: a press
// includes its own button, a release leaves it out, and a move has NoButton as Button with the
// pressed one in Held.
void SendMouse(QWidget* Widget, QEvent::Type Type, Qt::MouseButton Button, QPoint At,
               Qt::KeyboardModifiers Modifiers = Qt::NoModifier, Qt::MouseButtons Held = {})
{
    QMouseEvent event(Type, QPointF(At), QPointF(Widget->mapToGlobal(At)), Button, Held, Modifiers);
    QApplication::sendEvent(Widget, &event);
}

// A red-dominated pixel (the notices' colour blended on the light grid) and a dark grey one (the
// list font).
bool IsNoticeInk(QRgb P)
{
    // Red must lead both other channels by more than 50: (200, 100, 100) counts, a grey such as
    // (128, 128, 128) does not.
    return qRed(P) - qGreen(P) > 50 && qRed(P) - qBlue(P) > 50;
}
bool IsListInk(QRgb P)
{
    // Green and blue are each compared with red, not with each other: (100, 89, 111) still counts
    // as grey, while a red of 140 is already too light.
    return qRed(P) < 140 && qAbs(qRed(P) - qGreen(P)) < 12 && qAbs(qRed(P) - qBlue(P)) < 12;
}
int CountPixels(const QImage& Image, const QRect& Area, const std::function<bool(QRgb)>& Test)
{
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
    // inclusive loops. The area must lie within the image, since QImage::pixel has no useful value
    // outside it.
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            count += Test(Image.pixel(x, y)) ? 1 : 0;
    return count;
}
} // namespace

// Fixture with a form filled by one grid whose row height, frame and colour scheme are fixed, so
// that the tests can calculate pixel positions. Lists made in a test body are destroyed before the
// form and the grid, unless the test deletes the grid itself.
class FileListGridsTest : public FileListWorld
{
protected:
    void SetUp() override
    {
        // The base class must set up first, because Main is used on the next line. The colour
        // scheme is fixed since the pixel tests compare against its colours.
        FileListWorld::SetUp();
        Main->SetColourScheme(0);
        auto* layout = new QVBoxLayout(&Form);
        layout->setContentsMargins(0, 0, 0, 0);
        Grid = new TObedientScrollingGrid(&Form);
        // Without frame, scroll bars or layout margins the viewport is exactly as wide as the
        // form, which the column width checks rely on.
        Grid->setFrameShape(QFrame::NoFrame);
        Grid->SetScrollBars(TScrollStyle::ssNone);
        Grid->SetDefaultRowHeight(20);
        layout->addWidget(Grid);
        Form.resize(420, 120);
        Form.show();
        // A fatal failure here keeps the test body from running, so no test grabs or clicks a
        // window that was never exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    }

    // Folder files a.txt (1536 bytes), b.txt (10), c.txt (1023) shown in the grid, in the order the
    // file system lists them (the tests find rows by name).
    TFolderFilesGridObserver& ShowFolder(TFolderFiles& Files)
    {
        Files.ScanFolder(MakeFolder({{u"a.txt"_s, 1536}, {u"b.txt"_s, 10}, {u"c.txt"_s, 1023}}));
        return TFolderFilesGridObserver::Create(*Grid, Files, *Menus);
    }
    // An item's index in the list is also its row in the grid, so the result serves for both.
    static int RowOf(const TGenericFiles& Files, const QString& Name) { return Files.IndexOf(Name); }
    QImage Grab()
    {
        // Pending layout and paint events are handled first, so the picture shows the latest
        // state. RGB32 gives opaque pixels that compare directly with qRgb values.
        QApplication::processEvents();
        return Grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QRect RowRect(int Row) const { return Grid->CellRect(0, Row); }
    void Key(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Grid, Qt::Key(Key), Modifiers);
    }
    void Click(int Row, Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        // A row past the last one stands for the blank area: the point lies 2 pixels above the
        // grid's bottom edge, at y = 118 in a form 120 high, while three rows of 20 pixels end
        // near 60.
        const QPoint at = Row < Grid->RowCount() ? RowRect(Row).center() : QPoint(200, Grid->height() - 2);
        SendMouse(Grid->viewport(), QEvent::MouseButtonPress, Button, at, Modifiers, Button);
        SendMouse(Grid->viewport(), QEvent::MouseButtonRelease, Button, at, Modifiers);
    }

    // The form owns the grid as its parent, so Grid is a plain pointer that must not be deleted in
    // a tear-down.
    DropForm Form;
    TObedientScrollingGrid* Grid = nullptr;
};

TEST_F(FileListGridsTest, RowsShowTheCheckPictureOnSelectedItemsOnlyAndTheirSizes)
{
    TFolderFiles files(*Main);
    ShowFolder(files);
    ASSERT_EQ(Grid->RowCount(), 3);
    EXPECT_EQ(Grid->ColWidths(0), Grid->viewport()->width() - 1);
    // The column follows the grid's width.
    Form.resize(380, 120);
    // The layout passes the form's new size to the grid through events, so these must run before
    // the widths are read.
    QApplication::processEvents();
    ASSERT_EQ(Grid->viewport()->width(), 380);
    EXPECT_EQ(Grid->ColWidths(0), 379);
    const int a = RowOf(files, u"a.txt"_s);
    const int b = RowOf(files, u"b.txt"_s);
    const int c = RowOf(files, u"c.txt"_s);
    files.SelectNone();
    files.SetSelected(a, true);
    files.SetSelected(c, true);
    // The current row is deliberately one that is not selected: the check picture and the
    // highlight can then be told apart, with a and c selected and b current.
    files.SetCurrent(b);
    ASSERT_EQ(Grid->Row(), b) << "the current item is the grid's row";

    const QImage image = Grab();
    const QImage led = LoadBitmapResource(u"BMP_LED_GREEN"_s).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(led.isNull());
    // Returns the share of the picture's pixels found unchanged in the row, 10 pixels from its
    // left edge. Pixels of the key colour (128, 128, 0) are left out; keyed counts the remaining
    // ones. A picture with none remaining would give 0/0, which fails the comparisons below.
    const auto ledPixelsAt = [&](int Row) {
        const QPoint origin = RowRect(Row).topLeft() + QPoint(10, 0);
        int same = 0;
        int keyed = 0;
        for (int y = 0; y < led.height(); ++y)
            for (int x = 0; x < led.width(); ++x)
                if (led.pixel(x, y) != qRgb(128, 128, 0)) {
                    ++keyed;
                    same += image.pixel(origin + QPoint(x, y)) == led.pixel(x, y) ? 1 : 0;
                }
        return double(same) / keyed;
    };
    // Comparing doubles for equality is exact here, because n / n is 1.0. The limit of 0.1 for row
    // b leaves room for pixels that match by chance.
    EXPECT_EQ(ledPixelsAt(a), 1.0);
    EXPECT_EQ(ledPixelsAt(c), 1.0);
    EXPECT_LT(ledPixelsAt(b), 0.1) << "an item not selected has no check picture, current or not";
    // The key colour never shows: around the lamp the row's own background stays.
    EXPECT_EQ(image.pixel(RowRect(a).topLeft() + QPoint(10, 0)),
              ToQColor(Main->Colours().FColourGridBackground).rgb());

    // Names in the list font before the last 100 pixels, sizes in the notice colour within them.
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QRect r = RowRect(row);
        // Starts 65 pixels in to leave out the check picture and the small icon, which covers
        // pixels 33 to 48 and could be counted as ink.
        const QRect names = MakeRect(r.left() + 65, r.top(), r.right() - 100, r.bottom());
        const QRect sizes = MakeRect(r.right() - 99, r.top(), r.right(), r.bottom());
        EXPECT_GT(CountPixels(image, names, IsListInk), 10);
        EXPECT_EQ(CountPixels(image, names, IsNoticeInk), 0);
        EXPECT_GT(CountPixels(image, sizes, IsNoticeInk), 10);
    }
    // The current row has the highlight gradient from its start colour, the others the grid colour.
    const QColor start = ToQColor(Main->Colours().FColourHighlightStart);
    const QColor top = QColor::fromRgb(image.pixel(RowRect(b).topLeft() + QPoint(2, 0)));
    // The three channel differences are added up, so 3 + 3 + 2 still passes. This allows for the
    // gradient having moved slightly from its start colour in the first pixel line.
    EXPECT_LE(qAbs(top.red() - start.red()) + qAbs(top.green() - start.green()) +
                  qAbs(top.blue() - start.blue()),
              8);
    EXPECT_NE(image.pixel(RowRect(b).topLeft() + QPoint(2, 0)),
              image.pixel(RowRect(b).bottomLeft() + QPoint(2, -1)))
        << "a gradient, not a flat fill";
    EXPECT_EQ(image.pixel(RowRect(c).topLeft() + QPoint(2, 2)),
              ToQColor(Main->Colours().FColourGridBackground).rgb());

    // The file's small icon, centred 15 pixels right of the check square and in the row's height.
    const QPixmap icon = Main->ilSmall()->GetBitmap(files.GetItem(c)->FIconIndex);
    ASSERT_FALSE(icon.isNull());
    // Row c is selected but not current, so its icon lies on the flat grid colour and can be
    // compared pixel for pixel with one drawn here.
    QImage expected(16, 16, QImage::Format_RGB32);
    expected.fill(ToQColor(Main->Colours().FColourGridBackground));
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // the image is compared.
    QPainter(&expected).drawPixmap(0, 0, icon);
    // The icon is 16 pixels wide and centred on 26 + 15 = 41, so it starts at 41 - 8 = 33. In a
    // row 20 high it starts (20 - 16) / 2 = 2 pixels down.
    EXPECT_EQ(image.copy(QRect(RowRect(c).topLeft() + QPoint(26 + 15 - 8, 2), QSize(16, 16))), expected);

    // A long name is cut before the size column.
    files.RenameFolderFile(c, QString(80, u'n') + u".txt"_s);
    const QImage cut = Grab();
    const QRect r = RowRect(c);
    // Ink in the last pixels before the size column shows that the name really reaches the limit.
    // Without this, the check for no ink beyond it would also pass for a short name.
    EXPECT_GT(CountPixels(cut, MakeRect(r.right() - 120, r.top(), r.right() - 100, r.bottom()), IsListInk),
              0);
    EXPECT_EQ(CountPixels(cut, MakeRect(r.right() - 99, r.top(), r.right(), r.bottom()), IsListInk), 0);
    EXPECT_GT(CountPixels(cut, MakeRect(r.right() - 99, r.top(), r.right(), r.bottom()), IsNoticeInk), 10);
}

TEST_F(FileListGridsTest, SizesAreBytesUpTo1023ThenKilobytesWithOneDecimal)
{
    const QLocale before;
    // The default locale belongs to the whole process, so it is put back on leaving the test, or
    // later tests would format their numbers in the last case's language.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    struct Case
    {
        qint64 Size;
        QLocale::Language Language;
        QString Text;
    };
    // 1023 is the last size given in bytes; 1536 / 1024 gives 1.5. Kilobytes are the largest unit:
    // 10 * 1024 * 1024 bytes stay 10240.0 Kb, with no thousands separator. The German case shows
    // that the decimal sign follows the default locale.
    for (const Case& c :
         {Case{0, QLocale::C, u"0 bytes"_s}, Case{1023, QLocale::C, u"1023 bytes"_s},
          Case{1024, QLocale::C, u"1.0 Kb"_s}, Case{1536, QLocale::C, u"1.5 Kb"_s},
          Case{10 * 1024 * 1024, QLocale::C, u"10240.0 Kb"_s}, Case{1536, QLocale::German, u"1,5 Kb"_s}}) {
        QLocale::setDefault(QLocale(c.Language));
        TEntryItem item;
        item.FSize = c.Size;
        EXPECT_EQ(TGenericFilesGridObserver::GetSizeText(item), c.Text) << c.Size;
    }
}

TEST_F(FileListGridsTest, AnEmptyListShowsOneRowWithItsNotice)
{
    TFolderFiles files(*Main);
    files.ScanFolder(MakeFolder({}, u"empty"_s));
    TFolderFilesGridObserver::Create(*Grid, files, *Menus);
    // The list has no items, yet the grid keeps one row to paint the notice in. Grid rows and list
    // items therefore differ in number here.
    EXPECT_EQ(Grid->RowCount(), 1);
    Grid->SetRow(0);
    const QImage image = Grab();
    const QRect r = RowRect(0);
    EXPECT_GT(CountPixels(image, MakeRect(r.left() + 10, r.top(), r.left() + 150, r.bottom()), IsNoticeInk),
              30);
    EXPECT_EQ(CountPixels(image, MakeRect(r.left(), r.top(), r.left() + 10, r.bottom()), IsNoticeInk), 0)
        << "the notice starts 10 pixels in";
}

TEST_F(FileListGridsTest, StoredFilesPaintOnlyWhileTheirRowsAreThereAndARebuildClearsTheSelection)
{
    TClientDataSet rows;
    // The packet defines the fields without any rows; the loop below adds two. The data set is
    // declared before the list that points to it, so it is destroyed after it.
    rows.SetData(TDataPacket({{u"Code"_s, TFieldType::Integer, 0},
                              {u"Type"_s, TFieldType::Integer, 0},
                              {u"Name"_s, TFieldType::String, 80},
                              {u"FileSize"_s, TFieldType::Integer, 0}}));
    for (int i = 1; i <= 2; ++i) {
        rows.Append();
        rows.FieldByName(u"Code")->SetAsInteger(i);
        rows.FieldByName(u"Type")->SetAsInteger(1);
        rows.FieldByName(u"Name")->SetAsString(u"stored %1.txt"_s.arg(i));
        rows.FieldByName(u"FileSize")->SetAsInteger(2048);
        rows.Post();
    }
    TEntryFiles files(*Main, &rows);
    TEntryFilesGridObserver& observer = TEntryFilesGridObserver::Create(*Grid, files);
    // The entry code is 0 until LoadEntry sets one.
    EXPECT_EQ(files.EntryCode(), 0);
    observer.LoadEntry(7);
    ASSERT_EQ(Grid->RowCount(), 2);
    // Kept for the check after the data set is closed, where the same area must hold nothing but
    // background.
    const QRect second = RowRect(1);
    EXPECT_GT(CountPixels(Grab(), second, IsListInk), 10);

    files.SetSelected(1, true);
    observer.Rebuild();
    EXPECT_EQ(files.SelectedCount(), 0) << "a rebuild of stored files clears their selection";

    // The rows go, the list keeps its items: only the background is painted.
    files.SetSelected(1, true);
    rows.Close();
    Grid->InvalidateGrid();
    const QImage image = Grab();
    const QRgb background = ToQColor(Main->Colours().FColourGridBackground).rgb();
    EXPECT_EQ(CountPixels(image, second, [&](QRgb P) { return P != background; }), 0);

    // A folder grid keeps the selection through a rebuild.
    TFolderFiles folder(*Main);
    // The same grid is now handed to a folder list while the stored-file list still exists.
    TFolderFilesGridObserver& folderObserver = ShowFolder(folder);
    folder.SelectNone();
    folder.SetSelectedByName(u"c.txt"_s, true);
    folderObserver.Rebuild();
    EXPECT_EQ(SelectedNames(folder), QStringList{u"c.txt"_s});
}

TEST_F(FileListGridsTest, KeysAndMouseButtonsSelectMakeCurrentAndOpen)
{
    FileOpenRecorder recorder;
    TFolderFiles files(*Main);
    TFolderFilesGridObserver& observer = ShowFolder(files);

    const int a = RowOf(files, u"a.txt"_s);
    const int c = RowOf(files, u"c.txt"_s);
    struct Case
    {
        const char* What;
        bool AllowToggle;
        std::function<void()> Do;
        QStringList Selected; // before: b.txt selected, a.txt current
        QString Current;
    };
    const QString A = u"a.txt"_s;
    const QString B = u"b.txt"_s;
    const QString C = u"c.txt"_s;
    const QList<Case> cases{
        {"Space flips the current row", true, [&] { Key(Qt::Key_Space); }, {A, B}, A},
        {"Space with Shift too", true, [&] { Key(Qt::Key_Space, Qt::ShiftModifier); }, {A, B}, A},
        {"Ctrl+A", true, [&] { Key(Qt::Key_A, Qt::ControlModifier); }, {A, B, C}, A},
        {"Ctrl+Shift+A does nothing",
         true,
         [&] { Key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier); },
         {B},
         A},
        {"Ctrl+D", true, [&] { Key(Qt::Key_D, Qt::ControlModifier); }, {}, A},
        {"Ctrl+I", true, [&] { Key(Qt::Key_I, Qt::ControlModifier); }, {A, C}, A},
        {"Alt+A does nothing", true, [&] { Key(Qt::Key_A, Qt::AltModifier); }, {B}, A},
        {"Ctrl+click flips the row and makes it current",
         true,
         [&] { Click(c, Qt::LeftButton, Qt::ControlModifier); },
         {B, C},
         C},
        {"Ctrl+click on a selected row",
         true,
         [&] { Click(RowOf(files, B), Qt::LeftButton, Qt::ControlModifier); },
         {},
         B},
        {"a click makes the row current", true, [&] { Click(c, Qt::LeftButton); }, {B}, C},
        {"a right click makes the row current", true, [&] { Click(c, Qt::RightButton); }, {B}, C},
        {"a right click below the rows changes nothing", true, [&] { Click(5, Qt::RightButton); }, {B}, A},
        {"a middle click selects nothing",
         true,
         [&] { Click(c, Qt::MiddleButton, Qt::ControlModifier); },
         {B},
         C},
        {"no toggling: Space", false, [&] { Key(Qt::Key_Space); }, {B}, A},
        {"no toggling: Ctrl+A", false, [&] { Key(Qt::Key_A, Qt::ControlModifier); }, {B}, A},
        {"no toggling: Ctrl+click", false, [&] { Click(c, Qt::LeftButton, Qt::ControlModifier); }, {B}, C},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.What);
        observer.SetAllowToggle(k.AllowToggle);
        // Puts back the common starting state, as every case changes the same list. The popup list
        // is cleared too, otherwise one left by an earlier right click could pass for this case's
        // result.
        Grid->SetRow(a);
        files.SelectNone();
        files.SetSelectedByName(B, true);
        ASSERT_EQ(files.ItemIndex(), a);
        Menus->SetPopupFolderFiles(nullptr);
        k.Do();
        // The expected names are collected in list order, because the file system decides that
        // order and the comparison depends on it.
        QStringList expected;
        for (int i = 0; i < files.Count(); ++i)
            if (k.Selected.contains(files.GetItem(i)->FName))
                expected.append(files.GetItem(i)->FName);
        EXPECT_EQ(SelectedNames(files), expected);
        EXPECT_EQ(files.ItemIndex(), RowOf(files, k.Current));
        EXPECT_EQ(Grid->Row(), RowOf(files, k.Current));
        const bool popped = Menus->popFolderFiles->isVisible();
        // The one case that opens the menu is recognised by the beginning of its What text, so
        // rewording that text changes what is expected here.
        EXPECT_EQ(popped, std::string(k.What).starts_with("a right click makes")) << "the folder-file menu";
        EXPECT_EQ(Menus->PopupFolderFiles(), popped ? &files : nullptr);
        Menus->popFolderFiles->hide();
    }
    EXPECT_TRUE(recorder.Opened.isEmpty());

    // A double click opens the file under the mouse, unless double clicks do not open.
    const QPoint at = RowRect(c).center();
    // Sent events do not move the mouse pointer, so it is placed on the row as well, for code that
    // asks where the pointer is.
    QCursor::setPos(Grid->viewport()->mapToGlobal(at));
    // The recorder is checked once after both passes: a single URL shows that the pass with
    // opening turned off added nothing, and that plain clicks did not either.
    for (const bool opens : {false, true}) {
        observer.SetOpenOnDoubleClick(opens);
        SendMouse(Grid->viewport(), QEvent::MouseButtonPress, Qt::LeftButton, at, {}, Qt::LeftButton);
        SendMouse(Grid->viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, at);
        SendMouse(Grid->viewport(), QEvent::MouseButtonDblClick, Qt::LeftButton, at, {}, Qt::LeftButton);
        SendMouse(Grid->viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, at);
    }
    EXPECT_EQ(recorder.Opened, QList<QUrl>{QUrl::fromLocalFile(files.Folder() + u"c.txt"_s)});
}

TEST_F(FileListGridsTest, AFileIsDraggedOutAsACopyWhileTheWindowTakesNoDrops)
{
    TFolderFiles files(*Main);
    TFolderFilesGridObserver& observer = ShowFolder(files);
    struct Drag
    {
        QList<QUrl> Urls;
        Qt::DropActions Actions;
        Qt::DropAction Default = Qt::IgnoreAction;
        bool WindowTookDrops = true;
    };
    QList<Drag> drags;
    std::function<void()> during;
    auto& runner = TFolderFilesGridObserver::DragRunner();
    const auto real = runner;
    // The runner is reached without an observer and outlives this test, so the real one must
    // return even when an assertion leaves early.
    const auto restore = qScopeGuard([&] { runner = real; });
    // Stands in for the drag loop: it notes what was offered and whether the window took drops at
    // that moment, then runs the optional step inside the drag. The URLs are copied while the drag
    // object still exists.
    runner = [&](QDrag& D, Qt::DropActions Actions, Qt::DropAction Default) {
        drags.append({D.mimeData()->urls(), Actions, Default, Form.AcceptsDrops()});
        if (during)
            during();
        return Qt::CopyAction;
    };
    const auto dragFrom = [&](int Row, Qt::MouseButton Button) {
        const QPoint from = RowRect(Row).center();
        // Goes 2 pixels past the platform's drag threshold, so with a distance of 10 the mouse
        // moves 12 and the press becomes a drag.
        const QPoint to = from + QPoint(QApplication::startDragDistance() + 2, 0);
        SendMouse(Grid->viewport(), QEvent::MouseButtonPress, Button, from, {}, Button);
        SendMouse(Grid->viewport(), QEvent::MouseMove, Qt::NoButton, to, {}, Button);
        SendMouse(Grid->viewport(), QEvent::MouseButtonRelease, Button, to);
    };

    dragFrom(RowOf(files, u"b.txt"_s), Qt::LeftButton);
    ASSERT_EQ(drags.size(), 1);
    EXPECT_EQ(drags[0].Urls, QList<QUrl>{QUrl::fromLocalFile(files.Folder() + u"b.txt"_s)});
    EXPECT_EQ(drags[0].Actions, Qt::DropActions(Qt::CopyAction)) << "a move would take the file out";
    EXPECT_EQ(drags[0].Default, Qt::CopyAction);
    EXPECT_FALSE(drags[0].WindowTookDrops);
    EXPECT_EQ(Form.Calls, (QStringList{u"Disable"_s, u"Enable"_s}));
    EXPECT_TRUE(Form.AcceptsDrops());

    dragFrom(RowOf(files, u"c.txt"_s), Qt::MiddleButton);
    dragFrom(RowOf(files, u"a.txt"_s), Qt::RightButton);
    // The right button brings up the file menu instead of a drag; it is hidden so that it does not
    // stay open over the following steps.
    Menus->popFolderFiles->hide();
    ASSERT_EQ(drags.size(), 2) << "the middle button drags, the right one does not";
    EXPECT_EQ(drags[1].Urls, QList<QUrl>{QUrl::fromLocalFile(files.Folder() + u"c.txt"_s)});

    // A failed drag turns the drops on again.
    Form.Calls.clear();
    during = [] { throw Exception(u"drag failed"_s); };
    // Called directly and not through mouse events, because Qt does not support exceptions thrown
    // through its event handling.
    EXPECT_THROW(observer.BeginDrag(Qt::LeftButton), Exception);
    EXPECT_EQ(Form.Calls, (QStringList{u"Disable"_s, u"Enable"_s}));
    EXPECT_TRUE(Form.AcceptsDrops());
    during = nullptr;

    // Nothing is dragged out of an empty list, nor from a grid outside any window.
    drags.clear();
    TObedientScrollingGrid alone;
    TFolderFiles more(*Main);
    more.ScanFolder(files.Folder());
    // This list has three files, so it is the grid without a window around it that prevents the
    // drag.
    TFolderFilesGridObserver::Create(alone, more, *Menus).BeginDrag(Qt::LeftButton);
    TFolderFiles empty(*Main);
    empty.ScanFolder(MakeFolder({}, u"empty"_s));
    TFolderFilesGridObserver::Create(*Grid, empty, *Menus);
    // Row 0 exists even for the empty list, but it holds the notice and no file.
    dragFrom(0, Qt::LeftButton);
    EXPECT_TRUE(drags.isEmpty());

    // The drag the program runs (on this platform it ends at once).
    runner = real;
    TFolderFilesGridObserver::Create(*Grid, files, *Menus);
    Form.Calls.clear();
    dragFrom(0, Qt::LeftButton);
    EXPECT_EQ(Form.Calls, (QStringList{u"Disable"_s, u"Enable"_s}));
}

TEST_F(FileListGridsTest, AnObserverLeavesTheGridUnhookedAndAGoneGridAlone)
{
    {
        TFolderFiles files(*Main);
        ShowFolder(files);
        EXPECT_TRUE(Grid->OnDrawCell && Grid->OnMouseDown && Grid->OnKeyDown && Grid->OnDblClick &&
                    Grid->OnSelectCell && Grid->OnBeginDrag);
        Click(1, Qt::RightButton);
        ASSERT_EQ(Menus->PopupFolderFiles(), &files);
        // Only the menu window is closed here. The menu still refers to the list until the list is
        // destroyed at the end of this block.
        Menus->popFolderFiles->hide();
    }
    EXPECT_FALSE(Grid->OnDrawCell || Grid->OnMouseDown || Grid->OnKeyDown || Grid->OnDblClick ||
                 Grid->OnSelectCell || Grid->OnBeginDrag);
    EXPECT_EQ(Menus->PopupFolderFiles(), nullptr) << "the menu keeps no list that has gone";

    TFolderFiles files(*Main);
    ShowFolder(files);
    // The reverse order: the grid goes first while its list lives on. The calls below change the
    // list and would reach the deleted grid if the observer still held it; the test passes by
    // getting through them.
    delete Grid;
    Grid = nullptr;
    files.SelectAll();
    files.RescanFolder();
    files.Clear();
}

#include "FileListGridsTest.moc"
