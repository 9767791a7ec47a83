#include "platform/posix/path_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <optional>

#include "platform/posix/posix.h"

namespace biomasse::posix {

namespace {

constexpr int MaxLinks = 40;             // as the kernel's MAXSYMLINKS
constexpr long ProcFileSystem = 0x9fa0;  // PROC_SUPER_MAGIC

FileIdentity identityOf(const struct stat& st) {
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), true};
}

// A descriptor closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(-1); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

void splitInto(const std::string& text, std::deque<std::string>* parts, bool atFront) {
  std::deque<std::string> pieces;
  size_t start = 0;
  while (start <= text.size()) {
    size_t slash = text.find('/', start);
    if (slash == std::string::npos) slash = text.size();
    if (slash > start) pieces.push_back(text.substr(start, slash - start));
    start = slash + 1;
  }
  // A path ending in "/" names a folder.
  if (!text.empty() && text.back() == '/' && !pieces.empty()) pieces.push_back(".");
  if (atFront) {
    parts->insert(parts->begin(), pieces.begin(), pieces.end());
  } else {
    parts->insert(parts->end(), pieces.begin(), pieces.end());
  }
}

OutputPlace unreachable(int errnoValue) {
  OutputPlace place;
  place.kind = errnoValue == ELOOP ? OutputKind::Loop : OutputKind::Unreachable;
  place.reason = systemReason(errnoValue);
  return place;
}

OutputPlace placeOf(OutputKind kind, const struct stat& st) {
  OutputPlace place;
  place.kind = kind;
  place.identity = identityOf(st);
  return place;
}

std::string joined(const std::string& where, const std::string& part) {
  if (where.empty()) return part;
  return where.back() == '/' ? where + part : where + "/" + part;
}

int openRoot(bool absolute) { return ::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC); }

}  // namespace

WalkedPath::~WalkedPath() {
  if (folder >= 0) ::close(folder);
}

OutputPlace standardOutputPlace() {
  struct stat st;
  if (fstat(1, &st) != 0) return unreachable(errno);
  return placeOf(S_ISREG(st.st_mode) ? OutputKind::File : OutputKind::Special, st);
}

WalkedPath walkOutputPath(const std::string& path) {
  WalkedPath walked;
  if (path.empty()) {
    walked.place = unreachable(ENOENT);
    return walked;
  }
  std::deque<std::string> rest;
  splitInto(path, &rest, false);
  Descriptor folder(openRoot(path[0] == '/'));
  std::string where = path[0] == '/' ? "/" : "";  // the way so far, for messages
  int links = 0;
  std::string sharedLink;                  // the last link followed in a shared sticky folder
  std::optional<FileIdentity> procTarget;  // the file a link in /proc led to, which the way must reach
  auto finish = [&](OutputPlace place) {
    if (procTarget && (place.kind == OutputKind::File || place.kind == OutputKind::Directory) &&
        !(place.identity == *procTarget)) {
      // The open file is no longer under the name its link shows (removed or renamed).
      place = unreachable(ENOENT);
    }
    walked.place = std::move(place);
    if (walked.place.kind == OutputKind::File || walked.place.kind == OutputKind::New) {
      walked.folder = folder.release();
    }
    return std::move(walked);
  };
  if (folder.get() < 0) return finish(unreachable(errno));
  auto folderPlace = [&]() {
    struct stat st;
    if (fstat(folder.get(), &st) != 0) return unreachable(errno);
    return placeOf(OutputKind::Directory, st);
  };
  while (!rest.empty()) {
    const std::string part = rest.front();
    rest.pop_front();
    const bool last = rest.empty();
    if (part == ".") {
      if (last) return finish(folderPlace());
      continue;
    }
    if (part == "..") {
      int up = openat(folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (up < 0) return finish(unreachable(errno));
      folder.reset(up);
      where = joined(where, "..");
      if (last) return finish(folderPlace());
      continue;
    }
    const std::string here = joined(where, part);
    struct stat st;
    if (fstatat(folder.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      int err = errno;
      if (err != ENOENT || !last) return finish(unreachable(err));
      if (!sharedLink.empty()) {
        // A file would be created where a link in a shared folder leads.
        OutputPlace place;
        place.kind = OutputKind::SharedLink;
        place.link = sharedLink;
        place.dangling = true;
        return finish(place);
      }
      struct stat dir;
      if (fstat(folder.get(), &dir) != 0) return finish(unreachable(errno));
      OutputPlace place;
      place.kind = OutputKind::New;
      place.folder = identityOf(dir);
      place.name = part;
      return finish(place);
    }
    if (S_ISLNK(st.st_mode)) {
      if (++links > MaxLinks) return finish(unreachable(ELOOP));
      struct stat dir;
      if (fstat(folder.get(), &dir) != 0) return finish(unreachable(errno));
      const bool shared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
      if (shared && st.st_uid != geteuid() && st.st_uid != dir.st_uid) {
        OutputPlace place;
        place.kind = OutputKind::SharedLink;
        place.link = here;
        return finish(place);
      }
      if (shared) sharedLink = here;
      char text[4096];
      ssize_t n = readlinkat(folder.get(), part.c_str(), text, sizeof text);
      if (n < 0) return finish(unreachable(errno));
      if (static_cast<size_t>(n) == sizeof text || n == 0) return finish(unreachable(ENAMETOOLONG));
      const std::string target(text, static_cast<size_t>(n));
      struct statfs fileSystem;
      if (fstatfs(folder.get(), &fileSystem) == 0 && fileSystem.f_type == ProcFileSystem) {
        // A link of /proc leads to the open file itself, whatever its text.
        Descriptor opened(openat(folder.get(), part.c_str(), O_PATH | O_CLOEXEC));
        if (opened.get() < 0) return finish(unreachable(errno));
        struct stat reached;
        if (fstat(opened.get(), &reached) != 0) return finish(unreachable(errno));
        if (S_ISDIR(reached.st_mode)) {
          // Such as /proc/self: the folder the system led to.
          if (last) return finish(placeOf(OutputKind::Directory, reached));
          folder.reset(opened.release());
          where = here;
          continue;
        }
        if (!S_ISREG(reached.st_mode)) {
          if (!last) return finish(unreachable(ENOTDIR));
          return finish(placeOf(OutputKind::Special, reached));
        }
        // A regular file is replaced in its folder, found by the link's text.
        if (target[0] != '/') return finish(unreachable(ENOENT));
        procTarget = identityOf(reached);
      }
      splitInto(target, &rest, true);
      if (target[0] == '/') {
        folder.reset(openRoot(true));
        if (folder.get() < 0) return finish(unreachable(errno));
        where = "/";
      }
      if (rest.empty()) return finish(folderPlace());  // a link to "/"
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      if (last) return finish(placeOf(OutputKind::Directory, st));
      int next = openat(folder.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (next < 0) return finish(unreachable(errno));
      folder.reset(next);
      where = here;
      continue;
    }
    if (!last) return finish(unreachable(ENOTDIR));
    if (!S_ISREG(st.st_mode)) return finish(placeOf(OutputKind::Special, st));
    struct stat dir;
    if (fstat(folder.get(), &dir) != 0) return finish(unreachable(errno));
    OutputPlace place = placeOf(OutputKind::File, st);
    place.folder = identityOf(dir);
    place.name = part;
    return finish(place);
  }
  return finish(folderPlace());
}

}  // namespace biomasse::posix
