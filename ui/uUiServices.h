#pragma once

#include "IUiServices.h"

#include <QPointer>
#include <QSystemTrayIcon>

// The user interface's side of IUiServices: message boxes through the library's MessageDlg, balloons on
// the main window's tray icon, and the busy cursor as a TCursorRestore.
class TUiServices final : public IUiServices
{
public:
    // The tray icon balloons go to; without one (or while it is hidden) balloons show nothing.
    void SetTrayIcon(QSystemTrayIcon* TrayIcon) { FTrayIcon = TrayIcon; }

    QMessageBox::StandardButton MessageDlg(const QString& Text, TMsgDlgType Type,
                                           QMessageBox::StandardButtons Buttons) override;
    void ShowTrayBalloon(const QString& Text, const QString& Title) override;
    std::unique_ptr<ICursorRestore> BusyCursor(Qt::CursorShape Cursor) override;
    bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) override;
    bool RequestEntryPassword(int Code, const QString& Title, QString& Password) override;

private:
    QPointer<QSystemTrayIcon> FTrayIcon;
};
