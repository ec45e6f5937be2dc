/*
 * Plays the user's part for message boxes: Queue appends answers and Answer takes them from the
 * front, with every mismatch reported as a non-fatal failure so that the code under test runs on.
 */
#include "ScriptedAnswers.h"

#include <gtest/gtest.h>

namespace {
// The escape button of a set, as a real box gives it.
QMessageBox::StandardButton EscapeButton(QMessageBox::StandardButtons buttons)
{
    // The order decides: Yes, No and Cancel give Cancel, Yes and No give No, and Yes alone gives
    // NoButton.
    for (auto button : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok})
        if (buttons.testFlag(button))
            return button;
    return QMessageBox::NoButton;
}
} // namespace

TScriptedAnswers::~TScriptedAnswers()
{
    for (const auto answer : std::as_const(FAnswers))
        ADD_FAILURE() << "An answer was left unused: button 0x" << std::hex << int(answer);
}

void TScriptedAnswers::Queue(QMessageBox::StandardButton Answer)
{
    FAnswers.append(Answer);
}

QMessageBox::StandardButton TScriptedAnswers::Answer(const QString& Text,
                                                     QMessageBox::StandardButtons Buttons)
{
    if (FAnswers.isEmpty()) {
        ADD_FAILURE() << "Unexpected message box: " << Text.toStdString();
        return EscapeButton(Buttons);
    }
    const QMessageBox::StandardButton answer = FAnswers.takeFirst();
    // An answer the box does not offer is reported but still used up and returned.
    if (!Buttons.testFlag(answer))
        ADD_FAILURE() << "The scripted answer 0x" << std::hex << int(answer)
                      << " is not a button of the box \"" << Text.toStdString() << "\"";
    return answer;
}
