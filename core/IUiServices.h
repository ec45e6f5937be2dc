#pragma once

#include "GlobalScope.h"
#include "MessageDlg.h"
#include "bClasses.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QObject;

// The values of one entry as the merge dialog shows them, and the values it answers for the entry the
// merge makes. A category is named by its code (0: none) and, for showing, by its path.
struct TMergeEntryValues
{
    QString Title;
    QString Keywords;
    QString Source;
    QString Comments;
    int CategoryCode = 0;
    QString CategoryPath; // the names from the top down joined by " -> "; empty without a category

    bool operator==(const TMergeEntryValues&) const = default;
};

// What the core asks of the user interface: message boxes, tray balloons, the busy cursor, the small
// dialogs, the entry editors and the entry browser. The core
// never includes a form; it calls the services installed here, which the user interface implements at
// start-up and the tests of the core replace with services that report to their scripted fake.
class IUiServices
{
public:
    virtual ~IUiServices() = default;

    // A message box of the given kind with the application's name as caption, offering Buttons;
    // answers the button pressed (Escape gives EscapeButton(Buttons)).
    virtual TMsgDlgBtn MessageDlg(const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons) = 0;
    // A balloon notice on the tray icon; without a tray icon nothing shows.
    virtual void ShowTrayBalloon(const QString& Text, const QString& Title) = 0;
    // A problem the user should know of without a box to answer: a line in the hint bar of the active
    // window (the main window's when the active one has none) and a balloon on the tray icon when there
    // is one. Services that show no hints need not override it.
    virtual void ShowErrorHint(const QString& /*Text*/) {}
    // Shows Cursor (crHourGlass or crAppStart) over the application until the returned object goes,
    // also when an exception leaves the scope.
    virtual std::unique_ptr<ICursorRestore> BusyCursor(Qt::CursorShape Cursor) = 0;
    // The system's input box with Caption and Prompt, starting with Value; true on OK, with the text in
    // Value; false on Cancel, leaving Value as it was.
    virtual bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) = 0;
    // Asks the password of the protected entry Code, named with its Title; true on OK with the text
    // typed in Password; false on Cancel, leaving Password as it was.
    virtual bool RequestEntryPassword(int Code, const QString& Title, QString& Password) = 0;
    // Asks a new password for an entry (typed twice); true on OK with the text exactly as typed in
    // Password; false on Cancel, leaving Password as it was.
    virtual bool AskNewEntryPassword(QString& Password) = 0;
    // The quick-note dialog: true on Save, with the text typed in Text; false on Exit, leaving Text as
    // it was.
    virtual bool QuickNote(QString& Text) = 0;
    // The dialog that lists the monitored folder's files; returns once it is closed.
    virtual void ManageMonitoredFolder() = 0;
    // The settings dialog, opened at the page of that name ("laMail" the mail settings).
    virtual void ShowPreferences(const QString& Page) = 0;
    // The entry picker: the user searches for and highlights one stored entry. True on Select, with its
    // code in Code; false on Cancel, leaving Code as it was. The entry Refused (0: none), the one that
    // files to be moved come from, cannot be selected.
    virtual bool SelectEntry(int& Code, int Refused) = 0;
    // The merge dialog over the values of the entries to merge, in their order: true on "Merge!", with
    // the values chosen for the merged entry in Merged (a title and a category always among them, the
    // category's path filled in); false on Cancel, leaving Merged as it was.
    virtual bool ShowMergeDialog(const QList<TMergeEntryValues>& Entries, TMergeEntryValues& Merged) = 0;
    // The mail dialog over the prepared files Attachments (full file names, attached in this order),
    // its text starting as Body; the user sends from there. True when a message was sent before the
    // user left the dialog.
    virtual bool ShowMailDialog(const QStringList& Attachments, const QString& Body) = 0;
    // The main window's entry browser runs its search again, keeping its selection.
    virtual void RefreshEntryBrowser() = 0;
    // The window that holds the embedded entry editors (an object with IOpenEntriesHost), without an
    // owner: the caller frees it.
    virtual QObject* CreateOpenEntriesHost() = 0;
    // A new entry editor (an object with IEntryEditor): owned by Host when one is given, to be
    // embedded there; without a Host a modal editor that the caller frees.
    virtual QObject* CreateEntryEditor(QObject* Host) = 0;
};

// The services of the running program: empty until the program installs its own with a
// TUiServicesScope.
extern std::shared_ptr<IUiServices> InstalledUiServices;
using TUiServicesScope = TGlobalScope<InstalledUiServices>;

// The installed services; raises Exception when none are installed.
IUiServices& UiServices();

// A warning box with an OK button, through the installed services.
void WarningBox(const QString& Text);
