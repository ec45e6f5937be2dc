#include "uUiServices.h"

#include "fMailEntries.h"
#include "fMergeEntries.h"

#include "system/Exceptions.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>

TMsgDlgBtn TUiServices::MessageDlg(const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons)
{
    return ::MessageDlg(Text, Type, Buttons, QApplication::activeWindow());
}

void TUiServices::ShowTrayBalloon(const QString& Text, const QString& Title)
{
    if (FShowTrayBalloon)
        FShowTrayBalloon(Text, Title);
}

std::unique_ptr<ICursorRestore> TUiServices::BusyCursor(Qt::CursorShape Cursor)
{
    return std::make_unique<TCursorRestore>(Cursor);
}

bool TUiServices::InputQuery(const QString& Caption, const QString& Prompt, QString& Value)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), Caption, Prompt, QLineEdit::Normal, Value, &ok);
    if (ok)
        Value = text;
    return ok;
}

bool TUiServices::RequestEntryPassword(int Code, const QString& Title, QString& Password)
{
    bool ok = false;
    const QString text = QInputDialog::getText(
        QApplication::activeWindow(), QStringLiteral("Please provide the password for this entry:"),
        QStringLiteral("Entry [%1. %2] is password-protected !").arg(Code).arg(Title), QLineEdit::Password,
        QString(), &ok);
    if (ok)
        Password = text;
    return ok;
}

bool TUiServices::AskNewEntryPassword(QString& Password)
{
    QWidget* parent = QApplication::activeWindow();
    const QString caption = QStringLiteral("Password protection");
    for (;;) {
        bool ok = false;
        const QString typed = QInputDialog::getText(
            parent, caption, QStringLiteral("You have requested to password-protect this entry."),
            QLineEdit::Password, QString(), &ok);
        if (!ok)
            return false;
        const QString retyped = QInputDialog::getText(parent, caption, QStringLiteral("Retype the password:"),
                                                      QLineEdit::Password, QString(), &ok);
        if (!ok)
            return false;
        if (typed != retyped)
            WarningBox(QStringLiteral("The passwords you have entered do not match. Please try again."));
        else if (!typed.trimmed().isEmpty()) {
            Password = typed;
            return true;
        }
    }
}

void TUiServices::RefreshEntryBrowser()
{
    if (FRefreshEntryBrowser)
        FRefreshEntryBrowser();
}

bool TUiServices::SelectEntry(int& Code)
{
    if (!FSelectEntry)
        throw Exception(QStringLiteral("The entry picker is not available."));
    return FSelectEntry(Code);
}

bool TUiServices::ShowMergeDialog(const QList<TMergeEntryValues>& Entries, TMergeEntryValues& Merged)
{
    TfrmMergeEntries dialog(QApplication::activeWindow());
    dialog.SetEntries(Entries);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Merged = dialog.GetValues();
    return true;
}

bool TUiServices::ShowMailDialog(const QStringList& Attachments, const QString& Body)
{
    TfrmMailEntries dialog(QApplication::activeWindow());
    dialog.SetAttachments(Attachments);
    dialog.meBody->setPlainText(Body);
    dialog.exec();
    return dialog.Sent();
}

QObject* TUiServices::CreateOpenEntriesHost()
{
    if (!FCreateHost)
        throw Exception(QStringLiteral("The window of open entries is not available."));
    return FCreateHost();
}

QObject* TUiServices::CreateEntryEditor(QObject* Host)
{
    if (!FCreateEditor)
        throw Exception(QStringLiteral("The entry editor is not available."));
    return FCreateEditor(Host);
}
