#include "platform/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/directory.h"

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
