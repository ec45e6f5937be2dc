#include "uUiServices.h"

#include <QApplication>

QMessageBox::StandardButton TUiServices::MessageDlg(const QString& Text, TMsgDlgType Type,
                                                    QMessageBox::StandardButtons Buttons)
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
