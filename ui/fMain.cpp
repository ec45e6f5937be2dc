#include "fMain.h"

#include "FormManagement.h"

#include <QApplication>

TfrmLorvaneMain* frmLorvaneMain = nullptr;

TfrmLorvaneMain::TfrmLorvaneMain(QWidget* Parent) : QMainWindow(Parent)
{
    setObjectName(QStringLiteral("frmLorvaneMain"));
    setWindowTitle(QGuiApplication::applicationDisplayName());
    resize(800, 600);
}

void TfrmLorvaneMain::DoActivate()
{
    if (!isVisible())
        show();
    if (!ForceForegroundWindow(this))
        QApplication::alert(this);
}
