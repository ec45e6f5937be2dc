#pragma once

#include <QApplication>

#include <functional>

// The application object of the programs. No exception crosses its event loop: one raised while an
// event is handled is shown in an error box (an Exception's message; nothing for EAbort), and the loop
// goes on.
class TGuardedApplication final : public QApplication
{
public:
    TGuardedApplication(int& Argc, char** Argv);

    bool notify(QObject* Receiver, QEvent* Event) override;

    // Runs Deliver, one event's delivery, and answers its result; an exception it raises is shown as
    // above and answers false.
    static bool DeliverGuarded(const std::function<bool()>& Deliver) noexcept;
};
