#pragma once

#include "GlobalScope.h"

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class QFrame;
class QLabel;
class QTimer;
class TMarqueeBox;

// One borderless window, centred on the screen and on top of other windows, that serves twice:
// - as the splash while the program starts (ShowSplash): the picture with the version and the maker's
//   name; it cannot be closed and goes by itself two seconds later;
// - as the About box (ShowAboutBox): the same picture with "Credits", which shows a list of credits
//   that starts scrolling four seconds later, and "Close" (or Escape).
// The window is dragged by any point but the About box's labels. It keeps no placement.
class TfrmSplash final : public QDialog
{
    Q_OBJECT

public:
    // The maker's web site behind laCompany, opened only as this https address.
    static const QString CompanyWebAddress;

    // The credits as lines of the marquee's markup.
    static QStringList Credits();

    // The window is an About box until ShowSplash makes it the splash. ReapplyColours: the main
    // window's colour scheme applied again, when the About box closes or the splash's time is up.
    explicit TfrmSplash(QWidget* Parent = nullptr, std::function<void()> ReapplyColours = {});
    ~TfrmSplash() override;

    // Makes the window the splash: hides laCredits and laClose, starts Timer1 (2000 ms) and shows the
    // window without waiting.
    void ShowSplash();

    // The answer to the window system's question of what a point (screen coordinates) is: a click on
    // laClose, laCredits or laCompany in the About box reaches the label; every other point, and every
    // point of the splash, drags the window.
    enum class THitTest
    {
        htClient,
        htCaption
    };
    THitTest WMNCHitTest(const QPoint& GlobalPos) const;

    // Whether the window may close now: always in the About box, in the splash only once Timer1 is off.
    bool FormCloseQuery() const;

    QLabel* imgSplash = nullptr;
    QLabel* laVersion = nullptr;
    QLabel* laCompany = nullptr;
    QLabel* laCredits = nullptr;
    QLabel* laClose = nullptr;
    QFrame* bvMarquee = nullptr;
    QLabel* laThanks = nullptr;
    QFrame* shMarquee = nullptr;
    TMarqueeBox* Marquee = nullptr;
    QTimer* Timer1 = nullptr;

    // The handlers of the labels and the timer.
    void Timer1Timer(); // the end of the splash: the window is freed once its events are handled
    void StartMarquee();
    void laCloseClick();
    void laCreditsClick();
    void laCompanyClick();

public slots:
    void done(int Result) override;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    void FormCreate();
    void FormClose();
    void SetRoundRegion();
    // The label of the About box under a point of this window, or nullptr.
    QLabel* ClickableLabelAt(const QPoint& GlobalPos) const;

    std::function<void()> FReapplyColours;
    QLabel* FPressedLabel = nullptr;
    bool FDragging = false;
    QPoint FDragOffset;
};

// The one splash or About box while it exists: the program sets it for its splash, ShowAboutBox for the
// About box (a TfrmSplashScope), and each is cleared when its window goes.
extern TfrmSplash* frmSplash;
using TfrmSplashScope = TGlobalScope<frmSplash>;

// The version line of the window: "Version" and the major version, minor version and release of
// ModuleName ("***" for the running program), or "Version" alone when the file has no version
// information.
QString SplashVersionText(const QString& ModuleName);

// The About box over Owner: created into frmSplash, shown modally, freed; ReapplyColours as for the
// window's constructor.
void ShowAboutBox(QWidget* Owner, std::function<void()> ReapplyColours = {});
