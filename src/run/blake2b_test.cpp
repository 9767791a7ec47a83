/*
 * Checks the hash against fixed digests, with each input fed whole and the shorter ones also cut
 * into equal pieces. Every feeding gets a fresh Blake2b, because finish spends the object, and the
 * digests are compared as lowercase hex text.
 */
#include "run/blake2b.h"

#include <gtest/gtest.h>

#include <string>

namespace biomasse {
namespace {

// Takes only the first bytes of the array, since the rest is zero fill for digests shorter than 64
// bytes.
std::string hex(const Blake2b::Digest& digest, size_t bytes) {
  static const char Digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < bytes; ++i) {
    out += Digits[digest[i] >> 4];
    out += Digits[digest[i] & 15];
  }
  return out;
}

// Bytes (7 i + 3) mod 256, i = 0 .. n - 1.
std::string pattern(size_t n) {
  std::string bytes(n, '\0');
  // For example, i = 36 gives 255 and i = 37 wraps to 6.
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 256);
  return bytes;
}

// The digests as b2sum -l 256 (GNU coreutils) prints them, and RFC 7693's
// example: lengths around the 128-byte block, fed whole and in pieces of
// every size from 1 to 200 bytes.
TEST(Blake2b, GivesTheDigestsOfB2sumHoweverTheBytesArePieced) {
  struct Case {
    std::string bytes;
    size_t digestBytes;
    const char* expected;
  };
  const Case cases[] = {
      {"abc", 64,
       "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d17d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925"
       "ab92386edd4009923"},
      {"abc", 32, "bddd813c634239723171ef3fee98579b94964e3bb1cb3e427262c8c068d52319"},
      {pattern(0), 32, "0e5751c026e543b2e8ab2eb06099daa1d1e5df47778f7787faab45cdf12fe3a8"},
      {pattern(1), 32, "e88bd757ad5b9bedf372d8d3f0cf6c962a469db61a265f6418e1ffed86da29ec"},
      {pattern(127), 32, "c9ae3859964b35f04c54b36d33cf299d7290ee621005d28e51598a943560aaaa"},
      {pattern(128), 32, "f0501d06597880592bc49234eef100ec1ff349058d0e9d9b753504e24af86dd6"},
      {pattern(129), 32, "a34a4e1e03c541dfbf3099c4b6c143c022ced65c28bd7e8a10e0a098461aecf0"},
      {pattern(256), 32, "d93ebb9c802f5630ab22516fd82b6c21bc8bd551d531349b715f046ed11ed871"},
      {pattern(1000), 32, "d62b6c768ce1afc8367e0498ab2f8e3f7c178c35b1429f14c4604b545d200f52"},
      {pattern(100000), 32, "20b8634b7228973e5a49a5f6857b7fe2e879a928f797a682928c00eaa8fb7776"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes.size()) + " bytes");
    Blake2b whole(c.digestBytes);
    whole.update(c.bytes);
    EXPECT_EQ(hex(whole.finish(), c.digestBytes), c.expected);
    // The size limit leaves the 100000-byte case to the whole feeding alone.
    for (size_t piece = 1; piece <= 200 && c.bytes.size() <= 1000; ++piece) {
      Blake2b pieced(c.digestBytes);
      // substr clips the last piece to what is left; for the empty input the loop body does not
      // run.
      for (size_t at = 0; at < c.bytes.size(); at += piece) pieced.update(std::string_view(c.bytes).substr(at, piece));
      // An empty piece must leave the digest unchanged, even when the buffer holds a full block.
      pieced.update("");
      // Ends the test at the first piece size that fails, instead of reporting up to 200
      // mismatches.
      ASSERT_EQ(hex(pieced.finish(), c.digestBytes), c.expected) << "pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace biomasse
