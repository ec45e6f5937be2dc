#include "FakeUiServices.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {
class FakeCursor final : public ICursorRestore
{
public:
    explicit FakeCursor(std::shared_ptr<int> held) : FHeld(std::move(held)) { ++*FHeld; }
    ~FakeCursor() override { --*FHeld; }

private:
    std::shared_ptr<int> FHeld;
};

// The escape button of a set, as a real box gives it.
QMessageBox::StandardButton EscapeButton(QMessageBox::StandardButtons buttons)
{
    for (auto button : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok})
        if (buttons.testFlag(button))
            return button;
    return QMessageBox::NoButton;
}
} // namespace

FakeUiServices::FakeUiServices()
{
    // Installed without ownership: the test owns the fake.
    FPrevious = SetUiServices(std::shared_ptr<IUiServices>(this, [](IUiServices*) {}));
}

FakeUiServices::~FakeUiServices()
{
    SetUiServices(std::move(FPrevious));
    for (const auto answer : std::as_const(FAnswers))
        ADD_FAILURE() << "An answer was left unused: button 0x" << std::hex << int(answer);
}

void FakeUiServices::QueueAnswer(QMessageBox::StandardButton Answer)
{
    FAnswers.append(Answer);
}

QMessageBox::StandardButton FakeUiServices::MessageDlg(const QString& Text, TMsgDlgType Type,
                                                       QMessageBox::StandardButtons Buttons)
{
    FShown.append(Shown{Shown::Box, QGuiApplication::applicationDisplayName(), Text, Type, Buttons});
    if (FAnswers.isEmpty()) {
        ADD_FAILURE() << "Unexpected message box: " << Text.toStdString();
        return EscapeButton(Buttons);
    }
    const QMessageBox::StandardButton answer = FAnswers.takeFirst();
    if (!Buttons.testFlag(answer))
        ADD_FAILURE() << "The scripted answer 0x" << std::hex << int(answer)
                      << " is not a button of the box \"" << Text.toStdString() << "\"";
    return answer;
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
