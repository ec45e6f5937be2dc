/*
 * Redirects the program's folders through environment variables and saves widgets as PNG files. A
 * scratch world changes two variables and puts them back when it ends, so it must outlive the
 * program run in it. The shooter lists a file once it has been saved.
 */
#include "ShotSupport.h"

#include "system/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

TScopedVariable::TScopedVariable(const char* Name, const QString& Value)
    : FName(Name), FHad(qEnvironmentVariableIsSet(Name)), FOld(qgetenv(Name))
{
    qputenv(Name, Value.toUtf8());
}

TScopedVariable::~TScopedVariable()
{
    // qgetenv gives an empty array for an unset variable and for an empty one; FHad tells them
    // apart.
    if (FHad)
        qputenv(FName, FOld);
    else
        qunsetenv(FName);
}

// FTemp is declared first, so its path exists when the variables are set and the folder is removed
// after they are restored.
TScratchWorld::TScratchWorld()
    : FHome("LORVANE_HOME", FTemp.filePath(QStringLiteral("home"))),
      FConfig("XDG_CONFIG_HOME", FTemp.filePath(QStringLiteral("config")))
{
    // A throw here still destroys the members, which restores both variables.
    if (!FTemp.isValid() || !QDir().mkpath(RuntimeFolder()))
        throw Exception(QStringLiteral("No temporary folder for the pictures"));
}

TShooter::TShooter(QString Folder, TShotInspector Inspector)
    : FFolder(std::move(Folder)), FInspector(std::move(Inspector))
{
    if (!QDir().mkpath(FFolder))
        throw Exception(QStringLiteral("Cannot create %1").arg(QDir::toNativeSeparators(FFolder)));
}

void TShooter::Shoot(QWidget& Widget, const QString& Name)
{
    const QString fileName = QDir(FFolder).filePath(Name);
    // Pending events run first, so the inspector and the picture see the same finished layout.
    QCoreApplication::processEvents();
    if (FInspector)
        FInspector(Widget, Name);
    if (!Widget.grab().save(fileName, "PNG"))
        throw Exception(QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(fileName)));
    FWritten.append(fileName);
}
