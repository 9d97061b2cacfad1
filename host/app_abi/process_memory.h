#pragma once

// How the process's allocator treats large blocks: the window's backing store (3.7 MB at
// 1280x720, made anew at every resize of the window, so at least twice in a start: at 1280x720
// and maximized) and the large images. glibc serves blocks above 128 KB from a mapping of their
// own, but raises that threshold to the size of the first such block freed, so from the first
// resize on these blocks come from the heap, and a freed one stays resident there for good (the
// heap gives memory back only from its top). A fixed threshold keeps them in mappings of their
// own, given back to the system as soon as they are freed.
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace movra {

// Blocks from this size on have a mapping of their own; smaller ones (a row's widgets, a text's
// glyphs, the icon pictures) stay in the heap, where reusing them costs nothing.
inline constexpr int kOwnMappingBytes = 1024 * 1024;

// Called first thing in main, before any window or image exists.
inline void giveLargeBlocksBackWhenFreed()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
#endif
}

} // namespace movra
