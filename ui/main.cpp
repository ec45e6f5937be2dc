// The program block of Lorvane: the application object, which keeps exceptions out of its event loop,
// then the start-up in its fixed order.
#include "GuardedApplication.h"
#include "LorvaneProgram.h"
#include "ProgramStyle.h"
#include "uFontSetUp.h"

#include "MessageBoxes.h"
#include "system/ConfigKeys.h"
#include "system/HeapPages.h"

#include <cstdlib>
#include <utility>

#ifdef LORVANE_MIMALLOC
#include <mimalloc.h>
#endif

namespace {
// The memory of the start on huge pages: in a virtual machine each first write to a 4 KiB page of fresh
// memory is a page fault of some microseconds, and the start writes to thousands of them.
class TStartHeap final
{
public:
    // mimalloc serves the main thread's blocks from segments of 32 MiB aligned to their size, and the
    // first one holds nearly every block of the start (the main window's backing store among them): on
    // huge pages the start to the first paint takes about 1 300 page faults fewer (of some 3 000), for
    // about 6 MB more resident memory. The threads of the start (fontconfig's set-up, the connection
    // test with the category tree) have segments of their own, which mimalloc commits piece by piece,
    // and so on small pages, unless asked to commit them whole and on huge pages: the category tree of
    // 1 000 000 entries then loads with some 650 page faults fewer, in half the time.
    TStartHeap()
    {
#ifdef LORVANE_MIMALLOC
        constexpr std::size_t SegmentSize = std::size_t(32) << 20;
        void* block = std::calloc(1, 1);
        HeapPages::AdviseHugePages(block, SegmentSize);
        std::free(block);
        mi_option_set(mi_option_eager_commit_delay, 0);
        mi_option_enable(mi_option_large_os_pages);
#endif
    }

    // From here on, segments are made as mimalloc makes them: memory on huge pages is never given back
    // while its segment lives, which suits the start's threads and blocks but not a long session's.
    void End()
    {
#ifdef LORVANE_MIMALLOC
        mi_option_set(mi_option_eager_commit_delay, FCommitDelay);
        mi_option_set_enabled(mi_option_large_os_pages, FLargePages);
#endif
    }

private:
#ifdef LORVANE_MIMALLOC
    // As they were, from the environment or mimalloc's defaults.
    const long FCommitDelay = mi_option_get(mi_option_eager_commit_delay);
    const bool FLargePages = mi_option_is_enabled(mi_option_large_os_pages);
#endif
};
} // namespace

int main(int argc, char** argv)
{
    TStartHeap heap;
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
    steps.RunMessageLoop = [&heap, run = std::move(steps.RunMessageLoop)] {
        heap.End();
        return run();
    };
    const int exitCode = RunStartup(steps).ExitCode;
    // Finished before the application object goes: Qt's font database ends fontconfig's set-up with it.
    fonts.Wait();
    return exitCode;
}
