#pragma once

#include <QString>

// One row of the table Settings: the scope, the key with the program's root key and its trailing "\",
// and the values text.
struct TSettingsRow
{
    QString User;
    QString Computer;
    QString Key;
    QString Values;
};

// How the rows of the table Settings spell what they hold, as the settings store of the main program
// reads and writes them and the wizard writes its first row: a scope of every user or every computer is
// "ALL"; a key is the program's root key and the key path, each part followed by "\"; the values of a
// key are "name=value" lines.
namespace SettingsRows {
inline const QString AllScope = QStringLiteral("ALL");
inline const QString KeySeparator = QStringLiteral("\\");

// The root key of the program with that file name: its base name upper-cased, with "\".
QString RootKeyOf(const QString& ProgramFileName);
// Key with a trailing "\".
QString WithTrailingSeparator(const QString& Key);
// The line "Name=Value"; raises, changing nothing, when the name holds "=" or a line break, or the
// value a line break.
QString ValueLine(const QString& Name, const QString& Value);
// The row that the store of the program ProgramFileName keeps for Key, for all users and all
// computers, when it holds the one value Name=Value: for rows written before that program runs.
// Raises as ValueLine does.
TSettingsRow AllScopesValueRow(const QString& ProgramFileName, const QString& Key, const QString& Name,
                               const QString& Value);
} // namespace SettingsRows
