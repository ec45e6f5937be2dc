#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Starting other programs. A program is started directly with a list of arguments, never through a
// shell, so no blank, quote or other character of an argument has any meaning of its own.

// Starts Program (a path, or a name looked up in PATH) with Arguments as a detached process that
// outlives this one, in the current folder, without waiting. True when it started; otherwise false
// with the reason in Error (when given).
bool StartProgram(const QString& Program, const QStringList& Arguments = {}, QString* Error = nullptr);

// Whether a process with the id ProcessId runs now (of any user). False for ids no process can have.
bool IsProcessRunning(qint64 ProcessId);

// Starts a program in place of StartProgram; answers whether it "started".
using TStartProgramHook = std::function<bool(const QString& Program, const QStringList& Arguments)>;

// Installs Hook (an empty one restores the real start) and returns the hook it replaces. Tests use it
// to see what would be started.
TStartProgramHook SetStartProgramHook(TStartProgramHook Hook);

// Program and arguments as one line for messages: every part that holds a blank, a quote or nothing
// at all is shown in double quotes, with its own quotes doubled.
QString CommandLineText(const QString& Program, const QStringList& Arguments);
