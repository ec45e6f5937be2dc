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

QString SSearchKeysCannotBeParsed()
{
    return QStringLiteral(
        "An error occurred while parsing the search keys. Please check the keywords and retry.");
}

QString SCategoryCannotMoveIntoItself()
{
    return QStringLiteral("A category cannot be moved into itself or one of its sub-categories.");
}
} // namespace StringResources
