/*
 * Wraps one QSystemTrayIcon, made by the first Add, and turns its activations and balloon clicks
 * into the class's own signals.
 */
#include "uTrayIcon.h"

#include <QSystemTrayIcon>

TTrayIcon::TTrayIcon(QObject* Parent) : QObject(Parent) {}

TTrayIcon::~TTrayIcon() = default;

bool TTrayIcon::IsAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TTrayIcon::Add(const QIcon& Icon, const QString& Tip)
{
    // Made once: connecting again at a second Add would emit every signal twice.
    if (!FIcon) {
        FIcon = new QSystemTrayIcon(this);
        connect(FIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason Reason) {
            if (Reason == QSystemTrayIcon::Trigger)
                emit Clicked();
            else if (Reason == QSystemTrayIcon::Context)
                emit MenuRequested();
        });
        connect(FIcon, &QSystemTrayIcon::messageClicked, this, &TTrayIcon::Clicked);
    }
    FIcon->setIcon(Icon);
    FIcon->setToolTip(Tip);
    FIcon->show();
}

void TTrayIcon::Remove()
{
    // Hidden, not deleted, so that a later Add reuses the icon and its connections.
    if (FIcon)
        FIcon->hide();
}

bool TTrayIcon::IsShown() const
{
    return FIcon && FIcon->isVisible() && IsAvailable();
}

void TTrayIcon::ShowBalloon(const QString& Title, const QString& Text, int Milliseconds)
{
    if (FIcon)
        FIcon->showMessage(Title, Text, QSystemTrayIcon::Information, Milliseconds);
}
