#include "platform/allocator.h"

#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace allocator {

void tune() {
#ifdef __GLIBC__
    mallopt(M_MXFAST, 0);
#endif
}

void giveBackFree() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace allocator
