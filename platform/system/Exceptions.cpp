/*
 * Holds each message twice, as QString and as UTF-8, so that what() can return a pointer that
 * lives as long as the exception.
 */
#include "system/Exceptions.h"

Exception::Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}

Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
    return FUtf8.constData();
}

EAbort::EAbort() : Exception(QStringLiteral("Operation aborted")) {}

QString MessageOf(const std::exception& Error)
{
    if (const auto* own = dynamic_cast<const Exception*>(&Error))
        return own->Message();
    return QString::fromLocal8Bit(Error.what());
}

std::optional<QString> MessageOfCurrentException()
{
    try {
        // Rethrown to be sorted by type; EAbort comes first, being a std::exception too.
        throw;
    } catch (const EAbort&) {
        return std::nullopt;
    } catch (const std::exception& error) {
        return MessageOf(error);
    } catch (...) {
        return std::nullopt;
    }
}
