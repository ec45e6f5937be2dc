#include "uUiServices.h"

#include <QApplication>

TMsgDlgBtn TUiServices::MessageDlg(const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons)
{
    return ::MessageDlg(Text, Type, Buttons, QApplication::activeWindow());
}

void TUiServices::ShowTrayBalloon(const QString& Text, const QString& Title)
{
    if (FTrayIcon && FTrayIcon->isVisible())
        FTrayIcon->showMessage(Title, Text, QSystemTrayIcon::Information);
}

std::unique_ptr<ICursorRestore> TUiServices::BusyCursor(Qt::CursorShape Cursor)
{
    return std::make_unique<TCursorRestore>(Cursor);
}
