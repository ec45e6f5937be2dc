#include "MruListShots.h"

#include "ShotSupport.h"

#include "DatabaseCreator.h"
#include "EngineVL.h"
#include "MruListControls.h"
#include "MruLists.h"
#include "UserMgrVL.h"
#include "bClasses.h"
#include "dConnectionVL.h"
#include "dMainVL.h"
#include "fMRUList.h"

#include "system/AppPaths.h"
#include "system/Exceptions.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QWidget>

#include <memory>

QStringList ShootMRUDropDown(const QString& Folder)
{
    if (!QDir().mkpath(Folder))
        throw Exception(QStringLiteral("Cannot create %1").arg(QDir::toNativeSeparators(Folder)));
    ScratchWorld world;
    DatabaseCreator::CreateDatabase(AppPaths::DatabaseFileName());
    TdmConnection connection;
    TUser user;
    CurrentUser = &user;
    const TColourScheme colours = ColourSchemeColours(0);
    MRUListProvider = std::make_shared<TMRUListProvider>(connection, colours);
    const auto release = qScopeGuard([] {
        MRUListProvider.reset();
        CurrentUser = nullptr;
    });

    TMRUList keywords(QStringLiteral("keywords"));
    for (const char* text : {"archive", "backup", "backup plan", "budget", "bug report", "bugs", "calendar"})
        keywords.Add(QString::fromLatin1(text));

    QWidget form;
    form.setWindowTitle(QStringLiteral("Entry"));
    form.resize(360, 200);
    auto* label = new QLabel(QStringLiteral("Keywords:"), &form);
    label->setGeometry(12, 16, 300, 18);
    auto* edit = new QLineEdit(&form);
    edit->setObjectName(QStringLiteral("edKeywords"));
    edit->setGeometry(12, 36, 320, 24);
    form.show();
    edit->setFocus();
    TEditMRUListObserver observer(edit, &keywords, true);

    QStringList written;
    // Typed one character after another, as the user types.
    for (const QChar c : QStringLiteral("archive b"))
        edit->insert(QString(c));
    if (!frmMRUList)
        throw Exception(QStringLiteral("The drop-down did not show after a prefix"));
    written << SaveShot(form, Folder, QStringLiteral("Lorvane-MRUList-prefix.png"));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(edit, &down);
    if (edit->text() != QStringLiteral("archive \"backup plan\""))
        throw Exception(QStringLiteral("Down did not take the next keyword"));
    written << SaveShot(form, Folder, QStringLiteral("Lorvane-MRUList-down.png"));
    return written;
}
