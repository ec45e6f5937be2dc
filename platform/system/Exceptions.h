#pragma once

#include <QString>

#include <exception>
#include <optional>

// The one exception family of Lorvane. A command that fails throws an Exception whose message the
// application shows in a message box; EAbort ends a command silently (cancelled, or already reported).
class Exception : public std::exception
{
public:
    explicit Exception(QString message);
    ~Exception() override;

    const QString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override;

private:
    QString FMessage;
    QByteArray FUtf8;
};

// A silent abort: the application does not show it.
class EAbort final : public Exception
{
public:
    EAbort();
};

// Raised when a text does not convert to a number or a date.
class EConvertError final : public Exception
{
public:
    using Exception::Exception;
};

// The text of an exception for the user: an Exception's message, another standard exception's what()
// (in the locale's encoding).
QString MessageOf(const std::exception& Error);

// The text to show for the exception being handled, inside a catch block only: its MessageOf; none for
// EAbort, which is silent, and for anything that is no standard exception.
std::optional<QString> MessageOfCurrentException();
