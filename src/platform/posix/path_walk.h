// The way to the entry that a write to a path reaches, walked one part at a
// time from descriptors of the folders on it, as the kernel walks it when it
// opens the file. Holding the last folder's descriptor, the caller creates,
// opens and renames in that folder whatever happens to the names on the way
// meanwhile. Not for use above platform.
#pragma once

#include <string>

#include "platform/file_system.h"

namespace biomasse::posix {

struct WalkedPath {
  OutputPlace place;
  int folder = -1;  // File, New: a descriptor (O_PATH) of the folder holding the entry; owned

  WalkedPath() = default;
  WalkedPath(WalkedPath&& other) noexcept : place(std::move(other.place)), folder(other.folder) { other.folder = -1; }
  WalkedPath& operator=(WalkedPath&&) = delete;
  WalkedPath(const WalkedPath&) = delete;
  ~WalkedPath();
  // Hands the folder's descriptor over to the caller.
  int releaseFolder() {
    int fd = folder;
    folder = -1;
    return fd;
  }
};

// Rules (those of Linux): at most 40 links on one way; ".." after a link
// goes up from where the link led; a link in /proc (such as /proc/self/fd/1,
// where /dev/stdout leads) leads to the open file itself, and for a regular
// file its text must lead to that same file; a link in a folder that everyone
// may write to and that has the sticky bit is followed only when it belongs
// to this user or to the folder's owner, and never to a file not there yet.
WalkedPath walkOutputPath(const std::string& path);

// The identity of what standard output is now.
OutputPlace standardOutputPlace();

}  // namespace biomasse::posix
