// The plots' areas in hectares, from a table the user keeps (--flaechen).
//
// The table is a text file: a header row, then one row per plot with two
// fields, the plot's name and its area in hectares. The name is the tree
// list's file name ("Plot_00017.txt"), that name without its last extension
// ("Plot_00017") or the plot name of the result table (the file name's first
// 10 characters). Fields are separated by ";" when the header holds one,
// else by ","; a field may be quoted as in CSV ("a;b", quotes doubled) and
// spaces around it do not count. The area is a positive decimal number with
// "." or "," as its decimal mark ("0,25", "0.25", "2"; with the comma as
// separator a decimal comma needs quotes), no thousands separators. The
// bytes are UTF-8 (a byte-order mark is passed over) or, when they are no
// valid UTF-8, Windows-1252; names are compared in UTF-8, exactly. Lines end
// in LF or CR LF and are counted from 1, the header; blank lines are passed
// over.
//
// parseAreaTable finds every problem, each with its line: a row without
// exactly two fields, an open quote, an empty name, an area that is no
// positive number, a name that an earlier row has, a first line that holds
// values instead of a header, no row at all. assignAreas then gives each
// file of a run its area: by its file name first, then by its name without
// the extension, then by its plot name.
//
// Pure functions; no state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace biomasse {

struct AreaEntry {
  std::string name;  // UTF-8, spaces around it removed
  double areaHa = 0;
  int64_t line = 0;
};

enum class AreaProblemKind {
  FieldCount,  // count: the fields found
  OpenQuote,   // a quoted field without its closing quote
  EmptyName,
  BadArea,        // text: the field as written
  DuplicateName,  // text: the name; earlierLine: where it stands first
  NoHeader,       // the first line holds a name and an area
  NoRows,         // line 0: the table has a header at most
};

struct AreaProblem {
  AreaProblemKind kind = AreaProblemKind::NoRows;
  int64_t line = 0;
  std::string text;  // UTF-8
  int64_t count = 0;
  int64_t earlierLine = 0;
};

struct AreaTable {
  std::vector<AreaEntry> entries;  // in line order
};

// The rows of the table's bytes; *problems gets every problem, in line order
// (empty when the table is good).
AreaTable parseAreaTable(std::string_view bytes, std::vector<AreaProblem>* problems);

// One area as written (in the table or after --flaeche): a positive finite
// decimal number with "." or "," as decimal mark and nothing else.
bool readArea(std::string_view text, double* areaHa);

// The files of a run, by their entry names in UTF-8 and their plot names in
// UTF-8, and what the table says of them.
struct AreaAssignment {
  std::vector<double> areaHa;   // per file; 0 when missing
  std::vector<size_t> missing;  // the files without an area, in order
  int64_t unused = 0;           // rows of the table that no file took
};

AreaAssignment assignAreas(const AreaTable& table, const std::vector<std::string>& fileNames,
                           const std::vector<std::string>& plotNames);

}  // namespace biomasse
