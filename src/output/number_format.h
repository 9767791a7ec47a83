// The number format of the result table (and of the progress display).
//
// General notation with six significant digits: the value is expanded to 17
// significant decimal digits, then rounded to six (a 7th digit of 5 or more
// rounds up). With X the decimal exponent after rounding, -4 <= X < 6 is
// written in fixed notation, anything else as d.ddddde+XXX with a sign and
// exactly three exponent digits. Trailing zeros after the point are removed,
// and the point when nothing follows it. "." whatever the locale.
// Non-finite values: "1.#INF", "-1.#INF", "-1.#IND" / "1.#IND" (a NaN whose
// payload is zero), "1.#QNAN" / "-1.#QNAN" (any other NaN); the minus comes
// from the sign bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace biomasse {

// The longest formatted value, "-0.000123456" or "-1.23456e-308".
inline constexpr size_t MaxNumberLength = 13;

// The room writeNumber needs at out: it writes whole words, and may change
// bytes after the text's end within this length.
inline constexpr size_t NumberBufferLength = 16;

// Writes the formatted value at out (at most MaxNumberLength characters of
// text, into NumberBufferLength bytes) and returns the end of the text.
char* writeNumber(char* out, double value);

// writeNumber in two steps: a value's six significant digits and decimal
// exponent (six is 0 for a zero or a non-finite value, which are written
// from the value), then the text. Working out all of a row's forms before
// writing lets the processor do them side by side, where each text must
// wait for the length of the one before it.
struct DecimalForm {
  double value;
  uint32_t six;  // 100000 to 999999
  int exponent;
};
DecimalForm decimalForm(double value);
char* writeForm(char* out, const DecimalForm& form);  // writeNumber's promise: NumberBufferLength bytes at out

// Appends the formatted value to out.
void appendNumber(std::string& out, double value);

// The formatted value as a string (for tests and the progress text).
std::string formatNumber(double value);

// The display's form: rounded to single precision first, then formatted.
std::string formatDisplayNumber(double value);

}  // namespace biomasse
