// No exception crosses the event loop: an event whose handling raises is reported and the loop goes on.
#include "GuardedApplication.h"

#include "FakeUiServices.h"
#include "system/Exceptions.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {
// A widget whose handling of one event type runs Raise.
class RaisingWidget final : public QWidget
{
public:
    static QEvent::Type Kind()
    {
        // registerEventType hands out a new number at each call, so the static keeps one for the
        // whole run.
        static const auto kind = QEvent::Type(QEvent::registerEventType());
        return kind;
    }
    std::function<void()> Raise;

protected:
    bool event(QEvent* Event) override
    {
        // Events of other types must not reach Raise, which is empty until the test sets it and
        // would throw when called.
        if (Event->type() != Kind())
            return QWidget::event(Event);
        Raise();
        return true;
    }
};
} // namespace

TEST(GuardedApplicationTest, AnExceptionWhileAnEventIsHandledIsShownAndGoesNoFurther)
{
    struct Case
    {
        const char* Name;
        std::function<void()> Raise;
        // What DeliverGuarded returns: the handler's own true, or false once anything was thrown.
        bool Delivered;
        QStringList Shown;
    };
    const Case cases[] = {
        {"nothing raised", [] {}, true, {}},
        {"an Exception",
         [] { throw EConvertError(u"'x' is not a valid integer value"_s); },
         false,
         {u"'x' is not a valid integer value"_s}},
        {"a silent abort", [] { throw EAbort(); }, false, {}},
        {"another standard exception",
         [] { throw std::runtime_error("out of range"); },
         false,
         {u"out of range"_s}},
        {"something that is no exception class", [] { throw 42; }, false, {}},
    };
    RaisingWidget widget;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FakeUiServices ui;
        // Queues one OK for each message box expected, so the cases that show none queue no
        // answer.
        for (qsizetype i = 0; i < c.Shown.size(); ++i)
            ui.QueueAnswer(TMsgDlgBtn::mbOK);
        widget.Raise = c.Raise;
        QEvent event(RaisingWidget::Kind());
        bool delivered = false;
        // Sends the event directly, without the event queue, so the exception rises through
        // event() and notify() into DeliverGuarded within this call.
        EXPECT_NO_THROW(delivered = TGuardedApplication::DeliverGuarded(
                            [&] { return QCoreApplication::instance()->notify(&widget, &event); }));
        EXPECT_EQ(delivered, c.Delivered);
        EXPECT_EQ(ui.BoxTexts(), c.Shown);
        // Runs no checks for the silent cases, whose empty box list is already compared above.
        for (const FakeUiServices::Shown& shown : ui.Messages()) {
            EXPECT_EQ(shown.Type, TMsgDlgType::mtError);
            EXPECT_EQ(shown.Buttons, TMsgDlgBtn::mbOK);
        }
    }
}
