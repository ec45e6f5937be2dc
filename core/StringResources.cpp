#include "StringResources.h"

namespace StringResources {
QString SDatabaseCouldNotStart()
{
    return QStringLiteral("Lorvane database could not be started. Application must now terminate.");
}

QString SInitializationFailed()
{
    return QStringLiteral("Lorvane could not be initialized properly and must be terminated.");
}
} // namespace StringResources
