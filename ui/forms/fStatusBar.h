#pragma once

#include "GlobalScope.h"
#include "fPersistent.h"

#include <QColor>
#include <QObject>
#include <QString>

class QFrame;
class QLabel;
class QVBoxLayout;
class THintManager;
class TResImage;
class TSizeGripPanel;

// The application's hint manager while one exists, else nullptr; set and cleared by the manager itself.
extern THintManager* HintManager;
using THintManagerScope = TGlobalScope<HintManager>;

// A persistent form with a one-line hint bar at its bottom: a picture and the hint text. The
// application's hints (the status tips of widgets and actions) reach the hint bar of the window under
// the mouse through HintManager; ShowErrorHint and ShowInfoHint show a text of the form's own until the
// next application hint replaces it.
//
// The form's own widgets go above the hint bar (AddAboveHintBar, or FormLayout before its last item).
class TFrmStatusBar : public TFrmPersistent
{
    Q_OBJECT

public:
    explicit TFrmStatusBar(QWidget* Parent = nullptr, Qt::WindowFlags Flags = {});

    // Red text with the stop icon.
    virtual void ShowErrorHint(const QString& Text);
    // Blue text with the information picture.
    virtual void ShowInfoHint(const QString& Text);
    // The application's current hint in black, with the note icon, or with the empty-hint picture when
    // it holds only blanks.
    virtual void ShowApplicationHint();

    // The colour of the hint text.
    QColor HintColor() const;

    QFrame* paBottom = nullptr;
    QFrame* paImg = nullptr;
    TResImage* imgHint = nullptr;
    QLabel* paHint = nullptr;
    TSizeGripPanel* SizeGripPanel1 = nullptr;

protected:
    // The form's vertical layout: its last item is the hint bar.
    QVBoxLayout* FormLayout() const { return FFormLayout; }
    // Adds Widget below what was added before and above the hint bar.
    void AddAboveHintBar(QWidget* Widget, int Stretch = 0);

private:
    void ShowHint(const QString& Text, const QColor& Color, const QString& Picture);
    void SetHintColor(const QColor& Color);
    void SetHintPicture(const QString& Name);

    QVBoxLayout* FFormLayout = nullptr;
};

// Routes the application's hints into hint bars, and keeps tool tips off for the whole application:
// every status tip that a widget or an action shows becomes the application's hint, and each change
// of that hint is shown in the hint bar of the outermost window under the mouse (a form embedded in a
// window, or a menu or list popped up from it, shows its hints in that window's bar). A window that is
// not a TFrmStatusBar shows none. One instance, HintManager, lives while the application shows forms.
class THintManager final : public QObject
{
    Q_OBJECT

public:
    // Installs itself on the application; HintManager names it where it is made (a THintManagerScope).
    THintManager();
    ~THintManager() override;
    THintManager(const THintManager&) = delete;
    THintManager& operator=(const THintManager&) = delete;

    // The application's current hint.
    const QString& Hint() const noexcept { return FHint; }
    // Makes Text the application's hint; a change is routed.
    void SetHint(const QString& Text);

    // Shows the application's hint in the hint bar of the outermost window under the mouse.
    void RouteApplicationHint();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QString FHint;
};

// The application's current hint; empty without a hint manager.
QString ApplicationHint();

// Registers the pictures of the main program's forms ("ICO_..." and "BMP_..." names); safe to call more
// than once.
void InitUiResources();
