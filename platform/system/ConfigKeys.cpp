/*
 * Keeps one Boolean flag in a per-user INI file. Reader and writer open the same path, worked out
 * afresh for each call, but treat trouble differently: reading turns it into false, while writing
 * throws an Exception that names the file.
 */
#include "system/ConfigKeys.h"

#include "system/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace ConfigKeys {
namespace {
QString ConfigFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

// A flag as the file holds it: QSettings writes "true"/"false"; an integer is true when it is not 0.
// Anything else (another text, a list, a stored variant) is not a flag and reads false.
bool FlagValue(const QVariant& value)
{
    // The stored type decides, because QVariant::toBool would take nearly every non-empty text,
    // such as "no", as true.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong() != 0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        bool isNumber = false;
        // Text that is no whole number, or overflows, clears isNumber: "-1" gives true, "0" and
        // "1.5" give false.
        const qlonglong number = text.toLongLong(&isNumber);
        return isNumber && number != 0;
    }
    default:
        return false;
    }
}

QString CannotWrite(const QString& fileName)
{
    return QStringLiteral("The setting \"%1\" cannot be written to \"%2\".")
        .arg(DatabaseInitialized, QDir::toNativeSeparators(fileName));
}
} // namespace

QString FileName()
{
    return ConfigFolder() + QLatin1Char('/') + Organization + QLatin1Char('/') + Application +
           QStringLiteral(".conf");
}

bool IsDatabaseInitialized()
{
    const QString fileName = FileName();
    if (!QFileInfo(fileName).isFile())
        return false;
    const QSettings settings(fileName, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return false;
    return FlagValue(settings.value(DatabaseInitialized));
}

void SetDatabaseInitialized(bool Value)
{
    const QString fileName = FileName();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(fileName).path()))
        throw Exception(CannotWrite(fileName));
    QSettings settings(fileName, QSettings::IniFormat);
    settings.setValue(DatabaseInitialized, Value);
    // setValue changes only the copy in memory. Writing it out here lets status() report a
    // failure, which would pass unseen if the write were left to the destructor.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw Exception(CannotWrite(fileName));
}
} // namespace ConfigKeys
