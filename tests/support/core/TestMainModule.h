#pragma once

#include "dMainVL.h"

#include <memory>

class TdmConnection;

// A main data module held as the program's composition root holds it: Make builds a storage module of
// its own over the gateway and the module with it, sets its globals (TdmMainGlobals) and starts it
// (TdmMainRun); reset, a later Make and the destructor shut it down while its globals are set, clear
// them and free it, the storage module last. Used as a std::unique_ptr<TdmMain> would be.
class TestMainModule final
{
public:
    TestMainModule();
    explicit TestMainModule(TdmConnection& Gateway, TdmMainHooks Hooks = {});
    ~TestMainModule();
    TestMainModule(TestMainModule&&) noexcept;
    TestMainModule& operator=(TestMainModule&&) noexcept;

    // The module held before goes first.
    TdmMain& Make(TdmConnection& Gateway, TdmMainHooks Hooks = {});
    void reset() noexcept;

    TdmMain* get() const noexcept;
    TdmMain* operator->() const noexcept { return get(); }
    TdmMain& operator*() const noexcept { return *get(); }
    explicit operator bool() const noexcept { return get() != nullptr; }

private:
    struct TParts;
    std::unique_ptr<TParts> FParts;
};
