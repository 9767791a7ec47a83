#include "platform/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/directory.h"

namespace biomasse {

InputFile::~InputFile() { close(); }

bool InputFile::open(const std::string& path, std::string* error) {
  close();
  // O_NONBLOCK keeps a FIFO that took the file's place since the listing
  // from blocking the run; the check below then turns it away.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *error = systemReason(errno);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = "keine gew\u00F6hnliche Datei";
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

int64_t InputFile::read(char* buffer, size_t capacity, std::string* error) {
  for (;;) {
    ssize_t n = ::read(fd_, buffer, capacity);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    *error = systemReason(errno);
    return -1;
  }
}

void InputFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace biomasse
