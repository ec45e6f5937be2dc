// The program block of Lorvane: the application object, which keeps exceptions out of its event loop,
// then the start-up in its fixed order.
#include "GuardedApplication.h"
#include "LorvaneProgram.h"
#include "ProgramStyle.h"
#include "uFontSetUp.h"

#include "MessageBoxes.h"
#include "system/ConfigKeys.h"

#include <utility>

#ifdef LORVANE_MIMALLOC
#include <mimalloc.h>

#include <cstring>
#endif

namespace {
// The memory of the start on huge pages: in a virtual machine each first write to a 4 KiB page of fresh
// memory is a page fault of some microseconds, and the start writes to thousands of them.
//
// mimalloc serves each thread's blocks from segments of 32 MiB aligned to their size: the main thread's
// first one holds nearly every block of the start (the main window's backing store among them), the
// threads of the start (fontconfig's set-up, the connection test with the category tree) have their
// own. With "large OS pages" mimalloc asks for transparent huge pages for each new segment, and with no
// "eager commit delay" it commits a thread's first segment whole rather than piece by piece, so that
// the huge pages can be used. Both are set before the process's first allocation, by the executable's
// pre-initialisation function, which runs before any library's constructor: the libraries take their
// first blocks in their constructors, and the 2 MiB they write to before main would stay on small pages
// (some 230 page faults of the main thread). The main thread takes about 1 100 page faults to the first
// paint where it took 2 450 on small pages, for some 6 MB more resident memory, and the category tree
// of 1 000 000 entries loads in half the time.
#ifdef LORVANE_MIMALLOC
struct TStartHeapOptions
{
    bool Changed = false;
    long CommitDelay = 0;
    bool LargePages = false;
};
TStartHeapOptions GStartHeapOptions;

bool NamesOption(char** Environment, const char* Name)
{
    const std::size_t length = std::strlen(Name);
    for (char** entry = Environment; entry && *entry; ++entry)
        if (std::strncmp(*entry, Name, length) == 0 && (*entry)[length] == '=')
            return true;
    return false;
}

// The C library has not set its environment yet (mimalloc, which reads its options from there, answers
// its defaults): the environment is the argument. Options the user set for mimalloc hold from the start.
void BeginStartHeap(int, char**, char** Environment)
{
    if (NamesOption(Environment, "MIMALLOC_EAGER_COMMIT_DELAY") ||
        NamesOption(Environment, "MIMALLOC_LARGE_OS_PAGES"))
        return;
    GStartHeapOptions = {true, mi_option_get(mi_option_eager_commit_delay),
                         mi_option_is_enabled(mi_option_large_os_pages)};
    mi_option_set(mi_option_eager_commit_delay, 0);
    mi_option_enable(mi_option_large_os_pages);
}
using TPreinitFunction = void (*)(int, char**, char**);
[[gnu::section(".preinit_array"), gnu::used]] const TPreinitFunction GBeginStartHeap = BeginStartHeap;
#endif

// From here on, segments are made as mimalloc makes them: memory on huge pages is never given back
// while its segment lives, which suits the start's threads and blocks but not a long session's.
void EndStartHeap()
{
#ifdef LORVANE_MIMALLOC
    if (!GStartHeapOptions.Changed)
        return;
    mi_option_set(mi_option_eager_commit_delay, GStartHeapOptions.CommitDelay);
    mi_option_set_enabled(mi_option_large_os_pages, GStartHeapOptions.LargePages);
#endif
}
} // namespace

int main(int argc, char** argv)
{
    // Set up while the application object and the splash are made.
    TFontSetUp fonts;
    TGuardedApplication app(argc, argv);
    QApplication::setOrganizationName(ConfigKeys::Organization);
    QApplication::setApplicationName(ConfigKeys::Application);
    // The desktop entry the window belongs to (its icon and name in docks and on Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("lorvane"));
    SetProgramStyle();
    const TMessageBoxesScope boxes(std::make_shared<TMessageBoxes>());

    TLorvaneProgram program;
    program.SetFontSetUp(&fonts);
    TStartupSteps steps = program.Steps();
    // The start's threads have taken their memory once the main window is made.
    steps.RunMessageLoop = [run = std::move(steps.RunMessageLoop)] {
        EndStartHeap();
        return run();
    };
    const int exitCode = RunStartup(steps).ExitCode;
    // Finished before the application object goes: Qt's font database ends fontconfig's set-up with it.
    fonts.Wait();
    return exitCode;
}
