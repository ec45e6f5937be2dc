#pragma once

#include "IUiServices.h"

#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>

// The user interface's side of IUiServices: message boxes through the library's MessageDlg (the boxes the
// program installed), balloons on the main window's tray icon, the busy cursor as a TCursorRestore, and
// the password questions as the system's input boxes. The entry browser's refresh and the entry editors
// are the main window's: it hands them over with the setters below; until it does, a refresh does
// nothing and asking for an editor raises Exception.
class TUiServices final : public IUiServices
{
public:
    // The tray icon balloons go to; without one (or while it is hidden) balloons show nothing.
    void SetTrayIcon(QSystemTrayIcon* TrayIcon) { FTrayIcon = TrayIcon; }
    void SetEntryBrowserRefresh(std::function<void()> Refresh) { FRefreshEntryBrowser = std::move(Refresh); }
    void SetOpenEntriesHostFactory(std::function<QObject*()> Factory) { FCreateHost = std::move(Factory); }
    void SetEntryEditorFactory(std::function<QObject*(QObject* Host)> Factory)
    {
        FCreateEditor = std::move(Factory);
    }

    TMsgDlgBtn MessageDlg(const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons) override;
    void ShowTrayBalloon(const QString& Text, const QString& Title) override;
    std::unique_ptr<ICursorRestore> BusyCursor(Qt::CursorShape Cursor) override;
    bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) override;
    bool RequestEntryPassword(int Code, const QString& Title, QString& Password) override;
    bool AskNewEntryPassword(QString& Password) override;
    void RefreshEntryBrowser() override;
    QObject* CreateOpenEntriesHost() override;
    QObject* CreateEntryEditor(QObject* Host) override;

private:
    QPointer<QSystemTrayIcon> FTrayIcon;
    std::function<void()> FRefreshEntryBrowser;
    std::function<QObject*()> FCreateHost;
    std::function<QObject*(QObject*)> FCreateEditor;
};
