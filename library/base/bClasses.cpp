#include "bClasses.h"

#include <QCursor>
#include <QGuiApplication>

// Defined in this order so that static destruction releases MRUListProvider first and SettingsManager
// second.
std::shared_ptr<ISettingsManager> SettingsManager;
std::shared_ptr<IMRUListProvider> MRUListProvider;

namespace {
Qt::CursorShape CurrentCursor()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}
} // namespace

TCursorRestore::TCursorRestore(Qt::CursorShape NewCursor)
{
    if (!qGuiApp || CurrentCursor() == NewCursor)
        return;
    QGuiApplication::setOverrideCursor(QCursor(NewCursor));
    FPushed = true;
}

TCursorRestore::~TCursorRestore()
{
    if (FPushed && qGuiApp)
        QGuiApplication::restoreOverrideCursor();
}
