/*
 * Walks the wizard twice, each time with a new scratch world and form: through a creation that
 * succeeds, then through one that finds a foreign file. ShootPage checks the page number first, so
 * no picture is saved under another page's name.
 */
#include "WizardShots.h"

#include "ShotSupport.h"
#include "fLorvaneDbInit.h"

#include "system/AppPaths.h"
#include "system/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

namespace {
void ShootPage(TShooter& Shooter, TfrmLorvaneDbInit& Form, quint8 Page)
{
    if (Form.CurrentPage() != Page)
        throw Exception(
            QStringLiteral("The wizard shows page %1, not page %2").arg(Form.CurrentPage()).arg(Page));
    // Without a child panel value(0) gives null, and page 3 would become "LorvaneDBInit-3-.png".
    const QWidget* panel =
        Form.paContainer->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).value(0);
    Shooter.Shoot(
        Form,
        QStringLiteral("LorvaneDBInit-%1-%2.png").arg(Page).arg(panel ? panel->objectName() : QString()));
}
} // namespace

void ShootWizardPages(TShooter& Shooter)
{
    {
        // Welcome, language, the page shown while the database is made, and the database made.
        TScratchWorld world;
        TfrmLorvaneDbInit form;
        form.show();
        ShootPage(Shooter, form, 1);
        form.btnNext->click();
        ShootPage(Shooter, form, 2);
        // Set directly, because the click on btnCreateDB below has already reached page 4 when it
        // returns.
        form.ShowPage(3);
        ShootPage(Shooter, form, 3);
        form.ShowPage(2);
        form.btnCreateDB->click();
        ShootPage(Shooter, form, 4);
    }
    {
        // A file of another program in the database's place.
        TScratchWorld world;
        QDir().mkpath(AppPaths::DatabaseFolder());
        QFile other(AppPaths::DatabaseFileName());
        if (!other.open(QIODevice::WriteOnly) || other.write("notes") != 5)
            throw Exception(QStringLiteral("Cannot write %1").arg(other.fileName()));
        // Closing writes out the buffered bytes before the wizard meets the file.
        other.close();
        TfrmLorvaneDbInit form;
        form.show();
        form.btnNext->click();
        form.btnCreateDB->click();
        ShootPage(Shooter, form, 5);
    }
}
