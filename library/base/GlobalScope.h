#pragma once

#include <type_traits>
#include <utility>

// Sets a global variable for the life of the object: the constructor gives Global its value, the
// destructor puts back the value Global had before. The place that sets a global and the place that
// clears it are one object, so objects destroyed in the reverse order of their creation also clear
// their globals in that order. Scopes of one global nest: the innermost one is in force. Should the
// global hold another value when the scope goes (a scope made later still lives), it is left alone.
template <auto& Global> class TGlobalScope final
{
public:
    using TValue = std::remove_reference_t<decltype(Global)>;

    explicit TGlobalScope(TValue Value) : FValue(Value), FPrevious(std::exchange(Global, std::move(Value))) {}
    ~TGlobalScope()
    {
        if (Global == FValue)
            Global = std::move(FPrevious);
    }
    TGlobalScope(const TGlobalScope&) = delete;
    TGlobalScope& operator=(const TGlobalScope&) = delete;

private:
    TValue FValue;
    TValue FPrevious;
};
