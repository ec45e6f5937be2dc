#pragma once

#include "IUiServices.h"

// The user-interface services of the core's test programs, installed for the whole run by their main:
// boxes go through the library's MessageDlg to the installed message boxes, balloons and busy cursors
// to the innermost FakeUiServices alive, so a test scripts and checks them all on its fake.
class TCoreUiServices final : public IUiServices
{
public:
    TMsgDlgBtn MessageDlg(const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons) override;
    void ShowTrayBalloon(const QString& Text, const QString& Title) override;
    std::unique_ptr<ICursorRestore> BusyCursor(Qt::CursorShape Cursor) override;
};
