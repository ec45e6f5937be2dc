#pragma once

#include "IUiServices.h"

// The user-interface services of the core's test programs, installed for the whole run by their main:
// boxes go through the library's MessageDlg to the installed message boxes, everything else (balloons, hints,
// busy cursors, input boxes, password questions, quick notes, the monitored-folder dialog, the entry picker,
// refreshes of the entry browser) to the innermost FakeUiServices alive, and entry editors, their host
// windows and the merge and mail dialogs to the innermost FakeCoreUiServices, so a test scripts and checks
// them all on its fake.
class TCoreUiServices final : public IUiServices
{
public:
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
    bool SelectEntry(int& Code, int Refused) override;
    bool ShowMergeDialog(const QList<TMergeEntryValues>& Entries, TMergeEntryValues& Merged) override;
    bool ShowMailDialog(const QStringList& Attachments, const QString& Body) override;
    void RefreshEntryBrowser() override;
    QObject* CreateOpenEntriesHost() override;
    QObject* CreateEntryEditor(QObject* Host) override;
};
