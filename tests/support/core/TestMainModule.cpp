/*
 * Bundles a storage module, a main module, its globals and its run into one heap object, so that a
 * single pointer makes and ends them together.
 */
#include "TestMainModule.h"

#include "dDB.h"

// Made and gone in the order of the program's composition root.
struct TestMainModule::TParts
{
    TParts(TdmConnection& Gateway, TdmMainHooks Hooks)
        : Storage(Gateway), Module(Gateway, Storage, std::move(Hooks))
    {
    }

    // The order of these members matters: Module takes a reference to Storage, and destruction
    // runs backwards through Run, Globals, Module and Storage.
    TdmDB Storage;
    TdmMain Module;
    TdmMainGlobals Globals{Module};
    TdmMainRun Run{Module};
};

TestMainModule::TestMainModule(TdmConnection& Gateway, TdmMainHooks Hooks)
{
    Make(Gateway, std::move(Hooks));
}

TestMainModule::TestMainModule() = default;
// Defaulted here because deleting TParts needs its full definition.
TestMainModule::~TestMainModule() = default;
TestMainModule::TestMainModule(TestMainModule&&) noexcept = default;

TestMainModule& TestMainModule::operator=(TestMainModule&& Other) noexcept
{
    if (this != &Other) {
        reset();
        FParts = std::move(Other.FParts);
    }
    return *this;
}

TdmMain& TestMainModule::Make(TdmConnection& Gateway, TdmMainHooks Hooks)
{
    // The old parts must be gone before new ones are built, or two modules would overlap and the
    // old one's shutdown would follow the new one's start.
    reset();
    FParts = std::make_unique<TParts>(Gateway, std::move(Hooks));
    return FParts->Module;
}

void TestMainModule::reset() noexcept
{
    FParts.reset();
}

TdmMain* TestMainModule::get() const noexcept
{
    return FParts ? &FParts->Module : nullptr;
}
