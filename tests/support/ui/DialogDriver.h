#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// For the test programs with widgets (header only). Answers the next modal dialog of type T from inside
// its exec(): Action gets the dialog once it shows and must accept or reject it. Should no such dialog
// come up, every dialog is rejected after a while (the test fails), so a test never hangs.
template <typename T> void WhenModal(std::function<void(T*)> Action)
{
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, Action] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            Action(dialog);
            return;
        }
        if (++*tries < 2000)
            return;
        timer->stop();
        timer->deleteLater();
        ADD_FAILURE() << "the expected dialog did not show";
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* open = qobject_cast<QDialog*>(widget); open && open->isVisible())
                open->reject();
    });
    timer->start();
}
