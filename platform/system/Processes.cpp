/*
 * Starts detached programs, tests whether a process id is alive, and formats command lines for
 * display. An installed hook takes over every start, so StartProgram then never reaches QProcess.
 */
#include "system/Processes.h"

#include <QDir>
#include <QProcess>

#include <cerrno>
#include <limits>

#include <signal.h>

namespace {
// Built on first use, and returned by reference so that StartProgram and SetStartProgramHook share
// one hook.
TStartProgramHook& Hook()
{
    static TStartProgramHook hook;
    return hook;
}

QString Quoted(const QString& part)
{
    const bool plain = !part.isEmpty() && !part.contains(QLatin1Char(' ')) &&
                       !part.contains(QLatin1Char('"')) && !part.contains(QLatin1Char('\t'));
    if (plain)
        return part;
    QString text = part;
    // Inner quotes are doubled before the outer pair is added: a "b" becomes "a ""b""".
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}
} // namespace

bool IsProcessRunning(qint64 ProcessId)
{
    if (ProcessId <= 0 || ProcessId > std::numeric_limits<pid_t>::max())
        return false; // 0 and negative ids would name process groups
    // Signal 0 only asks: a process of another user answers EPERM, and it runs too.
    return ::kill(pid_t(ProcessId), 0) == 0 || errno == EPERM;
}

TStartProgramHook SetStartProgramHook(TStartProgramHook NewHook)
{
    TStartProgramHook old = std::move(Hook());
    // A moved-from std::function has no specified content, so the slot is assigned at once.
    Hook() = std::move(NewHook);
    return old;
}

bool StartProgram(const QString& Program, const QStringList& Arguments, QString* Error)
{
    if (Hook()) {
        const bool started = Hook()(Program, Arguments);
        if (!started && Error)
            *Error = QStringLiteral("The program could not be started.");
        return started;
    }
    QProcess process;
    process.setProgram(Program);
    process.setArguments(Arguments);
    // The detached program reads end-of-file at once instead of sharing this process's input.
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached())
        return true;
    if (Error)
        *Error = process.errorString();
    return false;
}

QString CommandLineText(const QString& Program, const QStringList& Arguments)
{
    QStringList parts{Quoted(QDir::toNativeSeparators(Program))};
    for (const QString& argument : Arguments)
        parts.append(Quoted(argument));
    return parts.join(QLatin1Char(' '));
}
