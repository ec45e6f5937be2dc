#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

// Answers to message boxes from a queue, used in the order queued. The running test fails on a box
// with no answer left (it then gets the box's escape button, as a real box gives it on Escape), on an
// answer that is not one of the box's buttons, and, when the queue goes, on answers left unused.
class TScriptedAnswers
{
public:
    TScriptedAnswers() = default;
    ~TScriptedAnswers();
    TScriptedAnswers(const TScriptedAnswers&) = delete;
    TScriptedAnswers& operator=(const TScriptedAnswers&) = delete;

    void Queue(QMessageBox::StandardButton Answer);
    QMessageBox::StandardButton Answer(const QString& Text, QMessageBox::StandardButtons Buttons);

private:
    QList<QMessageBox::StandardButton> FAnswers;
};
