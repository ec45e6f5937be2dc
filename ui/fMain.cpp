#include "fMain.h"

#include "FormManagement.h"
#include "dMainVL.h"

#include <QApplication>
#include <QKeyEvent>

TfrmLorvaneMain* frmLorvaneMain = nullptr;

TfrmLorvaneMain::TfrmLorvaneMain(QWidget* Parent) : TFrmStatusBar(Parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmLorvaneMain"));
    setWindowTitle(QGuiApplication::applicationDisplayName());
    setMinimumSize(700, 520);
    resize(800, 600);
    FormCreate();
}

void TfrmLorvaneMain::DoActivate()
{
    if (!isVisible())
        show();
    if (!ForceForegroundWindow(this))
        QApplication::alert(this);
}

void TfrmLorvaneMain::ReapplyColourScheme()
{
    ApplyColourSchemeToForm(this);
}

void TfrmLorvaneMain::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
        Event->ignore();
        return;
    }
    TFrmStatusBar::keyPressEvent(Event);
}
