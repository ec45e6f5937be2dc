/*
 * Lets one wizard run at a time: Start asks the instance guard first and makes the form only when
 * no other wizard is running.
 */
#include "DbInitProgram.h"

#include "fLorvaneDbInit.h"

#include <QApplication>

QString TDbInitProgram::InstanceName()
{
    return QStringLiteral("TfrmLorvaneDbInit");
}

TDbInitProgram::TDbInitProgram(QString RuntimeFolder) : FInstance(InstanceName(), std::move(RuntimeFolder)) {}

TDbInitProgram::~TDbInitProgram() = default;

bool TDbInitProgram::Start()
{
    if (FInstance.CheckSingleInstance())
        return false;
    FForm = std::make_unique<TfrmLorvaneDbInit>();
    // Connected before the window shows, so a later start's request already has its receiver.
    QObject::connect(&FInstance, &TSingleInstance::ActivationRequested, FForm.get(),
                     &TfrmLorvaneDbInit::BringToFront);
    FForm->show();
    return true;
}

int TDbInitProgram::Run()
{
    if (!Start())
        return 0;
    return QApplication::exec();
}
