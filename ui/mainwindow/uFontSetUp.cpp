#include "uFontSetUp.h"

#include <dlfcn.h>

namespace {
// fontconfig as Qt loaded it with itself; never loaded here. Its set-up may run on any thread and, run
// twice, keeps the first.
void SetUpFontconfig()
{
    void* library = dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return;
    if (auto* init = reinterpret_cast<int (*)()>(dlsym(library, "FcInit")))
        init();
    dlclose(library);
}
} // namespace

TFontSetUp::TFontSetUp() : FWork(Threads::RunBeside(SetUpFontconfig)), FDone(FWork.share()) {}

TFontSetUp::~TFontSetUp()
{
    Wait();
}

void TFontSetUp::Wait()
{
    if (FDone.valid())
        FDone.get();
}
