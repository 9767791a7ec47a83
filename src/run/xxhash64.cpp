/*
 * Computes the hash in two halves: update() folds whole 32-byte stripes into four running lanes
 * and keeps the rest in stripe_, and finish() merges the lanes, the length and that rest into one
 * number. Between calls stripe_ holds fewer than 32 bytes, so stripes fall at the same stream
 * offsets however the input is cut. finish() works on locals, so update() can go on after it.
 */
#include "run/xxhash64.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace biomasse {

namespace {

constexpr uint64_t Prime1 = 0x9E3779B185EBCA87;
constexpr uint64_t Prime2 = 0xC2B2AE3D27D4EB4F;
constexpr uint64_t Prime3 = 0x165667B19E3779F9;
constexpr uint64_t Prime4 = 0x85EBCA77C2B2AE63;
constexpr uint64_t Prime5 = 0x27D4EB2F165667C5;

constexpr uint64_t rotateLeft(uint64_t x, int n) { return (x << n) | (x >> (64 - n)); }

// Without the direct load the value is built from the last byte down: 01 02 00 00 gives 0x201
// whatever the machine's byte order.
uint64_t littleEndian(const uint8_t* p, int bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    if (bytes == 8) {
      uint64_t x;
      std::memcpy(&x, p, 8);
      return x;
    }
  }
  uint64_t x = 0;
  for (int i = bytes - 1; i >= 0; --i) x = (x << 8) | p[i];
  return x;
}

inline uint64_t round(uint64_t lane, uint64_t input) { return rotateLeft(lane + input * Prime2, 31) * Prime1; }

inline void consumeStripe(std::array<uint64_t, 4>& lanes, const uint8_t* p) {
  lanes[0] = round(lanes[0], littleEndian(p, 8));
  lanes[1] = round(lanes[1], littleEndian(p + 8, 8));
  lanes[2] = round(lanes[2], littleEndian(p + 16, 8));
  lanes[3] = round(lanes[3], littleEndian(p + 24, 8));
}

}  // namespace

XxHash64::XxHash64() : lanes_{Prime1 + Prime2, Prime2, 0, 0 - Prime1} {}

void XxHash64::update(std::string_view bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t n = bytes.size();
  length_ += n;
  if (stripeFill_ > 0) {
    size_t take = std::min(n, StripeBytes - stripeFill_);
    std::memcpy(stripe_.data() + stripeFill_, p, take);
    stripeFill_ += take;
    p += take;
    n -= take;
    // A stripe still short, say 10 + 5 = 15 bytes, must wait here: going on would reset
    // stripeFill_ to 0 and lose them.
    if (stripeFill_ < StripeBytes) return;
    consumeStripe(lanes_, stripe_.data());
    stripeFill_ = 0;
  }
  // The lanes in locals, so that they stay in registers.
  std::array<uint64_t, 4> lanes = lanes_;
  for (; n >= StripeBytes; p += StripeBytes, n -= StripeBytes) consumeStripe(lanes, p);
  lanes_ = lanes;
  std::memcpy(stripe_.data(), p, n);
  stripeFill_ = n;
}

uint64_t XxHash64::finish() const {
  uint64_t hash;
  // Decided by the whole stream's length, not the rest's: after 64 bytes stripe_ counts as empty,
  // yet the lanes hold data.
  if (length_ >= StripeBytes) {
    hash = rotateLeft(lanes_[0], 1) + rotateLeft(lanes_[1], 7) + rotateLeft(lanes_[2], 12) + rotateLeft(lanes_[3], 18);
    for (uint64_t lane : lanes_) hash = (hash ^ round(0, lane)) * Prime1 + Prime4;
  } else {
    hash = Prime5;  // the seed, 0, plus Prime5
  }
  hash += length_;
  const uint8_t* p = stripe_.data();
  size_t n = stripeFill_;
  for (; n >= 8; p += 8, n -= 8) hash = rotateLeft(hash ^ round(0, littleEndian(p, 8)), 27) * Prime1 + Prime4;
  if (n >= 4) {
    hash = rotateLeft(hash ^ (littleEndian(p, 4) * Prime1), 23) * Prime2 + Prime3;
    p += 4;
    n -= 4;
  }
  for (; n > 0; ++p, --n) hash = rotateLeft(hash ^ (*p * Prime5), 11) * Prime1;
  hash ^= hash >> 33;
  hash *= Prime2;
  hash ^= hash >> 29;
  hash *= Prime3;
  hash ^= hash >> 32;
  return hash;
}

}  // namespace biomasse
