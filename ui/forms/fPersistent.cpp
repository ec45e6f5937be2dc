/*
 * Gives dialogs a remembered position and size, and a first look at the key presses of their
 * controls. FormCreate reads the placement from the settings store, each show by the program
 * applies it, and FormDestroy writes it back, or deletes it if Ctrl+R was pressed in the meantime.
 * The placement fields carry the values between these steps, and FCreated and FDestroyed keep
 * saving to one time and only after creation. Keys arrive through an event filter on the
 * application, which calls FormKeyDown and then any embedded previewers.
 */
#include "fPersistent.h"

#include "FormManagement.h"
#include "GuardedApplication.h"
#include "bClasses.h"
#include "uHelp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>

using namespace Qt::StringLiterals;

namespace {
const QString LeftValue = u"Left"_s;
const QString TopValue = u"Top"_s;
const QString WidthValue = u"Width"_s;
const QString HeightValue = u"Height"_s;
const QString StateValue = u"State"_s;

// Minimised is tested first because a window can be minimised and maximised at once; such a window
// gives 1, not 2.
quint8 PlacementStateOf(Qt::WindowStates State)
{
    if (State & Qt::WindowMinimized)
        return 1;
    if (State & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return 2;
    return 0;
}

// A 440 by 300 window on a 1920 by 1080 screen at 0,0 lands at 740,390.
QRect CentredOn(const QRect& Screen, const QSize& Size)
{
    return QRect(QPoint(Screen.x() + (Screen.width() - Size.width()) / 2,
                        Screen.y() + (Screen.height() - Size.height()) / 2),
                 Size);
}
} // namespace

QString GetPersistentFormKey(const QWidget* Form)
{
    return QString::fromLatin1(Form->metaObject()->className());
}

// Other modifier flags, such as the keypad's, are masked out first; a held mouse button also makes
// the answer false.
bool IsCtrlOnly(Qt::KeyboardModifiers Shift)
{
    const Qt::KeyboardModifiers held =
        Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return held == Qt::ControlModifier && QGuiApplication::mouseButtons() == Qt::NoButton;
}

// Chooses where a form opens. A stored size that is not positive, such as the -1 of a missing
// value, gives the designed size centred on the primary screen. If windows can't be positioned,
// only the stored size counts. Otherwise touching one screen is enough to keep the stored place:
// 800 by 600 at 3000,100 with a single 1920 by 1080 screen touches none and is centred at 560,240.
TPlacedBounds PlacementBounds(const QRect& Stored, const QSize& Designed, const QList<QRect>& Screens,
                              const QRect& Primary, bool CanPosition)
{
    if (Stored.width() <= 0 || Stored.height() <= 0)
        return {CentredOn(Primary, Designed), CanPosition};
    if (!CanPosition)
        return {Stored, false};
    for (const QRect& screen : Screens)
        if (screen.intersects(Stored))
            return {Stored, true};
    return {CentredOn(Primary, Stored.size()), true};
}

TFrmPersistent::TFrmPersistent(QWidget* Parent, Qt::WindowFlags Flags) : QDialog(Parent, Flags)
{
    // Key preview: the form sees the presses of its controls first.
    qApp->installEventFilter(this);
}

TFrmPersistent::~TFrmPersistent()
{
    qApp->removeEventFilter(this);
    // Covers classes that did not call DestroyForm themselves. Virtual calls no longer reach
    // derived classes here, so a class overriding FormDestroy must call DestroyForm in its own
    // destructor.
    DestroyForm();
}

QString TFrmPersistent::Key() const
{
    return FKey.isEmpty() ? GetPersistentFormKey(this) : FKey;
}

void TFrmPersistent::FormCreate()
{
    FCreated = true;
    // Kept now because in the base destructor metaObject() would name TFrmPersistent, and the
    // placement would be saved under the wrong key.
    FKey = GetPersistentFormKey(this);
    FSavePlacement = true;
    LoadPlacement();
}

void TFrmPersistent::FormShow()
{
    ApplyPlacement();
}

void TFrmPersistent::FormDestroy()
{
    if (!FCreated || FDestroyed)
        return;
    // Set before saving, so a save that raises is not tried again by a later destructor.
    FDestroyed = true;
    if (FSavePlacement)
        SavePlacement();
    else
        ResetPlacement();
}

void TFrmPersistent::DestroyForm() noexcept
{
    // An exception leaving this noexcept function would end the program, so FormDestroy runs
    // inside the guard.
    TGuardedApplication::DeliverGuarded([this] {
        FormDestroy();
        return true;
    });
}

void TFrmPersistent::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // Takes effect only when the form is destroyed. The key is not cleared, so the press still
    // goes on to the controls.
    if (Key == Qt::Key_R && IsCtrlOnly(Shift))
        FSavePlacement = false;
    if (Key == Qt::Key_F1 && Shift == Qt::NoModifier) {
        Key = 0;
        Help::ShowFor(focusWidget() ? focusWidget() : this);
    }
}

void TFrmPersistent::LoadPlacement()
{
    const std::shared_ptr<ISettingsManager> store = SettingsManager;
    if (!store)
        return;
    try {
        InSettingsUpdate(*store, [&] {
            store->UseThisUserThisComputer();
            store->OpenKey(Key());
            FPlacementLeft = store->ReadInteger(LeftValue, -1, OpenedSettingsKey);
            FPlacementTop = store->ReadInteger(TopValue, -1, OpenedSettingsKey);
            FPlacementWidth = store->ReadInteger(WidthValue, -1, OpenedSettingsKey);
            FPlacementHeight = store->ReadInteger(HeightValue, -1, OpenedSettingsKey);
        });
    } catch (const std::exception&) {
        // An unreadable placement: the values read so far stay, the others are -1, and a form without
        // a width or height opens centred.
    }
}

void TFrmPersistent::ApplyPlacement()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    // An embedded form is positioned by its parent, so it is left alone, as in SavePlacement.
    if (!isWindow() || !primary)
        return;
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->geometry());
    // Before the first show a form without a size of its own gets the size it would be shown at.
    const QSize designed = testAttribute(Qt::WA_Resized) || isVisible()
                               ? size()
                               : sizeHint().expandedTo(minimumSize()).boundedTo(maximumSize());
    const TPlacedBounds bounds =
        PlacementBounds(QRect(FPlacementLeft, FPlacementTop, FPlacementWidth, FPlacementHeight), designed,
                        screens, primary->geometry(), CanPlaceWindows());
    if (bounds.Position)
        setGeometry(bounds.Rect);
    else
        resize(bounds.Rect.size());
}

void TFrmPersistent::SavePlacement()
{
    if (!isWindow())
        return;
    FPlacementState = PlacementStateOf(windowState());
    // The geometry of the unmaximised window, so a form closed while maximised does not store the
    // full screen as its size.
    const QRect normal = normalGeometry();
    FPlacementLeft = normal.left();
    FPlacementTop = normal.top();
    FPlacementWidth = normal.width();
    FPlacementHeight = normal.height();
    const std::shared_ptr<ISettingsManager> store = SettingsManager;
    if (!store)
        return;
    InSettingsUpdate(*store, [&] {
        store->UseThisUserThisComputer();
        store->OpenKey(Key());
        store->WriteInteger(LeftValue, FPlacementLeft, OpenedSettingsKey);
        store->WriteInteger(TopValue, FPlacementTop, OpenedSettingsKey);
        store->WriteInteger(WidthValue, FPlacementWidth, OpenedSettingsKey);
        store->WriteInteger(HeightValue, FPlacementHeight, OpenedSettingsKey);
        store->WriteInteger(StateValue, FPlacementState, OpenedSettingsKey);
    });
}

void TFrmPersistent::ResetPlacement()
{
    const std::shared_ptr<ISettingsManager> store = SettingsManager;
    if (!store)
        return;
    // Removes the key under all four combinations of user and computer, though SavePlacement
    // writes only one of them.
    InSettingsUpdate(*store, [&] {
        const QString key = Key();
        store->UseAllUsersAllComputers();
        store->DeleteKey(key);
        store->UseThisUserThisComputer();
        store->DeleteKey(key);
        store->UseThisUserAllComputers();
        store->DeleteKey(key);
        store->UseAllUsersThisComputer();
        store->DeleteKey(key);
    });
}

void TFrmPersistent::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // A restore from minimised is the window system's show, not the form's.
    if (Event->spontaneous())
        return;
    // For forms whose constructor did not call FormCreate. The qualified call runs only the base
    // step, not an override.
    if (!FCreated)
        TFrmPersistent::FormCreate();
    FormShow();
}

// Recognises the same event arriving at the parent of the widget last seen. The parent test
// matters because a new event can reuse an old one's address. Each call also records its
// arguments, so it must run for every press checked.
bool TFrmPersistent::IsTravellingKey(const QEvent* Event, QWidget* Receiver)
{
    const bool travelling =
        Event == FPreviewedKey && FPreviewedAt && FPreviewedAt->parentWidget() == Receiver;
    FPreviewedKey = Event;
    FPreviewedAt = Receiver;
    return travelling;
}

bool TFrmPersistent::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress && Watched->isWidgetType()) {
        auto* receiver = static_cast<QWidget*>(Watched);
        // A press the form's controls ignore travels up to their parents: the form sees it once.
        if (receiver->window() == this && !IsTravellingKey(Event, receiver)) {
            const auto* press = static_cast<const QKeyEvent*>(Event);
            int key = press->key();
            FormKeyDown(key, press->modifiers());
            // After the form, embedded previewers get the key from the innermost outwards, until
            // one sets it to 0.
            for (QWidget* widget = receiver; key != 0 && widget && widget != this;
                 widget = widget->parentWidget())
                if (auto* embedded = dynamic_cast<IEmbeddedKeyPreview*>(widget))
                    embedded->EmbeddedKeyDown(key, press->modifiers(), receiver);
            // A key set to 0 has been handled, and returning true keeps it from the control.
            if (key == 0)
                return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}
