/*
 * Raises and activates a widget's top-level window, and tells by the platform's name whether the
 * window system permits it.
 */
#include "FormManagement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

bool ForceForegroundWindow(QWidget* Wnd)
{
    if (!Wnd)
        return false;
    QWidget* window = Wnd->window();
    // An active window needs neither raising nor an alert.
    if (window->isActiveWindow())
        return true;
    if (!window->isVisible())
        return false;
    window->raise();
    window->activateWindow();
    if (!CanPlaceWindows())
        QApplication::alert(window);
    return true;
}

bool CanPlaceWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
