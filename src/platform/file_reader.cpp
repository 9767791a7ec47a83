#include "platform/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/directory.h"

namespace biomasse {

bool readWholeFile(const std::string& path, std::string* data, std::string* error) {
  data->clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = systemReason(errno);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    data->reserve(static_cast<size_t>(st.st_size) + 1);
  }
  size_t used = 0;
  for (;;) {
    if (data->size() - used < 65536) data->resize(used + std::max<size_t>(65536, used / 2));
    ssize_t n = read(fd, data->data() + used, data->size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = systemReason(errno);
      close(fd);
      data->clear();
      return false;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  data->resize(used);
  close(fd);
  return true;
}

}  // namespace biomasse
