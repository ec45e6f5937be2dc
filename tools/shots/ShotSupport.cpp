#include "ShotSupport.h"

#include "system/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

ScopedVariable::ScopedVariable(const char* Name, const QString& Value)
    : FName(Name), FHad(qEnvironmentVariableIsSet(Name)), FOld(qgetenv(Name))
{
    qputenv(Name, Value.toUtf8());
}

ScopedVariable::~ScopedVariable()
{
    if (FHad)
        qputenv(FName, FOld);
    else
        qunsetenv(FName);
}

ScratchWorld::ScratchWorld()
    : FHome("LORVANE_HOME", FTemp.filePath(QStringLiteral("home"))),
      FConfig("XDG_CONFIG_HOME", FTemp.filePath(QStringLiteral("config")))
{
    if (!FTemp.isValid())
        throw Exception(QStringLiteral("No temporary folder for the pictures"));
}

QString SaveShot(QWidget& Widget, const QString& Folder, const QString& Name)
{
    const QString fileName = QDir(Folder).filePath(Name);
    QCoreApplication::processEvents();
    if (!Widget.grab().save(fileName, "PNG"))
        throw Exception(QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(fileName)));
    return fileName;
}
