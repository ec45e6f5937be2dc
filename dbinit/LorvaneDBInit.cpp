// LorvaneDBInit: creates the Lorvane database on the first run, then starts Lorvane.
#include "fLorvaneDbInit.h"

#include "MessageBoxes.h"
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
    const TMessageBoxesScope boxes(std::make_shared<TMessageBoxes>());
    try {
        TfrmLorvaneDbInit form;
        form.show();
        return QApplication::exec();
    } catch (const Exception& error) {
        MessageDlg(error.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
        return 1;
    }
}
