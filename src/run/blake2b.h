// BLAKE2b (RFC 7693), unkeyed, with a digest of 1 to 64 bytes: a
// cryptographic hash of a byte stream fed in pieces of any size. The digest
// depends only on the bytes, not on how they were cut into pieces, and is
// the same on every machine (b2sum -l BITS prints the same).
// One object hashes one stream; not for use by two threads at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace biomasse {

class Blake2b {
 public:
  static constexpr size_t MaxDigestBytes = 64;
  using Digest = std::array<uint8_t, MaxDigestBytes>;  // the first digestBytes are the digest, the rest zero

  explicit Blake2b(size_t digestBytes = 32);

  void update(std::string_view bytes);
  // The digest of everything fed so far; the object is then spent (feed a
  // new one for another stream).
  Digest finish();

 private:
  static constexpr size_t BlockBytes = 128;
  void compress(const uint8_t* block, bool last);

  std::array<uint64_t, 8> state_;
  std::array<uint8_t, BlockBytes> block_{};
  size_t blockFill_ = 0;
  uint64_t countLow_ = 0, countHigh_ = 0;  // bytes compressed, as a 128-bit number
  size_t digestBytes_;
};

}  // namespace biomasse
