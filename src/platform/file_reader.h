// Reading one tree-list file whole into a caller-owned buffer, which is reused
// from file to file so that a run allocates only for its largest file.
#pragma once

#include <string>

namespace biomasse {

// Replaces *data with the file's bytes. False, with *error set to the system's
// reason, when the file cannot be opened or read.
bool readWholeFile(const std::string& path, std::string* data, std::string* error);

}  // namespace biomasse
