// Every window and dialog of the programs, as tools/shoot draws them over the demo database at their
// first size, looked at control by control (ControlAudit.h): each button has room and does something
// when clicked, each caption, label, header and grid column shows its whole text or an ellipsis after
// a whole word. And the audit itself, on small windows that hold one fault each.
#include "ControlAudit.h"
#include "Shots.h"

#include "CustomDrawnSplitter.h"
#include "ObedientStringGrid.h"

#include "TestEnv.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// A control that paints what it is given.
class TPainted final : public QWidget
{
public:
    TPainted(QWidget* Parent, std::function<void(QPainter&, const QRect&)> Paint)
        : QWidget(Parent), FPaint(std::move(Paint))
    {
    }

protected:
    // The callback gets the whole of rect(), not the exposed part that the event names, so a text
    // or picture lands at the same place however little is repainted.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        FPaint(painter, rect());
    }

private:
    std::function<void(QPainter&, const QRect&)> FPaint;
};

QWidget* Place(QWidget* Control, const QRect& Geometry)
{
    Control->setGeometry(Geometry);
    return Control;
}

// Gives the button an empty slot, enough to count as wired, so that a case about something else
// does not also report a click that does nothing. The connection ends with the button, its context
// object.
QPushButton* Connected(QPushButton* Button)
{
    QObject::connect(Button, &QPushButton::clicked, Button, [] {});
    return Button;
}

// A scroll box named Name, 150 pixels high, holding ten labels of 30 pixels, the last "Exports".
void ScrollBox(QWidget& Window, const QString& Name)
{
    auto* box = new QScrollArea(&Window);
    box->setObjectName(Name);
    box->setGeometry(10, 10, 200, 150);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    for (int i = 0; i < 10; ++i)
        layout->addWidget(new QLabel(i == 9 ? u"Exports"_s : u"Group %1"_s.arg(i), content));
    content->setMinimumHeight(300);
    box->setWidget(content);
    // Lets the box stretch the content to its width. The content is not shrunk below the minimum
    // set above, 300 against the box's 150 pixels, so the box has to scroll and cannot squeeze the
    // labels.
    box->setWidgetResizable(true);
}

// Measures in the painter's own font, the one drawText uses next, so the shortened text fits
// Width. The callers pass less than their control's 80 pixels (70 and 40), so the edge cuts
// nothing more off.
QString Elided(QPainter& Painter, const QString& Text, int Width)
{
    return Painter.fontMetrics().elidedText(Text, Qt::ElideRight, Width);
}

// The controls that a rule does not hold for by design, and why.
const QList<TAuditException>& Exceptions()
{
    using TRule = TAuditException::TRule;
    // One static list, not a new one a call: the audits count Hits on these objects, and the test
    // over all windows reads the counts back from them after the last picture.
    static const QList<TAuditException> exceptions{
        {TRule::ScrollBox, u"QScrollArea"_s, u"sb"_s, u"TfrmTaskAssistant"_s,
         u"the task pane's nine panels are taller than any screen; its scroll box follows them"_s},
    };
    return exceptions;
}
} // namespace

// Each case builds its controls in a window of its own, which is shown and audited. The messages,
// joined into one text, must contain the case's Fault; a part of a message is enough, and other
// faults beside it do not fail the case.
TEST(ControlAuditTest, EachKindOfFaultIsFoundAndSoundControlsPass)
{
    struct TCase
    {
        const char* Name;
        std::function<void(QWidget&)> Build;
        QString Fault; // empty: no fault at all
    };
    const TCase cases[] = {
        {"sound controls",
         [](QWidget& w) {
             Connected(new QPushButton(u"Search!"_s, &w))->setGeometry(10, 10, 100, 30);
             Place(new QCheckBox(u"Match case"_s, &w), {10, 50, 200, 24});
             auto* tool = new QToolButton(&w);
             tool->setText(u"More"_s);
             // This button has no click slot; its menu is what makes it do something. The menu
             // belongs to the button and goes with it.
             tool->setMenu(new QMenu(tool));
             tool->setGeometry(120, 10, 60, 30);
             Place(new QLabel(u"Keywords:"_s, &w), {10, 80, 120, 20});
             // The 300 dots run far past the label's 200 pixels, yet no fault is expected: a row
             // of leader dots may be cut where the word before it shows whole.
             Place(new QLabel(u"Name" + QString(300, u'.'), &w), {10, 110, 200, 20});
             Place(new TPainted(&w,
                                [](QPainter& p, const QRect& r) {
                                    // 70 pixels in a control of 80: the title is shortened after a
                                    // word, which is the ellipsis that the audit lets pass.
                                    p.drawText(r, Qt::AlignLeft,
                                               Elided(p, u"Hotels in Venice, spring"_s, 70));
                                }),
                   {10, 140, 80, 20});
         },
         {}},
        {"a button 0 px wide",
         [](QWidget& w) { Connected(new QPushButton(u"Go"_s, &w))->setGeometry(10, 10, 0, 30); },
         u"has no room"_s},
        {"a button wired to nothing",
         [](QWidget& w) {
             Place(new QPushButton(u"Go"_s, &w), {10, 10, 80, 30});
         },
         u"a click on it does nothing"_s},
        {"a label narrower than its caption",
         [](QWidget& w) {
             Place(new QLabel(u"Search for:"_s, &w), {10, 10, 14, 20});
         },
         u"\"Search for:\" is cut"_s},
        {"a wrapped text taller than its label",
         [](QWidget& w) {
             auto* label = new QLabel(u"Click Backup if you wish to create a backup copy of the database. "
                                      "You can use this backup file to restore the entire database."_s,
                                      &w);
             label->setWordWrap(true);
             label->setGeometry(10, 10, 200, 20);
         },
         u"is cut"_s},
        {"an ellipsis inside the first word",
         [](QWidget& w) {
             Place(new TPainted(&w,
                                [](QPainter& p, const QRect& r) {
                                    p.drawText(r, Qt::AlignLeft, Elided(p, u"Keywords:"_s, 40));
                                }),
                   {10, 10, 80, 20});
         },
         u"keeps no whole word before its ellipsis"_s},
        {"two texts at one place",
         [](QWidget& w) {
             Place(new TPainted(&w,
                                [](QPainter& p, const QRect& r) {
                                    p.drawText(r, Qt::AlignLeft, u"Source: Travel agent"_s);
                                    p.drawText(r.adjusted(30, 0, 0, 0), Qt::AlignLeft, u"Created on:"_s);
                                }),
                   {10, 10, 250, 20});
         },
         u"overlap"_s},
        {"a label under another control",
         [](QWidget& w) {
             Place(new QLabel(u"Folder in which to create the backup copy:"_s, &w), {10, 10, 280, 20});
             // Made after the label and so stacked above it by Qt. It covers x 60 to 260 of a
             // label that runs from 10 to 290, and with y 8 to 32 its full height of 10 to 30.
             Place(new QLineEdit(&w), {60, 8, 200, 24});
         },
         u"lies under"_s},
        {"a glyph larger than its control",
         [](QWidget& w) {
             Place(new TPainted(&w,
                                [](QPainter& p, const QRect&) {
                                    QImage arrow(16, 16, QImage::Format_RGB32);
                                    arrow.fill(Qt::red);
                                    p.drawImage(0, 0, arrow);
                                }),
                   {10, 10, 16, 6});
         },
         u"a picture or mark"_s},
        {"a header narrower than its title",
         [](QWidget& w) {
             auto* table = new QTableWidget(2, 2, &w);
             table->setHorizontalHeaderLabels({u"Book title"_s, u"Pages"_s});
             table->horizontalHeader()->resizeSection(0, 20);
             table->setGeometry(10, 10, 280, 150);
         },
         u"column \"Book title\" is "_s},
        {"a grid whose one column keeps its default width",
         [](QWidget& w) {
             auto* grid = new TObedientScrollingGrid(&w);
             grid->SetColCount(1);
             grid->SetRowCount(3);
             grid->setGeometry(10, 10, 280, 150);
         },
         u"its one column is 64 px wide"_s},
        {"a splitter's bar too thin for its button's arrow",
         [](QWidget& w) {
             auto* splitter = new TCustomDrawnSplitter(Qt::Vertical, &w);
             auto* top = new QWidget;
             splitter->addWidget(top);
             splitter->addWidget(new QWidget);
             splitter->SetShowButton(true);
             splitter->SetControl(top);
             splitter->setHandleWidth(4);
             splitter->setGeometry(10, 10, 250, 180);
         },
         u"its button has no room for its arrow: the bar is 4 px"_s},
        {"a grid white below its coloured rows",
         [](QWidget& w) {
             auto* grid = new TObedientScrollingGrid(&w);
             grid->SetColCount(1);
             grid->SetRowCount(3);
             grid->SetDefaultDrawing(false);
             // The rows are filled by this handler: 255, 251, 240 is ff, fb, f0 in hexadecimal,
             // the #fffbf0 of the message. The area below the three rows is not a cell, so the
             // handler does not reach it.
             grid->OnDrawCell = [](TObedientScrollingGrid*, int, int, QPainter& Canvas, const QRect& Rect,
                                   TGridDrawState) { Canvas.fillRect(Rect, QColor(255, 251, 240)); };
             grid->SetScrollBars(TScrollStyle::ssVertical);
             // Wider than the grid's 280 pixels, so the column leaves no strip beside it and the
             // bare area is the one below the rows.
             grid->SetColWidths(0, 1000);
             grid->setGeometry(10, 10, 280, 150);
         },
         u"is #ffffff below its rows, whose background is #fffbf0"_s},
        {"a scroll box whose last label is below its fold", [](QWidget& w) { ScrollBox(w, u"sb"_s); },
         u"\"Exports\" is cut"_s},
        {"a scroll box that scrolls by design", [](QWidget& w) { ScrollBox(w, u"sbTasks"_s); }, {}},
    };
    // Names sbTasks alone. The last two cases build the same scroll box under two names, so the
    // first must be reported and the second excused.
    const QList<TAuditException> exceptions{
        {TAuditException::TRule::ScrollBox, u"QScrollArea"_s, u"sbTasks"_s, {}, u"it scrolls"_s}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QWidget window;
        window.setObjectName(u"window"_s);
        window.resize(300, 200);
        // Before show(): Qt shows the children along with their window, while a child added to a
        // visible window stays hidden until shown itself.
        c.Build(window);
        window.show();
        const QStringList faults = AuditControls(window, exceptions);
        if (c.Fault.isEmpty()) {
            EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        } else {
            EXPECT_TRUE(faults.join(u'\n').contains(c.Fault))
                << "expected \"" << c.Fault.toStdString() << "\" in:\n"
                << faults.join(u'\n').toStdString();
        }
    }
}

// ShootAll hands each window to the lambda, which audits it and gathers the faults; they are
// checked together at the end, so one run lists them all.
TEST_F(FreshEnvTest, EveryControlOfEveryWindowHasRoomShowsItsTextAndDoesSomething)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QStringList faults;
    QStringList windows;
    const QStringList files = ShootAll(out.filePath(u"shots"_s), [&](QWidget& Window, const QString& Name) {
        windows.append(Name);
        // A fault is kept once, under the first picture that shows it. With "A: x" in the list, x
        // found again in picture B is dropped, since "A: x" ends with x.
        for (const QString& fault : AuditControls(Window, Exceptions()))
            if (!std::any_of(faults.begin(), faults.end(),
                             [&](const QString& f) { return f.endsWith(fault); }))
                faults.append(Name + u": "_s + fault);
    });
    EXPECT_EQ(windows.size(), files.size()) << "every window of the pictures was looked at";
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(u'\n').toStdString();
    // Has to come after ShootAll, whose audits raise the counts; an entry with no hit excuses
    // nothing and fails the test.
    for (const TAuditException& exception : Exceptions())
        EXPECT_GT(exception.Hits, 0) << "an exception no control needs any more: "
                                     << exception.Reason.toStdString();
}
