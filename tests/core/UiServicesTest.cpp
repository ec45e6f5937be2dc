// The user-interface services the core calls, and the fake that scripts the answers of a test.
#include "IUiServices.h"

#include "FakeCoreUiServices.h"
#include "FakeUiServices.h"

#include "system/Exceptions.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {
TEST(UiServicesTest, BoxesBalloonsAndCursorsReachTheInnermostFakeInOrder)
{
    {
        // While this scope lives no services are installed, and asking for them raises. It ends
        // before the fake below is made.
        const TUiServicesScope none(nullptr);
        EXPECT_THROW(UiServices(), Exception);
    }
    FakeUiServices ui;
    {
        // The fake made last gets the calls while it lives. When it goes, they reach ui again,
        // whose list below holds no "Inner".
        FakeUiServices inner;
        inner.QueueAnswer(TMsgDlgBtn::mbOK);
        UiServices().MessageDlg(QStringLiteral("Inner"), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
        EXPECT_EQ(inner.BoxTexts(), QStringList{QStringLiteral("Inner")});
    }

    // Answers are used in the order they were queued: Yes for the question, OK for the box after
    // the balloon. The balloon takes none.
    ui.QueueAnswer(TMsgDlgBtn::mbYes);
    ui.QueueAnswer(TMsgDlgBtn::mbOK);
    EXPECT_EQ(UiServices().MessageDlg(QStringLiteral("Sure?"), TMsgDlgType::mtConfirmation,
                                      TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo),
              TMsgDlgBtn::mbYes);
    UiServices().ShowTrayBalloon(QStringLiteral("Stored."), QStringLiteral("[Lorvane]"));
    EXPECT_EQ(UiServices().MessageDlg(QStringLiteral("Done."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK),
              TMsgDlgBtn::mbOK);
    // Boxes and balloons share one list in the order shown, so the balloon is at index 1. The
    // ASSERT guards the indexing that follows.
    ASSERT_EQ(ui.Messages().size(), 3);
    EXPECT_EQ(ui.Messages()[0].Text, QStringLiteral("Sure?"));
    EXPECT_EQ(ui.Messages()[0].Type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(ui.Messages()[1].What, FakeUiServices::Shown::Balloon);
    EXPECT_EQ(ui.Messages()[1].Title, QStringLiteral("[Lorvane]"));
    EXPECT_EQ(ui.Messages()[2].Buttons, TMsgDlgButtons(TMsgDlgBtn::mbOK));

    {
        // Each returned object holds its cursor until it is destroyed, so both must be kept in
        // variables to count as held together.
        auto busy = UiServices().BusyCursor(crHourGlass);
        auto nested = UiServices().BusyCursor(crAppStart);
        EXPECT_EQ(ui.BusyCursorsHeld(), 2);
    }
    EXPECT_EQ(ui.BusyCursorsHeld(), 0);
    // The count of cursors shown does not fall when they are released, so a test can check it
    // after the work is done.
    EXPECT_EQ(ui.BusyCursorsShown(), 2);
}

TEST(UiServicesTest, TheFakeFailsTheTestOnUnscriptedOrUnusedAnswers)
{
    // Cancel is the escape button when the box has it, otherwise No; a box with a single button
    // gets that one.
    const struct
    {
        TMsgDlgButtons Buttons;
        TMsgDlgBtn Escape;
    } escapes[] = {
        {TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, TMsgDlgBtn::mbNo},
        {TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbCancel},
        {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbOK},
        {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbYes},
    };
    // EXPECT_NONFATAL_FAILURE wants exactly one failure. A wrong escape button would add a second
    // one from the inner EXPECT_EQ, so both the message and the answer are checked.
    for (const auto& e : escapes) {
        // No answer queued: the box fails the test and gets its escape button.
        EXPECT_NONFATAL_FAILURE(
            {
                FakeUiServices ui;
                EXPECT_EQ(UiServices().MessageDlg(QStringLiteral("Unexpected"), TMsgDlgType::mtConfirmation,
                                                  e.Buttons),
                          e.Escape);
            },
            "Unexpected message box: Unexpected");
    }
    // The leftover answer is reported when the fake is destroyed, so the fake has to live inside
    // the statement for the failure to be caught.
    EXPECT_NONFATAL_FAILURE(
        {
            FakeUiServices ui;
            ui.QueueAnswer(TMsgDlgBtn::mbYes);
        },
        "An answer was left unused");
    // Yes is queued for a box that offers only OK. Since just one failure is accepted, the
    // unsuitable answer must count as used and not be reported again as left over.
    EXPECT_NONFATAL_FAILURE(
        {
            FakeUiServices ui;
            ui.QueueAnswer(TMsgDlgBtn::mbYes);
            UiServices().MessageDlg(QStringLiteral("Only OK"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
        },
        "is not a button of the box");
}
TEST(UiServicesTest, TheMergeAndMailDialogsAreAnsweredFromTheFakesQueuesAndRecorded)
{
    // The two differ in their first two values, so a result equal to chosen can only have come
    // from the queue and not from the entries passed in.
    const TMergeEntryValues first{QStringLiteral("Budget"), {}, {}, {}, 3, QStringLiteral("Work")};
    const TMergeEntryValues chosen{QStringLiteral("Budget, all"), QStringLiteral("money"), {}, {}, 3,
                                   QStringLiteral("Work")};
    {
        FakeCoreUiServices ui;
        // A value stands for a dialog that was accepted, nullopt for one that was cancelled.
        ui.QueueMerge(chosen);
        ui.QueueMerge(std::nullopt);
        ui.QueueMail(true);
        TMergeEntryValues merged;
        EXPECT_TRUE(UiServices().ShowMergeDialog({first, first}, merged));
        EXPECT_EQ(merged, chosen);
        // Filled beforehand, so that the check below shows a cancelled dialog leaving the caller's
        // values alone.
        TMergeEntryValues untouched = first;
        EXPECT_FALSE(UiServices().ShowMergeDialog({first}, untouched));
        EXPECT_EQ(untouched, first);
        EXPECT_TRUE(
            UiServices().ShowMailDialog({QStringLiteral("/mail/3.zip")}, QStringLiteral("3. Budget")));
        // The cancelled dialog is recorded as well; each record holds the entries that were
        // offered, two in the first.
        ASSERT_EQ(ui.MergeDialogs().size(), 2);
        EXPECT_EQ(ui.MergeDialogs()[0].size(), 2);
        ASSERT_EQ(ui.MailDialogs().size(), 1);
        EXPECT_EQ(ui.MailDialogs()[0].Attachments, QStringList{QStringLiteral("/mail/3.zip")});
        EXPECT_EQ(ui.MailDialogs()[0].Body, QStringLiteral("3. Budget"));
        // Merge, merge and mail, in the order shown, so the mail is at index 2. A merge is
        // recorded as the first value of each entry, one to a line.
        ASSERT_EQ(ui.Messages().size(), 3);
        EXPECT_EQ(ui.Messages()[0].What, FakeUiServices::Shown::Merge);
        EXPECT_EQ(ui.Messages()[0].Text, QStringLiteral("Budget\nBudget"));
        EXPECT_EQ(ui.Messages()[2].What, FakeUiServices::Shown::Mail);
    }
    // With nothing queued the dialog answers as if cancelled; a true here would be a second
    // failure and break the check.
    EXPECT_NONFATAL_FAILURE(
        {
            FakeCoreUiServices ui;
            TMergeEntryValues merged;
            EXPECT_FALSE(UiServices().ShowMergeDialog({first}, merged));
        },
        "the merge dialog was shown with no answer queued");
    // Mail answers are also checked when the fake goes, even one that would have refused the mail.
    EXPECT_NONFATAL_FAILURE(
        {
            FakeCoreUiServices ui;
            ui.QueueMail(false);
        },
        "mail dialog answer(s) left unused");
}
} // namespace
