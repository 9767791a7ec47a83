// XXH64 (Yann Collet's xxHash, 64-bit, as its author published it), seed 0: a 64-bit hash of high quality of a byte
// stream fed in pieces of any size, for finding that bytes changed (not against someone who makes a change on purpose).
// The hash depends only on the bytes, not on how they were cut into pieces, and is the same on every machine (xxhsum
// -H64 prints the same). One object hashes one stream; not for use by two threads at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace biomasse {

class XxHash64 {
 public:
  XxHash64();

  void update(std::string_view bytes);
  // The hash of everything fed so far; feeding more afterwards goes on from there.
  uint64_t finish() const;

 private:
  static constexpr size_t StripeBytes = 32;
  std::array<uint64_t, 4> lanes_;
  std::array<uint8_t, StripeBytes> stripe_{};
  size_t stripeFill_ = 0;
  uint64_t length_ = 0;
};

}  // namespace biomasse
