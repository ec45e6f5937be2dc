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

namespace {
// mimalloc serves the main thread's blocks from segments of 32 MiB aligned to their size, and the first
// one holds nearly every block of the start (the main window's backing store among them): on huge pages
// the start to the first paint takes about 1 300 page faults fewer (of some 3 000), for about 6 MB more
// resident memory.
void UseHugePagesForTheStart()
{
#ifdef LORVANE_MIMALLOC
    constexpr std::size_t SegmentSize = std::size_t(32) << 20;
    void* block = std::calloc(1, 1);
    HeapPages::AdviseHugePages(block, SegmentSize);
    std::free(block);
#endif
}
} // namespace

int main(int argc, char** argv)
{
    UseHugePagesForTheStart();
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
    const int exitCode = RunStartup(program.Steps()).ExitCode;
    // Finished before the application object goes: Qt's font database ends fontconfig's set-up with it.
    fonts.Wait();
    return exitCode;
}
