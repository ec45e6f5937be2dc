#pragma once

#include "IUiServices.h"
#include "fManageMonitoredFolder.h"

#include <QPointer>

#include <functional>

class TdmMain;
class TdmMainMenus;

// The user interface's side of IUiServices: message boxes through the library's MessageDlg (the boxes the
// program installed), the busy cursor as a TCursorRestore, the input box of the system, the small entry
// dialogs (the two password dialogs, the quick note, the monitored-folder dialog) and the merge and mail
// dialogs as the forms of this folder, each made, shown modally over the active window and freed. The
// balloons, the main window's hint bar, the entry browser's refresh, the entry picker, the entry editors and
// what the monitored-folder dialog asks of the main window are the main window's and the editor's, the
// monitored-folder and merge dialogs show the main data module and its shared menus, and the mail dialog
// sends with the module's mail settings: the program hands them over with the setters below; until it
// does, a balloon or a refresh does nothing and asking for an editor, the monitored-folder dialog, the
// merge dialog or the mail dialog raises Exception.
class TUiServices final : public IUiServices
{
public:
    void SetTrayBalloon(std::function<void(const QString& Text, const QString& Title)> Show)
    {
        FShowTrayBalloon = std::move(Show);
    }
    // The main window's hint bar, for a hint while no window with a hint bar of its own is active.
    void SetMainErrorHint(std::function<void(const QString& Text)> Show)
    {
        FShowMainErrorHint = std::move(Show);
    }
    void SetEntryBrowserRefresh(std::function<void()> Refresh) { FRefreshEntryBrowser = std::move(Refresh); }
    void SetOpenEntriesHostFactory(std::function<QObject*()> Factory) { FCreateHost = std::move(Factory); }
    void SetEntryPicker(std::function<bool(int& Code, int Refused)> Picker)
    {
        FSelectEntry = std::move(Picker);
    }
    void SetMonitoredFolderCommands(TMonitoredFolderCommands Commands)
    {
        FFolderCommands = std::move(Commands);
    }
    void SetPreferences(std::function<void(const QString& Page)> Show) { FShowPreferences = std::move(Show); }
    void SetEntryEditorFactory(std::function<QObject*(QObject* Host)> Factory)
    {
        FCreateEditor = std::move(Factory);
    }
    // The main data module and the shared popup menus, which the monitored-folder, merge and mail
    // dialogs show; each is forgotten when it goes.
    void SetMainParts(TdmMain& Main, TdmMainMenus& Menus);

    TMsgDlgBtn MessageDlg(const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons) override;
    void ShowTrayBalloon(const QString& Text, const QString& Title) override;
    void ShowErrorHint(const QString& Text) override;
    std::unique_ptr<ICursorRestore> BusyCursor(Qt::CursorShape Cursor) override;
    bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) override;
    bool RequestEntryPassword(int Code, const QString& Title, QString& Password) override;
    bool AskNewEntryPassword(QString& Password) override;
    bool QuickNote(QString& Text) override;
    void ManageMonitoredFolder() override;
    void ShowPreferences(const QString& Page) override;
    // Raises Exception until the picker was handed over.
    bool SelectEntry(int& Code, int Refused) override;
    bool ShowMergeDialog(const QList<TMergeEntryValues>& Entries, TMergeEntryValues& Merged) override;
    bool ShowMailDialog(const QStringList& Attachments, const QString& Body) override;
    void RefreshEntryBrowser() override;
    QObject* CreateOpenEntriesHost() override;
    QObject* CreateEntryEditor(QObject* Host) override;

private:
    std::function<void(const QString&, const QString&)> FShowTrayBalloon;
    std::function<void(const QString&)> FShowMainErrorHint;
    std::function<void()> FRefreshEntryBrowser;
    std::function<void(const QString&)> FShowPreferences;
    std::function<bool(int&, int)> FSelectEntry;
    std::function<QObject*()> FCreateHost;
    std::function<QObject*(QObject*)> FCreateEditor;
    TMonitoredFolderCommands FFolderCommands;
    QPointer<TdmMain> FMain;
    QPointer<TdmMainMenus> FMenus;
    TdmMain& Main() const;
    TdmMainMenus& Menus() const;
};
