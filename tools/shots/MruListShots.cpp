/*
 * Drives a keywords edit through its MRU drop-down and shoots two states of it. The list is filled
 * first, then an observer ties it to the edit, then text and a key press are fed in. After each
 * input the state is checked before the picture, so a drop-down that fails to react gives an error
 * and not a wrong picture.
 */
#include "MruListShots.h"

#include "ShotSupport.h"

#include "MruListControls.h"
#include "MruLists.h"
#include "fMRUList.h"
#include "system/Exceptions.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

void ShootMRUDropDown(TShooter& Shooter, TMRUList& Keywords, QWidget* Parent)
{
    for (const char* text : {"archive", "backup", "backup plan", "budget", "bug report", "bugs", "calendar"})
        Keywords.Add(QString::fromLatin1(text));

    QDialog form(Parent);
    form.setWindowTitle(QStringLiteral("Keywords"));
    form.resize(360, 200);
    auto* label = new QLabel(QStringLiteral("Keywords:"), &form);
    label->setGeometry(12, 16, 300, 18);
    auto* edit = new QLineEdit(&form);
    edit->setObjectName(QStringLiteral("edKeywords"));
    edit->setGeometry(12, 36, 320, 24);
    form.show();
    edit->setFocus();
    // Declared after form, so it is destroyed before the form deletes the edit it watches.
    TEditMRUListObserver observer(edit, &Keywords, true);

    // Typed one character after another, as the user types.
    for (const QChar c : QStringLiteral("archive b"))
        edit->insert(QString(c));
    if (!frmMRUList)
        throw Exception(QStringLiteral("The MRU drop-down did not show after a prefix"));
    Shooter.Shoot(form, QStringLiteral("Lorvane-MRUList-prefix.png"));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the text can be checked at once.
    QApplication::sendEvent(edit, &down);
    // Down replaces the word being typed and leaves the one before it: archive b becomes archive
    // "backup plan", quoted because it holds a space.
    if (edit->text() != QStringLiteral("archive \"backup plan\""))
        throw Exception(QStringLiteral("Down did not take the next keyword"));
    Shooter.Shoot(form, QStringLiteral("Lorvane-MRUList-down.png"));
}
