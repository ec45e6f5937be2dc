// The anchor of the start-up benchmark: an empty QMainWindow in a QApplication, the least a Qt Widgets
// program does before its first paint. It reports that paint as Lorvane does with LORVANE_FIRST_PAINT:
// "first-paint <ns>" (the monotonic clock) on standard output, then ends.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {
class TFirstPaintReport final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint) {
            Watched->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [] {
                const auto now = std::chrono::steady_clock::now().time_since_epoch();
                std::printf("first-paint %lld\n",
                            static_cast<long long>(std::chrono::nanoseconds(now).count()));
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(800, 600);
    window.installEventFilter(new TFirstPaintReport(&window));
    window.show();
    return QApplication::exec();
}
