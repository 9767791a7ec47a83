// The run's clock: a free-running 32-bit millisecond counter from a monotonic
// source. Differences of two readings, taken as 32-bit unsigned subtraction,
// stay right across the counter's wrap.
#pragma once

#include <cstdint>

namespace biomasse {

uint32_t clockMs();

// Milliseconds from start to now, as the run time of the table and display.
inline double elapsedMsSince(uint32_t start) { return static_cast<double>(static_cast<int32_t>(clockMs() - start)); }

}  // namespace biomasse
