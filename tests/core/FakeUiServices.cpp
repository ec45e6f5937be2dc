/*
 * Takes the place of the user interface in tests. Boxes, balloons, inputs and browser refreshes go
 * into one ordered log, busy cursors are only counted, and the editors and hosts made here log
 * their own calls. Box answers come from FAnswers; the text input and both password requests draw
 * on the single queue FTexts, so texts must be queued in the order they will be asked for.
 * Construction installs the fake and destruction restores the services before it, so nested fakes
 * must go in reverse order. Editors and hosts are tracked but not owned.
 */
#include "FakeUiServices.h"

#include "dMainVL.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// Counts as held from construction to destruction. It shares ownership of the counter, so
// releasing it never reaches into the fake.
class FakeCursor final : public ICursorRestore
{
public:
    explicit FakeCursor(std::shared_ptr<int> held) : FHeld(std::move(held)) { ++*FHeld; }
    ~FakeCursor() override { --*FHeld; }

private:
    std::shared_ptr<int> FHeld;
};
} // namespace

FakeUiServices::FakeUiServices()
{
    // Installed without ownership: the test owns the fake.
    FPrevious = SetUiServices(std::shared_ptr<IUiServices>(this, [](IUiServices*) {}));
}

FakeUiServices::~FakeUiServices()
{
    // An expectation rather than an assertion: a left-over text fails the test, yet the previous
    // services are still restored.
    EXPECT_TRUE(FTexts.isEmpty()) << FTexts.size() << " text answer(s) left unused";
    SetUiServices(std::move(FPrevious));
}

QMessageBox::StandardButton FakeUiServices::MessageDlg(const QString& Text, TMsgDlgType Type,
                                                       QMessageBox::StandardButtons Buttons)
{
    // Logged before the answer is looked up, so the box shows in Messages() even when no answer
    // was queued.
    FShown.append(Shown{Shown::Box, QGuiApplication::applicationDisplayName(), Text, Type, Buttons});
    return FAnswers.Answer(Text, Buttons);
}

void FakeUiServices::ShowTrayBalloon(const QString& Text, const QString& Title)
{
    FShown.append(Shown{Shown::Balloon, Title, Text, TMsgDlgType::mtInformation, {}});
}

std::unique_ptr<ICursorRestore> FakeUiServices::BusyCursor(Qt::CursorShape Cursor)
{
    Q_UNUSED(Cursor);
    ++FBusyShown;
    return std::make_unique<FakeCursor>(FBusyHeld);
}

// Takes one queued text. Returns false and leaves Value untouched when the text is nullopt, or
// when the queue is empty, which also fails the test.
bool FakeUiServices::NextText(QString& Value)
{
    if (FTexts.isEmpty()) {
        ADD_FAILURE() << "an input was asked with no text answer queued";
        return false;
    }
    const std::optional<QString> text = FTexts.takeFirst();
    if (text)
        Value = *text;
    return text.has_value();
}

bool FakeUiServices::InputQuery(const QString& Caption, const QString& Prompt, QString& Value)
{
    FShown.append(Shown{Shown::Input, Caption, Prompt, TMsgDlgType::mtInformation, {}});
    return NextText(Value);
}

bool FakeUiServices::RequestEntryPassword(int Code, const QString& Title, QString& Password)
{
    FShown.append(Shown{Shown::Password, Title, QString::number(Code), TMsgDlgType::mtInformation, {}});
    return NextText(Password);
}

bool FakeUiServices::AskNewEntryPassword(QString& Password)
{
    FShown.append(Shown{Shown::NewPassword, {}, {}, TMsgDlgType::mtInformation, {}});
    return NextText(Password);
}

void FakeUiServices::RefreshEntryBrowser()
{
    FShown.append(Shown{Shown::Refresh, {}, {}, TMsgDlgType::mtInformation, {}});
}

QObject* FakeUiServices::CreateOpenEntriesHost()
{
    auto* host = new FakeOpenEntriesHost;
    FHosts.append(host);
    return host;
}

QObject* FakeUiServices::CreateEntryEditor(QObject* Host)
{
    auto* editor = new FakeEntryEditor(Host);
    // Only an editor without a host gets the handler. It is copied here, so assigning OnShowModal
    // later does not reach editors already made.
    if (!Host)
        editor->OnShowModal = OnShowModal;
    FEditors.append(editor);
    return editor;
}

// ---- FakeEntryEditor, FakeOpenEntriesHost

void FakeEntryEditor::SetEntryData(TEntryData* Entry)
{
    Calls.append(Entry ? u"SetEntryData %1"_s.arg(Entry->Code()) : u"SetEntryData none"_s);
    FEntry = Entry;
}

void FakeEntryEditor::EmbedIn(QObject*)
{
    Calls.append(u"EmbedIn"_s);
}

void FakeEntryEditor::SetReadOnly(bool Value)
{
    Calls.append(u"SetReadOnly %1"_s.arg(int(Value)));
}

void FakeEntryEditor::SetNewMode()
{
    Calls.append(u"SetNewMode"_s);
}

void FakeEntryEditor::SetEditMode()
{
    Calls.append(u"SetEditMode"_s);
}

void FakeEntryEditor::ShowModal()
{
    Calls.append(u"ShowModal"_s);
    // Reset before the handler runs, so that a DoFormClose made by the handler is noticed and the
    // editor is not closed a second time.
    FClosed = false;
    if (OnShowModal)
        OnShowModal(*this);
    if (CloseOnReturn && !FClosed)
        DoFormClose();
}

void FakeEntryEditor::DoFormClose()
{
    Calls.append(u"DoFormClose"_s);
    FClosed = true;
    // Without an entry, or without a main module that has an entry manager, closing is logged and
    // nothing more.
    TEntryData* entry = FEntry;
    if (entry && dmMain && dmMain->EntryManager())
        dmMain->EntryManager()->OpenEntries().CloseOpenEntry(entry);
}

void FakeOpenEntriesHost::AddOpenEntry(TOpenEntry& Entry)
{
    Calls.append(u"Add %1"_s.arg(Entry.Entry()->Code()));
}

void FakeOpenEntriesHost::ShowOpenEntry(int Code)
{
    Calls.append(u"Show %1"_s.arg(Code));
}

void FakeOpenEntriesHost::RemoveOpenEntry(int Code)
{
    Calls.append(u"Remove %1"_s.arg(Code));
}
