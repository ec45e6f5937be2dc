#pragma once

#include "MessageDlg.h"

// The real message boxes, over QMessageBox. Each program installs them at its start:
//     const TMessageBoxesScope boxes(std::make_shared<TMessageBoxes>());
class TMessageBoxes final : public IMessageBoxes
{
public:
    // A modal box; Escape gives EscapeButton(Buttons).
    TMsgDlgBtn Show(const QString& Caption, const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons,
                    QWidget* Parent) override;
};
