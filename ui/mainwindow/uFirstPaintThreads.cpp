/*
 * Sets the global pool to one thread while the window waits for its first paint event, and
 * restores the remembered size in the destructor.
 */
#include "uFirstPaintThreads.h"

#include <QEvent>
#include <QThreadPool>
#include <QWidget>

TFirstPaintThreads::TFirstPaintThreads(QWidget* Window)
    : QObject(Window), FMaxThreads(QThreadPool::globalInstance()->maxThreadCount())
{
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    Window->installEventFilter(this);
}

TFirstPaintThreads::~TFirstPaintThreads()
{
    QThreadPool::globalInstance()->setMaxThreadCount(FMaxThreads);
}

bool TFirstPaintThreads::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::Paint) {
        Watched->removeEventFilter(this);
        // Once the window and its children have painted.
        deleteLater();
    }
    // The event is watched, not consumed, so the window still paints.
    return false;
}
