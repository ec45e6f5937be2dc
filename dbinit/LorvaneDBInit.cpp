// LorvaneDBInit: creates the Lorvane database on the first run, then starts Lorvane.
#include "fLorvaneDbInit.h"

#include "MessageDlg.h"
#include "system/ConfigKeys.h"
#include "system/Exceptions.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The main program's names: they place its data folder, where the database goes.
    QApplication::setOrganizationName(ConfigKeys::Organization);
    QApplication::setApplicationName(ConfigKeys::Application);
    QApplication::setApplicationDisplayName(QStringLiteral("Lorvane database initialization"));
    try {
        TfrmLorvaneDbInit form;
        form.show();
        return QApplication::exec();
    } catch (const Exception& error) {
        MessageDlg(error.Message(), TMsgDlgType::mtError, QMessageBox::Ok);
        return 1;
    }
}
