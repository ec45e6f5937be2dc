#include "WizardShots.h"

#include "ShotSupport.h"

#include "fLorvaneDbInit.h"

#include "system/AppPaths.h"
#include "system/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

#include <memory>

namespace {
class Shooter
{
public:
    explicit Shooter(QString Folder) : FFolder(std::move(Folder)) {}

    void Shoot(TfrmLorvaneDbInit& Form, quint8 Page)
    {
        if (Form.CurrentPage() != Page)
            throw Exception(
                QStringLiteral("The wizard shows page %1, not page %2").arg(Form.CurrentPage()).arg(Page));
        const QWidget* panel =
            Form.paContainer->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).value(0);
        const QString name =
            QStringLiteral("LorvaneDBInit-%1-%2.png").arg(Page).arg(panel ? panel->objectName() : QString());
        FWritten.append(SaveShot(Form, FFolder, name));
    }

    QStringList Written() const { return FWritten; }

private:
    QString FFolder;
    QStringList FWritten;
};
} // namespace

QStringList ShootWizardPages(const QString& Folder)
{
    if (!QDir().mkpath(Folder))
        throw Exception(QStringLiteral("Cannot create %1").arg(QDir::toNativeSeparators(Folder)));
    Shooter shooter(Folder);
    {
        // Welcome, language, the page shown while the database is made, and the database made.
        ScratchWorld world;
        TfrmLorvaneDbInit form;
        form.show();
        shooter.Shoot(form, 1);
        form.btnNext->click();
        shooter.Shoot(form, 2);
        form.ShowPage(3);
        shooter.Shoot(form, 3);
        form.ShowPage(2);
        form.btnCreateDB->click();
        shooter.Shoot(form, 4);
    }
    {
        // A file of another program in the database's place.
        ScratchWorld world;
        QDir().mkpath(AppPaths::DatabaseFolder());
        QFile other(AppPaths::DatabaseFileName());
        if (!other.open(QIODevice::WriteOnly) || other.write("notes") != 5)
            throw Exception(QStringLiteral("Cannot write %1").arg(other.fileName()));
        other.close();
        TfrmLorvaneDbInit form;
        form.show();
        form.btnNext->click();
        form.btnCreateDB->click();
        shooter.Shoot(form, 5);
    }
    return shooter.Written();
}
