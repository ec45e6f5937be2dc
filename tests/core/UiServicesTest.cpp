// The user-interface services: the installer and the fake that scripts the answers of a test.
#include "FakeUiServices.h"

#include "system/Exceptions.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {
TEST(UiServicesTest, TheFakeIsInstalledWhileItLivesAndAnswersInOrder)
{
    EXPECT_THROW(UiServices(), Exception); // nothing installed
    {
        FakeUiServices ui;
        EXPECT_EQ(&UiServices(), &ui);
        {
            FakeUiServices inner;
            EXPECT_EQ(&UiServices(), &inner);
        }
        EXPECT_EQ(&UiServices(), &ui); // the outer one is back

        ui.QueueAnswer(QMessageBox::Yes);
        ui.QueueAnswer(QMessageBox::Ok);
        EXPECT_EQ(UiServices().MessageDlg(QStringLiteral("Sure?"), TMsgDlgType::mtConfirmation,
                                          QMessageBox::Yes | QMessageBox::No),
                  QMessageBox::Yes);
        UiServices().ShowTrayBalloon(QStringLiteral("Stored."), QStringLiteral("[Lorvane]"));
        EXPECT_EQ(
            UiServices().MessageDlg(QStringLiteral("Done."), TMsgDlgType::mtInformation, QMessageBox::Ok),
            QMessageBox::Ok);
        ASSERT_EQ(ui.Messages().size(), 3);
        EXPECT_EQ(ui.Messages()[0].Text, QStringLiteral("Sure?"));
        EXPECT_EQ(ui.Messages()[0].Type, TMsgDlgType::mtConfirmation);
        EXPECT_EQ(ui.Messages()[1].What, FakeUiServices::Shown::Balloon);
        EXPECT_EQ(ui.Messages()[1].Title, QStringLiteral("[Lorvane]"));
        EXPECT_EQ(ui.Messages()[2].Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

        {
            auto busy = UiServices().BusyCursor(crHourGlass);
            auto nested = UiServices().BusyCursor(crAppStart);
            EXPECT_EQ(ui.BusyCursorsHeld(), 2);
        }
        EXPECT_EQ(ui.BusyCursorsHeld(), 0);
        EXPECT_EQ(ui.BusyCursorsShown(), 2);
    }
    EXPECT_THROW(UiServices(), Exception);
}

TEST(UiServicesTest, TheFakeFailsTheTestOnUnscriptedOrUnusedAnswers)
{
    EXPECT_NONFATAL_FAILURE(
        {
            FakeUiServices ui;
            // No answer queued: the box fails the test and gets its escape button.
            EXPECT_EQ(UiServices().MessageDlg(QStringLiteral("Unexpected"), TMsgDlgType::mtConfirmation,
                                              QMessageBox::Yes | QMessageBox::No),
                      QMessageBox::No);
        },
        "Unexpected message box: Unexpected");
    EXPECT_NONFATAL_FAILURE(
        {
            FakeUiServices ui;
            ui.QueueAnswer(QMessageBox::Yes);
        },
        "An answer was left unused");
    EXPECT_NONFATAL_FAILURE(
        {
            FakeUiServices ui;
            ui.QueueAnswer(QMessageBox::Yes);
            UiServices().MessageDlg(QStringLiteral("Only OK"), TMsgDlgType::mtError, QMessageBox::Ok);
        },
        "is not a button of the box");
}
} // namespace
