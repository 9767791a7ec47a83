// Listing the data directory.
//
// listDirectory returns the names of all entries but "." and "..", sorted the
// way the earlier program's file system listed them: byte by byte after ASCII
// upper-casing, ties broken by the raw bytes. Linux lists in no fixed order, so
// without this two runs over the same data would not be comparable.
// inspectEntry follows symbolic links and tells whether an entry is a regular
// file that this process can read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace biomasse {

// Order of two entry names as the listing sorts them.
bool entryNameLess(std::string_view a, std::string_view b);

// False (and *error set to the system's reason, in German where we have it)
// when the directory cannot be opened or read.
bool listDirectory(const std::string& dir, std::vector<std::string>* names, std::string* error);

enum class EntryKind { RegularFile, Directory, DanglingLink, Other, Unreadable, Missing };

struct EntryInfo {
  EntryKind kind = EntryKind::Missing;
  uint64_t device = 0;
  uint64_t inode = 0;
  std::string reason;  // the system's reason when kind is not RegularFile
};

EntryInfo inspectEntry(const std::string& path);

// Joins a directory and an entry name into a path.
std::string joinPath(const std::string& dir, std::string_view name);

// The system's text for an errno value.
std::string systemReason(int errnoValue);

}  // namespace biomasse
