/*
 * Answers requests for messages, dialogs and editors, either with a dialog over the active window
 * or through a function handed over by a setter. The dialogs live on the stack, so their values
 * are read before the method returns. Where a dialog fills a caller's variable, a cancel leaves
 * that variable untouched. Main and Menus raise their Exception while a dialog's arguments are
 * evaluated, so no dialog opens without its data.
 */
#include "uUiServices.h"

#include "ModalDialogs.h"
#include "dMainMenus.h"
#include "dMainVL.h"
#include "fMailEntries.h"
#include "fMergeEntries.h"
#include "fPasswordProtect.h"
#include "fQuickNote.h"
#include "fRequestPassword.h"

#include "StringResources.h"
#include "fStatusBar.h"

#include "system/Exceptions.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>

TMsgDlgBtn TUiServices::MessageDlg(const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons)
{
    // The leading :: is needed: the plain name would find this method, which takes no parent
    // window.
    return ::MessageDlg(Text, Type, Buttons, QApplication::activeWindow());
}

void TUiServices::ShowTrayBalloon(const QString& Text, const QString& Title)
{
    if (FShowTrayBalloon)
        FShowTrayBalloon(Text, Title);
}

void TUiServices::ShowErrorHint(const QString& Text)
{
    // With no active window the cast gives null as well, and the main window's hint is used. The
    // balloon below comes in both cases.
    if (auto* form = qobject_cast<TFrmStatusBar*>(QApplication::activeWindow()))
        form->ShowErrorHint(Text);
    else if (FShowMainErrorHint)
        FShowMainErrorHint(Text);
    ShowTrayBalloon(Text, StringResources::SEntryCommandBalloonTitle());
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
    // getText returns an empty string on a cancel, so only ok tells that from an empty text the
    // user accepted.
    if (ok)
        Value = text;
    return ok;
}

bool TUiServices::RequestEntryPassword(int Code, const QString& Title, QString& Password)
{
    TFrmRequestPassword dialog(Code, Title, QApplication::activeWindow());
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    Password = dialog.Password();
    return true;
}

bool TUiServices::AskNewEntryPassword(QString& Password)
{
    TFrmPasswordProtect dialog(QApplication::activeWindow());
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    Password = dialog.Password();
    return true;
}

bool TUiServices::QuickNote(QString& Text)
{
    TFrmQuickNote dialog(QApplication::activeWindow());
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    Text = dialog.Text();
    return true;
}

void TUiServices::SetMainParts(TdmMain& Main, TdmMainMenus& Menus)
{
    FMain = &Main;
    FMenus = &Menus;
}

TdmMain& TUiServices::Main() const
{
    // FMain is null before SetMainParts and again once the module has been destroyed; both cases
    // end here.
    if (!FMain)
        throw Exception(QStringLiteral("The main data module is not available."));
    return *FMain;
}

TdmMainMenus& TUiServices::Menus() const
{
    if (!FMenus)
        throw Exception(QStringLiteral("The shared menus are not available."));
    return *FMenus;
}

void TUiServices::ManageMonitoredFolder()
{
    TfrmManageMonitoredFolder dialog(Main(), Menus(), FFolderCommands, QApplication::activeWindow());
    RunModal(dialog);
}

void TUiServices::ShowPreferences(const QString& Page)
{
    // Unlike the picker and the factories below, this gives the caller no result, so a request
    // without a handler is simply dropped.
    if (FShowPreferences)
        FShowPreferences(Page);
}

void TUiServices::RefreshEntryBrowser()
{
    if (FRefreshEntryBrowser)
        FRefreshEntryBrowser();
}

bool TUiServices::SelectEntry(int& Code, int Refused)
{
    // Calling an empty std::function would throw std::bad_function_call; the test raises the
    // program's own Exception with a readable text instead.
    if (!FSelectEntry)
        throw Exception(QStringLiteral("The entry picker is not available."));
    return FSelectEntry(Code, Refused);
}

bool TUiServices::ShowMergeDialog(const QList<TMergeEntryValues>& Entries, TMergeEntryValues& Merged)
{
    TfrmMergeEntries dialog(Main(), Menus(), QApplication::activeWindow());
    dialog.SetEntries(Entries);
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    Merged = dialog.GetValues();
    return true;
}

bool TUiServices::ShowMailDialog(const QStringList& Attachments, const QString& Body)
{
    TfrmMailEntries dialog(Main(), QApplication::activeWindow());
    dialog.SetAttachments(Attachments);
    dialog.meBody->setPlainText(Body);
    RunModal(dialog);
    // The result says whether mail was sent, not how the dialog was closed, so RunModal's result
    // is not used.
    return dialog.Sent();
}

QObject* TUiServices::CreateOpenEntriesHost()
{
    if (!FCreateHost)
        throw Exception(QStringLiteral("The window of open entries is not available."));
    // The object is passed straight on from the factory; this class keeps no pointer to it.
    return FCreateHost();
}

QObject* TUiServices::CreateEntryEditor(QObject* Host)
{
    if (!FCreateEditor)
        throw Exception(QStringLiteral("The entry editor is not available."));
    return FCreateEditor(Host);
}
