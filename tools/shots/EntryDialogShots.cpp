/*
 * Fills the merge and mail dialogs with fixed texts and shoots them. The entry values are typed in
 * here instead of being read from the database; the categories alone are looked up, through
 * Values. No entry is merged and no mail is sent.
 */
#include "EntryDialogShots.h"

#include "ShotSupport.h"

#include "EngineVL.h"
#include "dMainMenus.h"
#include "dMainVL.h"
#include "fMailEntries.h"
#include "fMergeEntries.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {
TMergeEntryValues Values(const char* Title, const char* Keywords, const char* Source, const char* Comments,
                         int CategoryCode)
{
    // An unknown code gives null, which turns into category 0 with an empty path below.
    const TCategory* category = dmMain->Categories()->FindByCode(CategoryCode);
    return {QString::fromUtf8(Title),        QString::fromUtf8(Keywords),
            QString::fromUtf8(Source),       QString::fromUtf8(Comments),
            category ? category->Code() : 0, category ? category->GetPathText() : QString()};
}
} // namespace

void ShootEntryDialogs(TShooter& Shooter, QWidget* Parent)
{
    {
        TfrmMergeEntries merge(*dmMain, *dmMainMenus, Parent);
        // The two sets differ in title, keywords, comments and category, so the separate values
        // have something to tell apart.
        merge.SetEntries({Values("Train times Milan - Venice", "train; timetable", "Web", "", 1005),
                          Values("Hotels in Venice", "hotel; booking", "Web", "Two to compare.", 1004)});
        merge.show();
        merge.chSeparate->setChecked(true);
        Shooter.Shoot(merge, QStringLiteral("Lorvane-frmMergeEntries.png"));
    }
    TfrmMailEntries mail(*dmMain, Parent);
    mail.SetAttachments({QStringLiteral("1005.zip"), QStringLiteral("1006.zip")});
    // A single arg call replaces both %1 marks with the same line of 80 dashes.
    mail.meBody->setPlainText(QStringLiteral("1005. Train times Milan - Venice\n%1\n1006. Hotels in Venice\n"
                                             "Two to compare.\n%1\n")
                                  .arg(QString(80, QLatin1Char('-'))));
    mail.show();
    mail.coTo->setEditText(QStringLiteral("Bob Example <bob@example.org>"));
    mail.edSubject->setText(QStringLiteral("Our trip to Venice"));
    Shooter.Shoot(mail, QStringLiteral("Lorvane-frmMailEntries.png"));
}
