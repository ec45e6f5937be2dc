#pragma once

#include "MessageDlg.h"
#include "bClasses.h"

#include <QMessageBox>
#include <QString>

#include <memory>

// What the core asks of the user interface: message boxes, tray balloons and the busy cursor. The core
// never includes a form; it calls the services installed here, which the user interface implements at
// start-up and tests replace with a fake that scripts the answers.
class IUiServices
{
public:
    virtual ~IUiServices() = default;

    // A message box of the given kind with the application's name as caption, offering Buttons;
    // answers the button pressed (Escape gives the set's escape button: Cancel, No or OK).
    virtual QMessageBox::StandardButton MessageDlg(const QString& Text, TMsgDlgType Type,
                                                   QMessageBox::StandardButtons Buttons) = 0;
    // A balloon notice on the tray icon; without a tray icon nothing shows.
    virtual void ShowTrayBalloon(const QString& Text, const QString& Title) = 0;
    // Shows Cursor (crHourGlass or crAppStart) over the application until the returned object goes,
    // also when an exception leaves the scope.
    virtual std::unique_ptr<ICursorRestore> BusyCursor(Qt::CursorShape Cursor) = 0;
};

// Installs Services (nullptr uninstalls them) and answers the services installed before.
std::shared_ptr<IUiServices> SetUiServices(std::shared_ptr<IUiServices> Services);
// The installed services; raises Exception when none are installed.
IUiServices& UiServices();
