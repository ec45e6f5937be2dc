/*
 * Gives a form a hint bar along its bottom edge and feeds that bar from an event filter on the
 * whole application. A status tip ends in SetHint, which stores the text and, if it changed, looks
 * up the window under the mouse; when that is a TFrmStatusBar, the form reads the text back
 * through ApplicationHint. A form's own error and information texts use the same label and
 * picture, so the bar shows whichever came last.
 */
#include "fStatusBar.h"

#include "Gui.h"
#include "ResBtBtn.h"
#include "SizeGripPanel.h"

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusTipEvent>
#include <QVBoxLayout>

#include <mutex>

using namespace Qt::StringLiterals;

// Stands outside the unnamed namespace because Q_INIT_RESOURCE declares the resource's initialiser
// where it is used; inside a namespace that name would not link.
static void InitUiResourcesOnce()
{
    Q_INIT_RESOURCE(UiResources);
}

void InitUiResources()
{
    // Each form's constructor comes through here; the flag lets only the first call register.
    static std::once_flag once;
    std::call_once(once, InitUiResourcesOnce);
}

namespace {
const QString NoteIcon = u"ICO_POSTIT_NOTE_BLUE_PIN_NORMAL_16x16"_s;
const QString StopIcon = u"ICO_STOP_RED_16x16"_s;
const QString InfoPicture = u"BMP_HINT_INFO"_s;
const QString EmptyPicture = u"BMP_HINT_EMPTY"_s;
constexpr int BarHeight = 19;
constexpr int PictureWidth = 19;
constexpr int GripWidth = 58;

// A panel with the lowered bevel of the hint bar.
void Lower(QFrame* Panel)
{
    Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel->setLineWidth(1);
}

// The outermost window of Widget: a pop-up (a menu, a list that drops down) belongs to the window it
// was popped up from; any other window stands for itself.
QWidget* OutermostWindow(QWidget* Widget)
{
    // Each turn climbs from a pop-up to the window holding its parent, so a list dropped down from
    // a pop-up of a form takes two turns. A pop-up without a parent is returned itself.
    QWidget* window = Widget->window();
    while (window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip) {
        QWidget* owner = window->parentWidget();
        if (!owner)
            break;
        window = owner->window();
    }
    return window;
}
} // namespace

// ---- TFrmStatusBar ----------------------------------------------------------------------------------

TFrmStatusBar::TFrmStatusBar(QWidget* Parent, Qt::WindowFlags Flags) : TFrmPersistent(Parent, Flags)
{
    // Comes first because the constructor sets a picture by its resource name below.
    InitUiResources();
    FFormLayout = new QVBoxLayout(this);
    FFormLayout->setContentsMargins(0, 0, 0, 0);
    FFormLayout->setSpacing(0);

    paBottom = new QFrame(this);
    paBottom->setObjectName(u"paBottom"_s);
    paBottom->setFrameStyle(QFrame::NoFrame);
    paBottom->setFixedHeight(BarHeight);
    auto* bottom = new QHBoxLayout(paBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);

    paImg = new QFrame(paBottom);
    paImg->setObjectName(u"paImg"_s);
    Lower(paImg);
    paImg->setFixedWidth(PictureWidth);
    auto* picture = new QHBoxLayout(paImg);
    picture->setContentsMargins(0, 0, 0, 0);
    imgHint = new TResImage(paImg);
    imgHint->setObjectName(u"imgHint"_s);
    imgHint->SetResourceId(EmptyPicture);
    picture->addWidget(imgHint);
    bottom->addWidget(paImg);

    paHint = new QLabel(paBottom);
    paHint->setObjectName(u"paHint"_s);
    Lower(paHint);
    paHint->setTextFormat(Qt::PlainText);
    paHint->setIndent(3);
    // A long hint is cut at the bar's end; it never widens the window.
    paHint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont small = paHint->font();
    small.setFamilies({u"Verdana"_s});
    small.setStyleHint(QFont::SansSerif);
    small.setPointSize(8);
    paHint->setFont(small);
    // Stretch 1 gives the hint what the fixed picture and grip leave: 400 - 19 - 58 = 323 pixels
    // of a 400 pixel bar.
    bottom->addWidget(paHint, 1);

    SizeGripPanel1 = new TSizeGripPanel(paBottom);
    SizeGripPanel1->setObjectName(u"SizeGripPanel1"_s);
    Lower(SizeGripPanel1);
    SizeGripPanel1->setFixedWidth(GripWidth);
    SizeGripPanel1->SetSizeGrip(true);
    bottom->addWidget(SizeGripPanel1);

    // At the bottom also while nothing above it takes the height.
    FFormLayout->addWidget(paBottom, 0, Qt::AlignBottom);
}

void TFrmStatusBar::AddAboveHintBar(QWidget* Widget, int Stretch)
{
    // With only the bar in the layout, count() is 1 and the widget goes in at 0, the next one at
    // 1: widgets stack in the order of the calls and the bar stays last.
    FFormLayout->insertWidget(FFormLayout->count() - 1, Widget, Stretch);
}

QColor TFrmStatusBar::HintColor() const
{
    return paHint->palette().color(QPalette::WindowText);
}

void TFrmStatusBar::SetHintColor(const QColor& Color)
{
    QPalette palette = paHint->palette();
    palette.setColor(QPalette::WindowText, Color);
    paHint->setPalette(palette);
}

void TFrmStatusBar::SetHintPicture(const QString& Name)
{
    // A picture that does not load leaves the one shown.
    if (!LoadBitmapResource(Name).isNull())
        imgHint->SetResourceId(Name);
}

void TFrmStatusBar::ShowHint(const QString& Text, const QColor& Color, const QString& Picture)
{
    SetHintColor(Color);
    paHint->setText(Text);
    SetHintPicture(Picture);
}

void TFrmStatusBar::ShowErrorHint(const QString& Text)
{
    ShowHint(Text, QColor(255, 0, 0), StopIcon);
}

void TFrmStatusBar::ShowInfoHint(const QString& Text)
{
    ShowHint(Text, QColor(0, 0, 255), InfoPicture);
}

void TFrmStatusBar::ShowApplicationHint()
{
    // Text and colour are compared separately: after an error with the same text as the hint, only
    // the colour has to go back to black.
    const QString hint = ApplicationHint();
    if (paHint->text() != hint)
        paHint->setText(hint);
    if (HintColor() != QColor(Qt::black))
        SetHintColor(Qt::black);
    SetHintPicture(hint.trimmed().isEmpty() ? EmptyPicture : NoteIcon);
}

// ---- THintManager -----------------------------------------------------------------------------------

THintManager* HintManager = nullptr;

QString ApplicationHint()
{
    return HintManager ? HintManager->Hint() : QString();
}

THintManager::THintManager()
{
    // The application object must exist from here until the destructor has run, since both go
    // through qApp.
    qApp->installEventFilter(this);
}

THintManager::~THintManager()
{
    qApp->removeEventFilter(this);
}

void THintManager::SetHint(const QString& Text)
{
    // A repeated tip stops here, so an error or information text shown meanwhile stays until a
    // different hint arrives.
    if (Text == FHint)
        return;
    FHint = Text;
    RouteApplicationHint();
}

void THintManager::RouteApplicationHint()
{
    // Null when the mouse is over none of the application's widgets; the hint is still stored, but
    // no bar changes.
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    if (!under)
        return;
    if (auto* form = qobject_cast<TFrmStatusBar*>(OutermostWindow(under))) {
        try {
            form->ShowApplicationHint();
        } catch (const std::exception&) {
            // A hint that cannot be shown is not worth an error: the bar keeps what it shows.
        }
    }
}

bool THintManager::eventFilter(QObject* Watched, QEvent* Event)
{
    // Returning true ends the event, so no widget handles the tip a second time. An empty tip is a
    // hint like any other: it clears the text and brings back the empty picture.
    switch (Event->type()) {
    case QEvent::ToolTip:
        // Tool tips are off: every hint goes to a hint bar.
        return true;
    case QEvent::StatusTip:
        SetHint(static_cast<QStatusTipEvent*>(Event)->tip());
        return true;
    default:
        return QObject::eventFilter(Watched, Event);
    }
}
