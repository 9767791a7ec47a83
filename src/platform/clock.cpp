#include "platform/clock.h"

#include <chrono>

namespace biomasse {

uint32_t clockMs() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace biomasse
