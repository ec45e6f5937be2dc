/*
 * Passes each user-interface request of the core on to the fake that is alive at the moment of the
 * call. Nothing is stored here: Fake and CoreFake look the target up anew each time, so one
 * services object can serve a whole run while tests make and destroy their own fakes. Results and
 * reference parameters come straight from the fake.
 */
#include "CoreUiServices.h"

#include "FakeCoreUiServices.h"

#include "system/Exceptions.h"

namespace {
// Throws when no fake is installed, so the calling code gets an exception instead of a null
// pointer.
FakeUiServices& Fake()
{
    FakeUiServices* fake = FakeUiServices::Current();
    if (!fake)
        throw Exception(QStringLiteral("No FakeUiServices is alive."));
    return *fake;
}

// Stricter than Fake: it also throws when the innermost fake is a plain FakeUiServices, even if a
// FakeCoreUiServices exists further out.
FakeCoreUiServices& CoreFake()
{
    FakeCoreUiServices* fake = FakeCoreUiServices::Current();
    if (!fake)
        throw Exception(QStringLiteral("No FakeCoreUiServices is alive."));
    return *fake;
}
} // namespace

TMsgDlgBtn TCoreUiServices::MessageDlg(const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons)
{
    // The :: selects the library's function; without it this method would call itself without end.
    return ::MessageDlg(Text, Type, Buttons);
}

void TCoreUiServices::ShowTrayBalloon(const QString& Text, const QString& Title)
{
    Fake().ShowTrayBalloon(Text, Title);
}

void TCoreUiServices::ShowErrorHint(const QString& Text)
{
    Fake().ShowErrorHint(Text);
}

std::unique_ptr<ICursorRestore> TCoreUiServices::BusyCursor(Qt::CursorShape Cursor)
{
    return Fake().BusyCursor(Cursor);
}

bool TCoreUiServices::InputQuery(const QString& Caption, const QString& Prompt, QString& Value)
{
    return Fake().InputQuery(Caption, Prompt, Value);
}

bool TCoreUiServices::RequestEntryPassword(int Code, const QString& Title, QString& Password)
{
    return Fake().RequestEntryPassword(Code, Title, Password);
}

bool TCoreUiServices::AskNewEntryPassword(QString& Password)
{
    return Fake().AskNewEntryPassword(Password);
}

bool TCoreUiServices::QuickNote(QString& Text)
{
    return Fake().QuickNote(Text);
}

void TCoreUiServices::ManageMonitoredFolder()
{
    Fake().ManageMonitoredFolder();
}

void TCoreUiServices::ShowPreferences(const QString& Page)
{
    Fake().ShowPreferences(Page);
}

bool TCoreUiServices::SelectEntry(int& Code, int Refused)
{
    return Fake().SelectEntry(Code, Refused);
}

void TCoreUiServices::RefreshEntryBrowser()
{
    Fake().RefreshEntryBrowser();
}

bool TCoreUiServices::ShowMergeDialog(const QList<TMergeEntryValues>& Entries, TMergeEntryValues& Merged)
{
    // This and the calls below need a FakeCoreUiServices as the innermost fake.
    return CoreFake().ShowMergeDialog(Entries, Merged);
}

bool TCoreUiServices::ShowMailDialog(const QStringList& Attachments, const QString& Body)
{
    return CoreFake().ShowMailDialog(Attachments, Body);
}

QObject* TCoreUiServices::CreateOpenEntriesHost()
{
    return CoreFake().CreateOpenEntriesHost();
}

QObject* TCoreUiServices::CreateEntryEditor(QObject* Host)
{
    return CoreFake().CreateEntryEditor(Host);
}
