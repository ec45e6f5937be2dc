#pragma once

#include <QObject>

class QWidget;

// Qt fills the spans of a tall area that is not one plain colour (the scroll bars' gradients among them)
// in pieces on its global thread pool while the painting thread waits, and the first of those fills
// starts a pooled thread for each processor. For a window's first paint, which comes while the start's
// own threads are still at work, one pooled thread does them at less cost (about a millisecond of the
// start on two processors). From the object's creation until the window has painted for the first time
// the pool keeps one thread; then the object goes and gives the pool its size back (as it does when the
// window goes first).
class TFirstPaintThreads final : public QObject
{
public:
    explicit TFirstPaintThreads(QWidget* Window);
    ~TFirstPaintThreads() override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    int FMaxThreads;
};
