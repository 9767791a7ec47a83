/*
 * Turns a byte stream into a digest by folding 128-byte blocks into eight 64-bit state words. The
 * constructor puts the digest size into the state, update compresses blocks as bytes arrive and
 * buffers the rest, and finish pads and compresses what is left. Both add a block's bytes to the
 * counter before calling compress, which mixes that counter in. finish changes the state, so a
 * second call would not repeat the digest.
 */
#include "run/blake2b.h"

#include <algorithm>
#include <cstring>

namespace biomasse {

namespace {

constexpr std::array<uint64_t, 8> InitialState = {0x6A09E667F3BCC908, 0xBB67AE8584CAA73B, 0x3C6EF372FE94F82B,
                                                  0xA54FF53A5F1D36F1, 0x510E527FADE682D1, 0x9B05688C2B3E6C1F,
                                                  0x1F83D9ABFB41BD6B, 0x5BE0CD19137E2179};

// The message word order of each round (rounds 10 and 11 repeat rows 0 and 1).
constexpr uint8_t Sigma[10][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4}, {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13}, {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11}, {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5}, {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0}};

constexpr uint64_t rotateRight(uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }

// Assembled from the highest byte down, so the host's byte order does not matter: bytes 01 02
// followed by zeros give 0x0201.
uint64_t littleEndian64(const uint8_t* p) {
  uint64_t x = 0;
  for (int i = 7; i >= 0; --i) x = (x << 8) | p[i];
  return x;
}

inline void mix(uint64_t* v, int a, int b, int c, int d, uint64_t x, uint64_t y) {
  v[a] = v[a] + v[b] + x;
  v[d] = rotateRight(v[d] ^ v[a], 32);
  v[c] = v[c] + v[d];
  v[b] = rotateRight(v[b] ^ v[c], 24);
  v[a] = v[a] + v[b] + y;
  v[d] = rotateRight(v[d] ^ v[a], 16);
  v[c] = v[c] + v[d];
  v[b] = rotateRight(v[b] ^ v[c], 63);
}

}  // namespace

Blake2b::Blake2b(size_t digestBytes) : state_(InitialState), digestBytes_(digestBytes) {
  // Sizes such as 0 or 65 silently become 32. This must come before the size enters the state, and
  // it keeps the loop in finish inside the Digest array.
  if (digestBytes_ < 1 || digestBytes_ > MaxDigestBytes) digestBytes_ = 32;
  state_[0] ^= 0x01010000 ^ static_cast<uint64_t>(digestBytes_);  // fan-out 1, depth 1, no key
}

void Blake2b::compress(const uint8_t* block, bool last) {
  uint64_t m[16];
  for (int i = 0; i < 16; ++i) m[i] = littleEndian64(block + 8 * i);
  uint64_t v[16];
  for (int i = 0; i < 8; ++i) {
    v[i] = state_[static_cast<size_t>(i)];
    v[i + 8] = InitialState[static_cast<size_t>(i)];
  }
  v[12] ^= countLow_;
  v[13] ^= countHigh_;
  if (last) v[14] = ~v[14];
    // Unrolled, each round with its word order known, about a third faster.
#pragma GCC unroll 12
  for (int round = 0; round < 12; ++round) {
    const uint8_t* s = Sigma[round % 10];
    mix(v, 0, 4, 8, 12, m[s[0]], m[s[1]]);
    mix(v, 1, 5, 9, 13, m[s[2]], m[s[3]]);
    mix(v, 2, 6, 10, 14, m[s[4]], m[s[5]]);
    mix(v, 3, 7, 11, 15, m[s[6]], m[s[7]]);
    mix(v, 0, 5, 10, 15, m[s[8]], m[s[9]]);
    mix(v, 1, 6, 11, 12, m[s[10]], m[s[11]]);
    mix(v, 2, 7, 8, 13, m[s[12]], m[s[13]]);
    mix(v, 3, 4, 9, 14, m[s[14]], m[s[15]]);
  }
  for (size_t i = 0; i < 8; ++i) state_[i] ^= v[i] ^ v[i + 8];
}

void Blake2b::update(std::string_view bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t n = bytes.size();
  // A full block is compressed only once more bytes follow: the last block,
  // full or not, is compressed by finish with the final flag.
  while (n > 0) {
    if (blockFill_ == BlockBytes) {
      countLow_ += BlockBytes;
      // An unsigned sum smaller than what was added has wrapped, so one is carried into the high
      // word.
      if (countLow_ < BlockBytes) ++countHigh_;
      compress(block_.data(), false);
      blockFill_ = 0;
    }
    if (blockFill_ == 0) {
      // Strictly more, so that 1 to 128 bytes remain for the buffer: of 256 bytes, one block is
      // compressed here and 128 are buffered.
      while (n > BlockBytes) {
        countLow_ += BlockBytes;
        if (countLow_ < BlockBytes) ++countHigh_;
        compress(p, false);
        p += BlockBytes;
        n -= BlockBytes;
      }
    }
    size_t take = std::min(n, BlockBytes - blockFill_);
    std::memcpy(block_.data() + blockFill_, p, take);
    blockFill_ += take;
    p += take;
    n -= take;
  }
}

Blake2b::Digest Blake2b::finish() {
  // Counts only real bytes, not the zero padding below; an empty stream compresses one zero block
  // with a count of 0.
  countLow_ += blockFill_;
  if (countLow_ < blockFill_) ++countHigh_;
  std::memset(block_.data() + blockFill_, 0, BlockBytes - blockFill_);
  compress(block_.data(), true);
  Digest digest{};
  // The lowest byte of each word comes first: byte 9 is state_[1] shifted right by 8.
  for (size_t i = 0; i < digestBytes_; ++i) digest[i] = static_cast<uint8_t>(state_[i / 8] >> (8 * (i % 8)));
  return digest;
}

}  // namespace biomasse
