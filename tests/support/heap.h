#pragma once

// The bytes the allocator holds for the program now: what a leak or an unbounded history grows.
// Resident memory would also count pages freed but not yet returned, and under AddressSanitizer
// its shadow and quarantine; the allocator's own count is what ASan's allocator keeps there.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// From <sanitizer/allocator_interface.h>, which GCC's packages leave out.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace uitest {

inline std::size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;  // the arenas' blocks in use and the blocks mapped alone
#endif
}

}  // namespace uitest
