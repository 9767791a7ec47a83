// The result table on disk: opened once per run for appending, written in
// whole lines only (the header, then each file's eleven rows as one piece).
// A failed write leaves the file ending with its last complete line where the
// file system allows the cut, and is reported to the caller, never dropped.
#pragma once

#include <string>
#include <string_view>

#include "platform/append_file.h"

namespace biomasse {

struct ResultFile {
  AppendFile file;
  std::string path;

  bool open(const std::string& resultPath, std::string* error) {
    path = resultPath;
    return file.open(resultPath, error);
  }
  bool writeHeader(std::string* error);
  // Appends complete lines (each ending in CR LF) as one piece.
  bool writeLines(std::string_view lines, std::string* error) { return file.append(lines, error); }
};

}  // namespace biomasse
