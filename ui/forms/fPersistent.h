#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

class QKeyEvent;

// The settings key of a persistent form: its class name exactly as the class is named ("TfrmEntry").
// The settings store keys the controls of such a form below it (class name, "\", control name, "\").
QString GetPersistentFormKey(const QWidget* Form);

// True when Shift is exactly Ctrl: no Shift, Alt or Meta, and no mouse button held.
bool IsCtrlOnly(Qt::KeyboardModifiers Shift);

// Where a window goes when it is shown.
struct TPlacedBounds
{
    QRect Rect;
    // False: only the size of Rect is to be applied, the window system chooses the position.
    bool Position = true;
};

// The bounds of a window from its stored rectangle. Stored with a width or height of 0 or less means
// nothing is stored: the Designed size, centred on the Primary screen. A stored rectangle that meets
// none of the Screens is centred on the Primary screen at its stored size. Without CanPosition
// (Wayland) only the size counts.
TPlacedBounds PlacementBounds(const QRect& Stored, const QSize& Designed, const QList<QRect>& Screens,
                              const QRect& Primary, bool CanPosition);

// A form embedded in a window that sees key presses first (the entry browser in the main window or in the
// entry picker): the window previews the presses of the embedded form's controls itself, then hands those
// it left unconsumed to the embedded form, innermost first. So the window's own keys (Ctrl+F, Ctrl+Q, F1)
// are the window's wherever the focus is. Receiver is the control the press is meant for.
class IEmbeddedKeyPreview
{
public:
    // Key is the key code (Qt::Key); setting it to 0 consumes the press.
    virtual void EmbeddedKeyDown(int& Key, Qt::KeyboardModifiers Shift, QWidget* Receiver) = 0;

protected:
    ~IEmbeddedKeyPreview() = default;
};

// A form that keeps its window placement in the settings store, per user and computer, under the key
// of its class: loaded when the form is created, applied whenever it is shown, saved when it is
// destroyed. Ctrl+R anywhere in the form makes its destruction delete the stored placement instead
// (in every scope, with whatever the form's controls keep below that key), so the next form of the
// class opens centred at its designed size. The stored window state is written, never applied.
//
// The form sees key presses before its controls do (FormKeyDown), those of embedded forms included; an
// embedded IEmbeddedKeyPreview form sees them after the form, unless the form consumed them. F1 opens the
// help page of the focused control's context (or its nearest parent's), else the contents.
//
// Life of a form: the most derived class calls FormCreate at the end of its constructor (a form that
// did not is created at its first show); every show that is not the window system's own (a restore
// from minimised) runs FormShow; the destructor runs FormDestroy. A class that overrides FormDestroy
// or one of the placement operations calls DestroyForm in its own destructor, so its overrides run.
// A derived form that overrides one of the handlers calls the base handler from its own.
// Without a settings store nothing is read or written.
class TFrmPersistent : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmPersistent(QWidget* Parent = nullptr, Qt::WindowFlags Flags = {});
    ~TFrmPersistent() override;

    // Sets the bounds from the placement read, or centres the form at its current size; a window only
    // (an embedded form takes its place from its host).
    virtual void ApplyPlacement();
    // Deletes the form's key in all four scopes; the store is left in the last one.
    virtual void ResetPlacement();
    // Reads "Left", "Top", "Width" and "Height" (this user, this computer); a failing read leaves -1.
    virtual void LoadPlacement();
    // Keeps the normal rectangle and the window state, and writes them with "State"; a window only.
    virtual void SavePlacement();

protected:
    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormDestroy();
    // Key is the key code (Qt::Key); setting it to 0 consumes the press.
    virtual void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift);

    // Runs FormDestroy once; a failure is shown as the application shows every error.
    void DestroyForm() noexcept;
    // While FormKeyDown runs: the control the press is meant for (the focused one, or the form).
    QWidget* KeyReceiver() const { return FPreviewedAt; }

    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

    bool FSavePlacement = false;
    quint8 FPlacementState = 0; // 0 normal, 1 minimised, 2 maximised
    qint32 FPlacementLeft = -1;
    qint32 FPlacementTop = -1;
    qint32 FPlacementWidth = -1;
    qint32 FPlacementHeight = -1;

private:
    QString Key() const;
    // True while Event is a press already previewed, travelling up from a child to Receiver.
    bool IsTravellingKey(const QEvent* Event, QWidget* Receiver);

    QString FKey;
    bool FCreated = false;
    bool FDestroyed = false;
    const QEvent* FPreviewedKey = nullptr;
    QPointer<QWidget> FPreviewedAt;
};
