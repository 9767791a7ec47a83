#include "platform/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace biomasse {

namespace {
unsigned char asciiUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }
}  // namespace

bool entryNameLess(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = asciiUpper(static_cast<unsigned char>(a[i]));
    unsigned char cb = asciiUpper(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;  // std::string_view compares as unsigned char
}

std::string systemReason(int errnoValue) {
  char buffer[256];
  // GNU strerror_r returns the message, which may or may not be the buffer.
  const char* text = strerror_r(errnoValue, buffer, sizeof buffer);
  return text;
}

std::string joinPath(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

bool listDirectory(const std::string& dir, std::vector<std::string>* names, std::string* error) {
  names->clear();
  DIR* handle = opendir(dir.c_str());
  if (!handle) {
    *error = systemReason(errno);
    return false;
  }
  for (;;) {
    errno = 0;
    dirent* entry = readdir(handle);
    if (!entry) {
      if (errno != 0) {
        *error = systemReason(errno);
        closedir(handle);
        return false;
      }
      break;
    }
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    names->emplace_back(name);
  }
  closedir(handle);
  std::sort(names->begin(), names->end(),
            [](const std::string& a, const std::string& b) { return entryNameLess(a, b); });
  return true;
}

EntryInfo inspectEntry(const std::string& path) {
  EntryInfo info;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    int err = errno;
    struct stat lst;
    if (err == ENOENT && lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
      info.kind = EntryKind::DanglingLink;
    } else {
      info.kind = EntryKind::Missing;
    }
    info.reason = systemReason(err);
    return info;
  }
  info.device = static_cast<uint64_t>(st.st_dev);
  info.inode = static_cast<uint64_t>(st.st_ino);
  if (S_ISDIR(st.st_mode)) {
    info.kind = EntryKind::Directory;
    return info;
  }
  if (!S_ISREG(st.st_mode)) {
    info.kind = EntryKind::Other;
    return info;
  }
  // Permission bits do not tell for every user (root reads everything, ACLs
  // exist), so try the open itself.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    info.kind = EntryKind::Unreadable;
    info.reason = systemReason(errno);
    return info;
  }
  close(fd);
  info.kind = EntryKind::RegularFile;
  return info;
}

}  // namespace biomasse
