#include "platform/append_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/directory.h"
#include "platform/interrupt.h"

namespace biomasse {

AppendFile::~AppendFile() {
  if (fd_ > 2) ::close(fd_);
}

bool AppendFile::open(const std::string& path, std::string* error) {
  int fd = path == "-" ? 1 : ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = systemReason(errno);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) == 0) {
    device_ = static_cast<uint64_t>(st.st_dev);
    inode_ = static_cast<uint64_t>(st.st_ino);
    regular_ = S_ISREG(st.st_mode);
  }
  fd_ = fd;
  path_ = path;
  return true;
}

LockStatus AppendFile::lock(bool wait, std::string* error) {
  if (!regular_ || isStandardOutput()) return LockStatus::Locked;
  // The wait polls instead of blocking in flock, so that an interrupting
  // signal ends it at once whatever the signal's restart flag.
  constexpr int PollMs = 20;
  for (;;) {
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return LockStatus::Locked;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      *error = systemReason(errno);
      return LockStatus::Failed;
    }
    if (!wait) return LockStatus::Busy;
    if (interruptSignal() != 0) return LockStatus::Interrupted;
    sleepUnlessInterrupted(PollMs);
  }
}

bool AppendFile::stillAtPath(std::string* error) const {
  if (!regular_ || fd_ < 0 || isStandardOutput()) return true;
  struct stat st;
  if (stat(path_.c_str(), &st) != 0) {
    *error = errno == ENOENT ? "die Datei wurde entfernt oder umbenannt" : systemReason(errno);
    return false;
  }
  if (static_cast<uint64_t>(st.st_dev) != device_ || static_cast<uint64_t>(st.st_ino) != inode_) {
    *error = "unter diesem Namen steht jetzt eine andere Datei";
    return false;
  }
  return true;
}

bool AppendFile::append(std::string_view piece, std::string* error) {
  off_t before = -1;
  if (regular_) before = lseek(fd_, 0, SEEK_END);
  size_t done = 0;
  while (done < piece.size()) {
    ssize_t n = ::write(fd_, piece.data() + done, piece.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = systemReason(n < 0 ? errno : ENOSPC);
      if (done > 0 && before >= 0) {
        // Best effort: the file must not end in half a line.
        if (ftruncate(fd_, before) != 0) {
          // Nothing more we can do; the caller reports the write failure.
        }
      }
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool AppendFile::close(std::string* error) {
  if (fd_ < 0) return true;
  int fd = fd_;
  fd_ = -1;
  if (fd <= 2) return true;
  if (::close(fd) != 0) {
    *error = systemReason(errno);
    return false;
  }
  return true;
}

}  // namespace biomasse
