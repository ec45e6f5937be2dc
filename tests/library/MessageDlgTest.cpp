// Message boxes: the functions go to the installed boxes, and the real boxes speak our buttons.
#include "MessageDlg.h"
#include "MessageBoxes.h"

#include "FakeUiServices.h"

#include "system/Exceptions.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTest>

TEST(MessageDlg, ShowsThroughTheInstalledBoxesWithTheApplicationsName)
{
    // The queued answers are used up in order: OK goes to ShowMessage, Yes to the first question
    // and No to the second.
    FakeUiServices ui;
    ui.QueueAnswer(TMsgDlgBtn::mbOK);
    ui.QueueAnswer(TMsgDlgBtn::mbYes);
    ui.QueueAnswer(TMsgDlgBtn::mbNo);
    ShowMessage(QStringLiteral("Done."));
    EXPECT_TRUE(ConfirmYesNo(QStringLiteral("Really?")));
    EXPECT_FALSE(ConfirmYesNo(QStringLiteral("Really?")));

    ASSERT_EQ(ui.Messages().size(), 3);
    EXPECT_EQ(ui.Messages()[0].Type, TMsgDlgType::mtInformation);
    EXPECT_EQ(ui.Messages()[0].Buttons, TMsgDlgBtn::mbOK);
    EXPECT_EQ(ui.Messages()[0].Text, QStringLiteral("Done."));
    EXPECT_EQ(ui.Messages()[0].Title, QGuiApplication::applicationDisplayName());
    EXPECT_EQ(ui.Messages()[1].Type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(ui.Messages()[1].Buttons, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo);

    // With no boxes installed a message raises an exception instead of vanishing. The scope is
    // declared after ui and therefore ends before it.
    const TMessageBoxesScope none(nullptr);
    EXPECT_THROW(ShowMessage(QStringLiteral("Nobody to show it")), Exception);
}

TEST(MessageDlg, TheRealBoxesOfferOurButtonsAndAnswerWithThem)
{
    FakeUiServices dialogs; // runs the real boxes' dialogs; the real boxes are installed over it
    const TMessageBoxesScope real(std::make_shared<TMessageBoxes>());
    const struct
    {
        const char* Name;
        TMsgDlgType Type;
        TMsgDlgButtons Buttons;
        QMessageBox::Icon Icon;
        QMessageBox::StandardButton Click; // NoButton: Escape
        // Escape answers No when only Yes and No are offered, but Cancel when Cancel is among the
        // buttons.
        TMsgDlgBtn Answer;
    } cases[] = {
        {"Yes", TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, QMessageBox::Question,
         QMessageBox::Yes, TMsgDlgBtn::mbYes},
        {"Escape on Yes and No", TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo,
         QMessageBox::Question, QMessageBox::NoButton, TMsgDlgBtn::mbNo},
        {"Escape with Cancel", TMsgDlgType::mtWarning,
         TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel, QMessageBox::Warning,
         QMessageBox::NoButton, TMsgDlgBtn::mbCancel},
        {"OK of an error", TMsgDlgType::mtError, TMsgDlgBtn::mbOK, QMessageBox::Critical, QMessageBox::Ok,
         TMsgDlgBtn::mbOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The handler has to be queued before MessageDlg is called, since that call returns only
        // with the answer that the handler's click or key produces. It captures the case by
        // reference, which holds because it runs within the same turn of the loop.
        dialogs.QueueDialog<QMessageBox>([&](QMessageBox* Box) {
            EXPECT_EQ(Box->text(), QStringLiteral("Delete it?"));
            EXPECT_EQ(Box->icon(), c.Icon);
            int offered = 0;
            for (const auto button :
                 {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel})
                offered += Box->button(button) != nullptr;
            // One bit is set for each requested button, so Yes, No and Cancel together must give
            // 3. A box that lacks one of them, or offers another of these four, fails here.
            EXPECT_EQ(offered, int(qPopulationCount(c.Buttons.toInt())));
            if (c.Click == QMessageBox::NoButton)
                QTest::keyClick(Box, Qt::Key_Escape);
            else
                Box->button(c.Click)->click();
        });
        EXPECT_EQ(MessageDlg(QStringLiteral("Delete it?"), c.Type, c.Buttons), c.Answer);
    }
}
