#include <windows.h>

#include "platform/system.h"

namespace biomasse {

// The process heap gives whole free pages back by itself.
void returnFreeMemory() { HeapCompact(GetProcessHeap(), 0); }

}  // namespace biomasse
