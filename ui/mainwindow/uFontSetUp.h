#pragma once

#include "system/Threads.h"

#include <future>

// fontconfig's set-up, its configuration files parsed and its font caches read (a few milliseconds),
// which Qt would otherwise run on the main thread when the first text is measured or drawn: started on a
// thread of its own beside the main thread (Threads::RunBeside) when the object is made, so that it runs
// while the application object and the splash are made. Wait returns once it has finished (at once after
// that); the object waits for it when it goes. It must have finished before the application object goes,
// whose font database ends fontconfig's set-up (a copy that ends at once, finding another running, gets
// there while it may still run). Without fontconfig in the process (a Qt built without it) there is
// nothing to do.
class TFontSetUp final
{
public:
    TFontSetUp();
    ~TFontSetUp();
    TFontSetUp(const TFontSetUp&) = delete;
    TFontSetUp& operator=(const TFontSetUp&) = delete;

    void Wait();
    // Finished once the set-up has: for other threads that wait for it.
    std::shared_future<void> Done() const { return FDone; }

private:
    Threads::TWorkBeside<void> FWork;
    std::shared_future<void> FDone;
};
