// A file that is only ever appended to, in whole pieces.
//
// open() opens (and, if need be, creates) the file for appending; "-" means
// standard output. append() writes one piece with as few write calls as the
// system allows; when a write fails part-way it cuts the file back to its
// size before the piece (where the file allows it, not on a pipe or a
// terminal), so the file never ends in half a line. The object owns its
// descriptor and closes it on destruction (never standard output).
//
// lock() takes an advisory exclusive lock (flock) on a regular file (not on
// standard output, wherever it leads), held until the file is closed, so that
// writers who take it too append one after the other; readers are never held
// up. stillAtPath() tells whether the path opened still names the open file,
// so that rows written to a file that was removed or replaced meanwhile do
// not pass for saved.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace biomasse {

enum class LockStatus {
  Locked,       // held (or nothing to lock: no regular file)
  Busy,         // another process holds it (lock without waiting only)
  Interrupted,  // an interrupting signal arrived while waiting (interrupt.h)
  Failed,       // the file system refused the lock; *error set
};

class AppendFile {
 public:
  AppendFile() = default;
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // False, with *error set to the system's reason, when the file cannot be
  // opened for appending. Nothing is created in that case.
  bool open(const std::string& path, std::string* error);

  // False, with *error set, when the piece could not be written whole; the
  // file is then cut back to where it was before the piece, where possible.
  bool append(std::string_view piece, std::string* error);

  // Without wait, Busy when another process holds the lock; with wait,
  // blocks until the lock is free or the run is interrupted.
  LockStatus lock(bool wait, std::string* error);

  // True when the path still names the file that open() opened (always for
  // standard output and for files that are no regular files). False, with
  // *error set, when the path is gone or names another file now.
  bool stillAtPath(std::string* error) const;

  // Closes the file, which also releases the lock.
  bool close(std::string* error);

  bool isOpen() const { return fd_ >= 0; }
  bool isStandardOutput() const { return fd_ == 1; }
  // Device and inode of the open file, to recognise it among the input.
  uint64_t device() const { return device_; }
  uint64_t inode() const { return inode_; }
  bool isRegularFile() const { return regular_; }

 private:
  int fd_ = -1;
  std::string path_;
  uint64_t device_ = 0;
  uint64_t inode_ = 0;
  bool regular_ = false;
};

}  // namespace biomasse
