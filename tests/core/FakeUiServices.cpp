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
} // namespace

FakeUiServices::FakeUiServices()
{
    // Installed without ownership: the test owns the fake.
    FPrevious = SetUiServices(std::shared_ptr<IUiServices>(this, [](IUiServices*) {}));
}

FakeUiServices::~FakeUiServices()
{
    EXPECT_TRUE(FTexts.isEmpty()) << FTexts.size() << " text answer(s) left unused";
    SetUiServices(std::move(FPrevious));
}

QMessageBox::StandardButton FakeUiServices::MessageDlg(const QString& Text, TMsgDlgType Type,
                                                       QMessageBox::StandardButtons Buttons)
{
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
