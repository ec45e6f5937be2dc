#include "system/HeapPages.h"

#include <cerrno>
#include <cstdint>

#include <sys/mman.h>

namespace HeapPages {
bool AdviseHugePages(const void* Block, std::size_t Span)
{
    constexpr std::size_t HugePage = std::size_t(2) << 20;
    if (!Block || Span < HugePage || (Span & (Span - 1)) != 0)
        return false;
    const auto start = reinterpret_cast<std::uintptr_t>(Block) & ~std::uintptr_t(Span - 1);
    // ENOMEM tells of a part of the window that is not mapped; the advice holds for the rest.
    return madvise(reinterpret_cast<void*>(start), Span, MADV_HUGEPAGE) == 0 || errno == ENOMEM;
}
} // namespace HeapPages
