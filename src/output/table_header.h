// Whether a file is one of the tables this program writes (and the earlier
// program wrote), by its first line: the result table's header ("Plot Name",
// "Periode", ... separated by tabs, as headerLine()), or the header of a wide
// or long CSV table or of the per-tree file ("Datei", "Plot_Name" or "Plot",
// "Periode", ... / "Datei", "Zeile", "Periode", ...; commas, semicolons or
// tabs, fields maybe quoted). A UTF-8 byte order mark before it, and CR LF,
// LF or CR after it, or no line end at all when the file holds only that
// line, are all taken; so are Latin-1 and UTF-8, as the fields compared are
// ASCII. Such a file is no tree list: a run over a directory that holds it
// leaves it out.
//
// Pure functions; thread-safe.
#pragma once

#include <cstddef>
#include <string_view>

namespace biomasse {

// The bytes that isTableHeader needs at most to decide.
constexpr size_t TableHeaderProbeBytes = 64;

// Which of the tables the first line is the header of: the result table
// appended to (Legacy), a CSV table or per-tree file written anew (Csv), or
// none. firstBytes: the file's first bytes (all of them when the file is
// shorter than TableHeaderProbeBytes).
enum class TableKind { None, Legacy, Csv };
TableKind tableKindOf(std::string_view firstBytes);
inline bool isTableHeader(std::string_view firstBytes) { return tableKindOf(firstBytes) != TableKind::None; }

}  // namespace biomasse
