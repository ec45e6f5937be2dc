#pragma once

// Readable Qt values in GoogleTest's failure messages (found by argument-dependent lookup).

#include <QString>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QVariant& v, std::ostream* os)
{
    if (v.isNull())
        *os << "NULL";
    else
        *os << v.typeName() << ' ' << v.toString().toStdString();
}
