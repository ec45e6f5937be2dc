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

QString SEnterYourEmailAddress()
{
    return QStringLiteral("<Enter your e-mail address here>");
}

QString SCategoryCannotMoveIntoItself()
{
    return QStringLiteral("A category cannot be moved into itself or one of its sub-categories.");
}

QString SBookmarkSetNotFound()
{
    return QStringLiteral("Bookmark set could not be located. Cannot proceed.");
}
} // namespace StringResources
