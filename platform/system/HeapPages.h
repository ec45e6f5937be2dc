#pragma once

#include <cstddef>

// Transparent huge pages for the memory a program starts on. The first write to each 4 KiB page of fresh
// memory is a page fault, and a start that makes its windows writes to thousands of them (the widgets,
// the pictures, the window's backing store); in a virtual machine each fault costs microseconds. On a
// 2 MiB page one fault serves 512 of them, for a few megabytes more of resident memory.
namespace HeapPages {
// Asks the kernel for transparent huge pages (MADV_HUGEPAGE) over the window of Span bytes, aligned to
// Span, that holds Block: the part of it that is mapped. Pages already written stay as they are; the
// rest of the window takes huge pages as it is first written to. Span must be a power of two of at
// least 2 MiB. Answers whether the kernel took the advice (not where it has no transparent huge pages).
bool AdviseHugePages(const void* Block, std::size_t Span);
} // namespace HeapPages
