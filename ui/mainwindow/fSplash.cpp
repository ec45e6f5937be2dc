/*
 * Builds and runs one frameless dialog that is either a timed start-up picture or a modal box with
 * credits. FormCreate lays out both uses, and from then on the hidden state of laClose tells them
 * apart: ShowSplash hides it, FormCloseQuery and WMNCHitTest read it. Timer1 is shared too: it
 * ends the splash through Timer1Timer until laCreditsClick rewires it to start the marquee. The
 * window handles the mouse itself: a press becomes either a label click, completed on release, or
 * a drag.
 */
#include "fSplash.h"

#include "Gui.h"
#include "MarqueeBox.h"
#include "ModalDialogs.h"
#include "StringResources.h"
#include "VerInf.h"

#include "shell/DesktopOpen.h"
#include "system/Exceptions.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWindow>

using namespace Qt::StringLiterals;

TfrmSplash* frmSplash = nullptr;

const QString TfrmSplash::CompanyWebAddress = u"https://www.brenholdsoftware.com/lorvane"_s;

namespace {
// The size of the picture, kept when the picture cannot be loaded.
constexpr QSize DesignSize(480, 300);
constexpr int SplashMilliseconds = 2000;
constexpr int MarqueeDelayMilliseconds = 4000;
// Fills the picture's place when the picture could not be loaded, so that the light labels stay
// readable.
const QColor BackgroundColor(18, 36, 84);
const QColor LabelColor(220, 234, 242);
// Kept as a TColor because the marquee takes one; the panel around it gets the same value through
// ToQColor, so the two blend.
const TColor CreditsBackground = RGB(20, 48, 92);

// Clickable changes only the cursor. Which labels take clicks is decided by the list in
// ClickableLabelAt, and what they do by the chain at the end of mouseReleaseEvent, whose last
// branch takes any label not named before it.
QLabel* MakeLabel(QWidget* Parent, const QString& Name, const QString& Caption, const QRect& Bounds,
                  Qt::Alignment Alignment, bool Clickable)
{
    auto* label = new QLabel(Caption, Parent);
    label->setObjectName(Name);
    label->setGeometry(Bounds);
    label->setAlignment(Alignment | Qt::AlignVCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, LabelColor);
    label->setPalette(palette);
    if (Clickable)
        label->setCursor(Qt::PointingHandCursor);
    return label;
}
} // namespace

QStringList TfrmSplash::Credits()
{
    const QString name = u"<font color=\"#AB916F\">%1</font>"_s;
    return {
        QString(),
        QString(),
        u"<b>Components and libraries</b>"_s,
        u"Qt: windows, drag and drop, splitters"_s,
        u"libzip: the entry archives"_s,
        u"SQLite: the knowledge base"_s,
        u"libcurl: entries sent by mail"_s,
        QString(),
        u"<b>Debugging and testing</b>"_s,
        name.arg(u"The Lorvane team"_s),
        name.arg(u"Our early users"_s),
        QString(),
        u"<b>Demo audios</b>"_s,
        name.arg(u"The Brenhold Software studio"_s),
        QString(),
        u"We are sincerely indebted to all of you."_s,
    };
}

TfrmSplash::TfrmSplash(QWidget* Parent, std::function<void()> ReapplyColours)
    : QDialog(Parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FReapplyColours(std::move(ReapplyColours))
{
    setObjectName(u"frmSplash"_s);
    setWindowTitle(u"Lorvane splash form"_s);
    // Neither use of the window is what keeps the application running.
    setAttribute(Qt::WA_QuitOnClose, false);
    FormCreate();
}

TfrmSplash::~TfrmSplash() = default;

void TfrmSplash::FormCreate()
{
    // Created first because later siblings stack above earlier ones: the labels and the credits
    // panel must lie over the picture.
    imgSplash = new QLabel(this);
    imgSplash->setObjectName(u"imgSplash"_s);
    QImage picture;
    try {
        LoadJpegResource(picture, u"JPG_SPLASH"_s);
    } catch (const Exception&) {
        // A damaged resource file costs the picture, not the start of the program.
    }
    QSize size = DesignSize;
    if (!picture.isNull()) {
        imgSplash->setPixmap(QPixmap::fromImage(picture));
        size = picture.size();
    } else {
        // A label does not paint the Window colour of its palette by itself; without this the
        // colour set below would not show.
        imgSplash->setAutoFillBackground(true);
        QPalette palette = imgSplash->palette();
        palette.setColor(QPalette::Window, BackgroundColor);
        imgSplash->setPalette(palette);
    }
    setFixedSize(size);
    imgSplash->setGeometry(rect());

    // The right and bottom labels follow the picture's real size. At 480 x 300, right is 444, so
    // laVersion spans x 244 to 444, and the bottom labels start at y 270.
    const int right = size.width() - 36;
    const int bottom = size.height();
    laVersion = MakeLabel(this, u"laVersion"_s, StringResources::SVersion(), QRect(right - 200, 206, 200, 18),
                          Qt::AlignRight, false);
    laVersion->setText(SplashVersionText(u"***"_s));
    laCompany = MakeLabel(this, u"laCompany"_s, u"\u00A9 2024-2025 Brenhold Software"_s,
                          QRect(36, 206, 220, 18), Qt::AlignLeft, true);
    laCredits =
        MakeLabel(this, u"laCredits"_s, u"Credits"_s, QRect(36, bottom - 30, 80, 18), Qt::AlignLeft, true);
    laClose = MakeLabel(this, u"laClose"_s, u"Close"_s, QRect(right - 80, bottom - 30, 80, 18),
                        Qt::AlignRight, true);
    for (QLabel* link : {laCredits, laClose}) {
        QFont font = link->font();
        font.setUnderline(true);
        link->setFont(font);
    }

    bvMarquee = new QFrame(this);
    bvMarquee->setObjectName(u"bvMarquee"_s);
    bvMarquee->setGeometry(236, 12, 236, 184);
    bvMarquee->setAutoFillBackground(true);
    QPalette panel = bvMarquee->palette();
    panel.setColor(QPalette::Window, ToQColor(CreditsBackground));
    panel.setColor(QPalette::WindowText, LabelColor);
    bvMarquee->setPalette(panel);
    laThanks = MakeLabel(bvMarquee, u"laThanks"_s, u"Special thanks..."_s, QRect(6, 2, 224, 18),
                         Qt::AlignLeft, false);
    shMarquee = new QFrame(bvMarquee);
    shMarquee->setObjectName(u"shMarquee"_s);
    shMarquee->setGeometry(2, 22, 232, 160);
    shMarquee->setFrameStyle(QFrame::Box | QFrame::Plain);
    Marquee = new TMarqueeBox(bvMarquee);
    Marquee->setObjectName(u"Marquee"_s);
    Marquee->setGeometry(4, 24, 228, 156);
    Marquee->SetDefaultDrawing(true);
    Marquee->SetDy(1);
    Marquee->SetInterval(30);
    Marquee->SetLineSpacing(18);
    Marquee->SetLoop(TBLoopMode::blmForever);
    Marquee->SetTextAlign(TAlignment::taCenter);
    Marquee->SetColor(CreditsBackground);
    QFont credits = font();
    credits.setPointSize(8);
    Marquee->SetFont({credits, clWhite});
    Marquee->SetText(Credits());
    // An explicit hide, since a child would otherwise appear together with the window.
    // laCreditsClick shows the panel, and its children with it.
    bvMarquee->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(SplashMilliseconds);
    connect(Timer1, &QTimer::timeout, this, &TfrmSplash::Timer1Timer);

    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    SetRoundRegion();
}

// Clips the window to a rounded outline computed from its current size, so it has to run after
// setFixedSize.
void TfrmSplash::SetRoundRegion()
{
    QPainterPath outline;
    outline.addRoundedRect(QRectF(1, 1, width() - 1, height() - 1), 16.5, 16.5);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void TfrmSplash::ShowSplash()
{
    laCredits->hide();
    laClose->hide();
    // Running before the window appears, so that FormCloseQuery refuses a close from the first
    // moment.
    Timer1->start(SplashMilliseconds);
    show();
}

// The second condition keeps the About box closable while Timer1 counts down to the marquee.
// isHidden reports an explicit hide only, so the answer does not depend on the window being shown
// yet.
bool TfrmSplash::FormCloseQuery() const
{
    return !Timer1->isActive() || !laClose->isHidden();
}

// Close requests and Escape arrive here through QDialog's reject. Returning early leaves the
// dialog visible, and QDialog then ignores the close event.
void TfrmSplash::done(int Result)
{
    if (!FormCloseQuery())
        return;
    FormClose();
    QDialog::done(Result);
}

void TfrmSplash::FormClose()
{
    if (FReapplyColours)
        FReapplyColours();
}

// Ends the splash without passing through done, hence its own call of FReapplyColours. deleteLater
// needs a window made with new, and lets this handler finish before the window goes.
void TfrmSplash::Timer1Timer()
{
    Timer1->stop();
    deleteLater();
    if (FReapplyColours)
        FReapplyColours();
}

void TfrmSplash::StartMarquee()
{
    Marquee->SetActive(true);
}

void TfrmSplash::laCloseClick()
{
    close();
}

void TfrmSplash::laCreditsClick()
{
    laCredits->hide();
    bvMarquee->show();
    Timer1->stop();
    // Without this the timeout would also run Timer1Timer and delete the About box while
    // ShowAboutBox still shows it modally.
    disconnect(Timer1, nullptr, this, nullptr);
    connect(Timer1, &QTimer::timeout, this, &TfrmSplash::StartMarquee);
    Timer1->start(MarqueeDelayMilliseconds);
}

void TfrmSplash::laCompanyClick()
{
    QUrl url;
    // Classify fills url; the address is opened only when it is recognised as a web address and
    // its scheme is https.
    if (DesktopOpen::Classify(CompanyWebAddress, url) == DesktopOpen::TOpenTarget::WebAddress &&
        url.scheme() == u"https"_s)
        DesktopOpen::OpenUrl(url);
}

// Compares in screen coordinates and skips hidden labels, so "Credits" cannot be hit again once
// its panel is open.
QLabel* TfrmSplash::ClickableLabelAt(const QPoint& GlobalPos) const
{
    for (QLabel* label : {laClose, laCredits, laCompany})
        if (!label->isHidden() && QRect(label->mapToGlobal(QPoint(0, 0)), label->size()).contains(GlobalPos))
            return label;
    return nullptr;
}

TfrmSplash::THitTest TfrmSplash::WMNCHitTest(const QPoint& GlobalPos) const
{
    // laCompany stays visible in the splash, so the test of laClose is what makes it part of the
    // drag area there.
    if (!laClose->isHidden() && ClickableLabelAt(GlobalPos))
        return THitTest::htClient;
    return THitTest::htCaption;
}

void TfrmSplash::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Escape) {
        Event->accept();
        close();
        return;
    }
    QDialog::keyPressEvent(Event);
}

// Presses on the labels arrive here because a plain-text QLabel ignores them and Qt passes them on
// to the parent.
void TfrmSplash::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(Event);
        return;
    }
    Event->accept();
    const QPoint global = Event->globalPosition().toPoint();
    if (WMNCHitTest(global) == THitTest::htClient) {
        FPressedLabel = ClickableLabelAt(global);
        return;
    }
    // The window system moves the window where it can; elsewhere the window follows the mouse.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    FDragging = true;
    // The grip point inside the window. Pressed at (500, 400) with the window at (400, 300), the
    // offset is (100, 100); a move to (520, 410) puts the window at (420, 310).
    FDragOffset = global - pos();
}

void TfrmSplash::mouseMoveEvent(QMouseEvent* Event)
{
    if (FDragging && (Event->buttons() & Qt::LeftButton)) {
        move(Event->globalPosition().toPoint() - FDragOffset);
        Event->accept();
        return;
    }
    QDialog::mouseMoveEvent(Event);
}

void TfrmSplash::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton) {
        QDialog::mouseReleaseEvent(Event);
        return;
    }
    Event->accept();
    FDragging = false;
    // Cleared before any handler runs, so a press counts for one release at most. The click is
    // valid only when the release falls on the label that was pressed; sliding off it cancels.
    QLabel* pressed = std::exchange(FPressedLabel, nullptr);
    const QPoint global = Event->globalPosition().toPoint();
    if (!pressed || WMNCHitTest(global) != THitTest::htClient || ClickableLabelAt(global) != pressed)
        return;
    if (pressed == laClose)
        laCloseClick();
    else if (pressed == laCredits)
        laCreditsClick();
    else
        laCompanyClick();
}

QString SplashVersionText(const QString& ModuleName)
{
    TBVersionInfo info;
    info.Load(ModuleName);
    if (info.TranslationCount == 0)
        return StringResources::SVersion();
    QString major, minor, release;
    info.GetValue(u"major version"_s, major);
    info.GetValue(u"minor version"_s, minor);
    info.GetValue(u"release"_s, release);
    // The three-argument arg fills all places in one pass, so a percent sign inside a value is not
    // expanded again. Values 2, 5 and 1 add " 2.5.1" to the version word.
    return StringResources::SVersion() + u" %1.%2.%3"_s.arg(major, minor, release);
}

void ShowAboutBox(QWidget* Owner, std::function<void()> ReapplyColours)
{
    // Owner is the Qt parent and may destroy the form during the modal loop. The QPointer is then
    // null and the delete below does nothing, instead of freeing the form twice.
    QPointer<TfrmSplash> form = new TfrmSplash(Owner, std::move(ReapplyColours));
    const TfrmSplashScope global(form.data());
    RunModal(*form);
    delete form.data();
}
