#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/system.h"

namespace biomasse {

void returnFreeMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace biomasse
