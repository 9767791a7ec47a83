// Paths as text: the lexical part of normalising a path, shared by the
// platform implementations and the fake.
//
// lexicallyNormal takes an absolute path whose separators are all
// `separator` and whose root is its first rootLength characters ("/" on
// POSIX, "C:\\" or "\\\\server\\share\\" on Windows), and resolves "." and
// "..", repeated separators and a final separator without looking at the file
// system: ".." at the root stays at the root.
//
// parentDirectory is the directory a path names its file in: what stands
// before the last separator ("/", and "\\" as on Windows), the root kept
// whole ("/", "C:\\"), "." when there is no separator.
//
// Pure functions; thread-safe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace biomasse {

std::string lexicallyNormal(std::string_view absolute, size_t rootLength, char separator);
std::string parentDirectory(std::string_view path);

}  // namespace biomasse
