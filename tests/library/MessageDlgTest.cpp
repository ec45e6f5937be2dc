#include "MessageDlg.h"
#include "DialogDriver.h"

#include <QAbstractButton>
#include <QGuiApplication>

TEST(MessageDlg, TheHookAnswersInPlaceOfTheBox)
{
    struct Shown
    {
        TMsgDlgType Type;
        QString Caption, Text;
        QMessageBox::StandardButtons Buttons;
    };
    QList<Shown> shown;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    const TMessageDlgHook old =
        SetMessageDlgHook([&](TMsgDlgType Type, const QString& Caption, const QString& Text,
                              QMessageBox::StandardButtons Buttons) {
            shown.append({Type, Caption, Text, Buttons});
            return answer;
        });
    ShowMessage(QStringLiteral("Done."));
    EXPECT_TRUE(ConfirmYesNo(QStringLiteral("Really?")));
    answer = QMessageBox::No;
    EXPECT_FALSE(ConfirmYesNo(QStringLiteral("Really?")));
    SetMessageDlgHook(old);

    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].Type, TMsgDlgType::mtInformation);
    EXPECT_EQ(shown[0].Buttons, QMessageBox::Ok);
    EXPECT_EQ(shown[0].Text, QStringLiteral("Done."));
    EXPECT_EQ(shown[0].Caption, QGuiApplication::applicationDisplayName());
    EXPECT_EQ(shown[1].Type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(shown[1].Buttons, QMessageBox::Yes | QMessageBox::No);
}

TEST(MessageDlg, WithoutAHookARealBoxIsShown)
{
    WhenModal<QMessageBox>([](QMessageBox* Box) {
        EXPECT_EQ(Box->text(), QStringLiteral("Delete it?"));
        EXPECT_EQ(Box->icon(), QMessageBox::Question);
        Box->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(ConfirmYesNo(QStringLiteral("Delete it?")));
}
