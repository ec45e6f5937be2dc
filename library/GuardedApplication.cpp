#include "GuardedApplication.h"

#include "MessageDlg.h"
#include "system/Exceptions.h"

#include <exception>

namespace {
void ShowError(const QString& Text) noexcept
{
    try {
        MessageDlg(Text, TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    } catch (...) {
        // Nothing more can be said: the event stays undelivered.
    }
}
} // namespace

TGuardedApplication::TGuardedApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {}

bool TGuardedApplication::notify(QObject* Receiver, QEvent* Event)
{
    return DeliverGuarded([&] { return QApplication::notify(Receiver, Event); });
}

bool TGuardedApplication::DeliverGuarded(const std::function<bool()>& Deliver) noexcept
{
    try {
        return Deliver();
    } catch (...) {
        // The last guard of the event loop: the event stays undelivered.
        if (const auto text = MessageOfCurrentException())
            ShowError(*text);
    }
    return false;
}
