// The small string toolkit the line format is defined with, on raw bytes (one
// character per byte), plus leadingNumber, the number reader behind every field.
#pragma once

#include <cstdint>
#include <string_view>

namespace biomasse {

// First n characters of s; all of s when n reaches its length; "" when n <= 0.
std::string_view leftPart(std::string_view s, int64_t n);
// Last n characters of s; all of s when n reaches its length; "" when n <= 0.
std::string_view rightPart(std::string_view s, int64_t n);
// The one character at 1-based position p; "" outside the text.
std::string_view charAt(std::string_view s, int64_t p);

// The number at the start of s, read as atof reads it and rounded to single
// precision; 0 when s does not start with a number. The accepted prefix is:
// blanks (space, TAB, and the other C-locale white space), an optional sign,
// digits, an optional "." with digits (at least one digit in all), and an
// exponent ("e" or "E", optional sign, digits) only when a digit follows it.
// The decimal point is always ".", whatever the locale; there are no "inf",
// "nan" or hexadecimal forms. The text is converted to the nearest double
// first and then to the nearest single, exactly as atof followed by a cast:
// past the double range the result is +/-infinity, below it +/-0, and digit
// strings of any length are rounded correctly. Allocates nothing.
float leadingNumber(std::string_view s);

// The integer conversion of the fields: truncation toward zero. A value
// outside the 32-bit range, or not a number, gives INT32_MIN, as the
// truncating conversion of x86 processors does.
int32_t truncateToInt32(float value);

}  // namespace biomasse
