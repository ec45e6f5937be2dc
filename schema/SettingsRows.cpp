/*
 * Builds the key and values text of a Settings row without touching a database: AllScopesValueRow
 * joins the root key, the key path and one line checked by ValueLine.
 */
#include "SettingsRows.h"

#include "StrLib.h"

#include "system/Exceptions.h"

namespace SettingsRows {
namespace {
bool HoldsLineBreak(const QString& Text)
{
    return Text.contains(QLatin1Char('\r')) || Text.contains(QLatin1Char('\n'));
}
} // namespace

QString RootKeyOf(const QString& ProgramFileName)
{
    // The program's file name without a folder or an extension, upper-cased: "LORVANE\".
    return UpperBaseName(ProgramFileName).toUpper() + KeySeparator;
}

QString WithTrailingSeparator(const QString& Key)
{
    // An empty Key becomes a lone separator.
    return Key.endsWith(KeySeparator) ? Key : Key + KeySeparator;
}

QString ValueLine(const QString& Name, const QString& Value)
{
    // Name "a=b" with value "c" would read "a=b=c", hiding where the name ends; a value may hold
    // "=".
    if (Name.contains(QLatin1Char('=')) || HoldsLineBreak(Name))
        throw Exception(
            QStringLiteral("The settings value name \"%1\" holds \"=\" or a line break").arg(Name));
    // A break would carry the rest of the value onto a line of its own.
    if (HoldsLineBreak(Value))
        throw Exception(QStringLiteral("The settings value \"%1\" holds a line break").arg(Name));
    return Name + QLatin1Char('=') + Value;
}

TSettingsRow AllScopesValueRow(const QString& ProgramFileName, const QString& Key, const QString& Name,
                               const QString& Value)
{
    // For lorvane.exe, Key "Child" is stored as "LORVANE\Child\".
    return TSettingsRow{AllScope, AllScope, RootKeyOf(ProgramFileName) + WithTrailingSeparator(Key),
                        LinesToText({ValueLine(Name, Value)})};
}
} // namespace SettingsRows
