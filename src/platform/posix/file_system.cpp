// The file system on POSIX: directories, tree-list files, the result table
// (append in whole pieces, flock, identity by device and inode) and files
// written atomically (a temporary file beside the path, then rename; a
// device or FIFO at the path written directly instead).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "core/core.h"
#include "platform/path_text.h"
#include "platform/posix/path_walk.h"
#include "platform/posix/posix.h"
#include "platform/system.h"

namespace biomasse {

namespace posix {

std::string systemReason(int errnoValue) {
  char buffer[256];
  // GNU strerror_r returns the message, which may or may not be the buffer.
  const char* text = strerror_r(errnoValue, buffer, sizeof buffer);
  return text;
}

bool writeAll(int fd, std::string_view bytes, size_t* written, std::string* error) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = systemReason(n < 0 ? errno : ENOSPC);
      *written = done;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  *written = done;
  return true;
}

}  // namespace posix

namespace {

using posix::systemReason;

// Errors that say the process or the system ran out of something, not that
// the file is bad.
FailureKind failureKindOf(int errnoValue) {
  return errnoValue == EMFILE || errnoValue == ENFILE || errnoValue == ENOMEM ? FailureKind::Exhausted
                                                                              : FailureKind::File;
}

FileIdentity identityOf(const struct stat& st) {
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), true};
}

// fsync, where the file is one that can be made durable: a pipe, a terminal
// or a read-only file system has nothing to sync.
bool syncDescriptor(int fd, std::string* error) {
  if (::fsync(fd) == 0 || errno == EINVAL || errno == EROFS) return true;
  *error = systemReason(errno);
  return false;
}

// Starts the kernel writing a file's data to the disk every megabyte
// as it grows, without waiting for it, so that the fsync at the end waits
// only for the last piece instead of the whole file. Only a hint:
// durability still comes from that fsync.
class EarlyWriteBack {
 public:
  void wrote(int fd, size_t bytes) {
#ifdef __linux__
    constexpr uint64_t Step = 1u << 20;
    end_ += bytes;
    if (end_ - started_ < Step) return;
    // An error here changes nothing: the final fsync reports any.
    (void)::sync_file_range(fd, static_cast<off_t>(started_), static_cast<off_t>(end_ - started_),
                            SYNC_FILE_RANGE_WRITE);
    started_ = end_;
#else
    (void)fd;
    (void)bytes;
#endif
  }
  // Where the bytes written so far end, and a new end set by other means.
  uint64_t end() const { return end_; }
  void restart(uint64_t end) { started_ = end_ = end; }

 private:
  uint64_t started_ = 0;  // writing started for the bytes before this offset
  uint64_t end_ = 0;      // the bytes written so far end here
};

std::string directoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Makes the directory entries in a directory durable (a file created or
// renamed there).
bool syncDirectoryOf(const std::string& path, std::string* error) {
  int dir = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    *error = systemReason(errno);
    return false;
  }
  bool ok = syncDescriptor(dir, error);
  ::close(dir);
  return ok;
}

// The same for a folder held by a descriptor (O_PATH will do).
bool syncFolder(int folder, std::string* error) {
  int dir = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    *error = systemReason(errno);
    return false;
  }
  bool ok = syncDescriptor(dir, error);
  ::close(dir);
  return ok;
}

// A regular file read to its end. A read that comes back short once the
// bytes read add up to the file's size at opening has met the end: the read
// that would only return 0 after it is spared (a system call per file). A
// short read before that size (a network file system may give one anywhere)
// and a file grown or shrunk since the opening are read on until a read
// returns 0, as always.
class PosixReadableFile : public ReadableFile {
 public:
  PosixReadableFile(int fd, int64_t sizeAtOpening) : fd_(fd), sizeAtOpening_(sizeAtOpening) {}
  ~PosixReadableFile() override { ::close(fd_); }
  PosixReadableFile(const PosixReadableFile&) = delete;
  PosixReadableFile& operator=(const PosixReadableFile&) = delete;

  int64_t read(char* buffer, size_t capacity, std::string* error, FailureKind* kind) override {
    if (atEnd_) return 0;
    for (;;) {
      ssize_t n = ::read(fd_, buffer, capacity);
      if (n >= 0) {
        bytesRead_ += n;
        atEnd_ = UseFastPaths && static_cast<size_t>(n) < capacity && bytesRead_ == sizeAtOpening_;
        return n;
      }
      if (errno == EINTR) continue;
      *error = systemReason(errno);
      *kind = failureKindOf(errno);
      return -1;
    }
  }

 private:
  int fd_;
  int64_t sizeAtOpening_;
  int64_t bytesRead_ = 0;
  bool atEnd_ = false;
};

class PosixAppendTarget : public AppendTarget {
 public:
  // folder: a descriptor of the folder the file was created in, owned (-1: none)
  PosixAppendTarget(int fd, std::string path, bool readable, bool created, int folder = -1)
      : fd_(fd), path_(std::move(path)), readable_(readable), created_(created), folder_(folder) {
    struct stat st;
    if (fstat(fd_, &st) == 0) {
      identity_ = identityOf(st);
      regular_ = S_ISREG(st.st_mode);
    }
  }
  ~PosixAppendTarget() override {
    if (fd_ > 2) ::close(fd_);
    if (folder_ >= 0) ::close(folder_);
  }
  PosixAppendTarget(const PosixAppendTarget&) = delete;
  PosixAppendTarget& operator=(const PosixAppendTarget&) = delete;

  bool append(std::string_view piece, std::string* error) override {
    off_t before = -1;
    if (regular_) before = lseek(fd_, 0, SEEK_END);
    // Another writer, or a truncation after a failed write, moved the end.
    if (before >= 0 && static_cast<uint64_t>(before) != writeBack_.end())
      writeBack_.restart(static_cast<uint64_t>(before));
    size_t written = 0;
    if (posix::writeAll(fd_, piece, &written, error)) {
      if (before >= 0) writeBack_.wrote(fd_, piece.size());
      return true;
    }
    if (written > 0 && before >= 0) {
      // Best effort: the file must not end in half a line.
      if (ftruncate(fd_, before) != 0) {
        // Nothing more we can do; the caller reports the write failure.
      }
    }
    return false;
  }

  LockStatus lock(bool wait, std::string* error) override {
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
      if (posix::receivedInterrupt() != 0) return LockStatus::Interrupted;
      sleepUnlessInterrupted(PollMs);
    }
  }

  PathCheck checkPath(std::string* error) const override {
    if (!regular_ || fd_ < 0 || isStandardOutput()) return PathCheck::Same;
    struct stat st;
    if (stat(path_.c_str(), &st) != 0) {
      if (errno == ENOENT) return PathCheck::Removed;
      *error = systemReason(errno);
      return PathCheck::Failed;
    }
    return identityOf(st) == identity_ ? PathCheck::Same : PathCheck::Replaced;
  }

  int lastByte() override {
    if (!regular_ || !readable_ || fd_ < 0) return -1;
    struct stat st;
    if (fstat(fd_, &st) != 0 || st.st_size <= 0) return -1;
    unsigned char byte = 0;
    for (;;) {
      ssize_t n = pread(fd_, &byte, 1, st.st_size - 1);
      if (n == 1) return byte;
      if (n < 0 && errno == EINTR) continue;
      return -1;
    }
  }

  bool created() const override { return created_; }

  bool sync(std::string* error) override {
    if (!regular_ || fd_ < 0) return true;
    if (!syncDescriptor(fd_, error)) return false;
    if (!created_) return true;
    // The new file's name must be durable too, in the folder it was made in.
    return folder_ >= 0 ? syncFolder(folder_, error) : syncDirectoryOf(path_, error);
  }

  bool close(std::string* error) override {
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

  bool isRegularFile() const override { return regular_; }
  FileIdentity identity() const override { return identity_; }

 private:
  bool isStandardOutput() const { return fd_ == 1; }

  int fd_;
  std::string path_;
  bool readable_;  // opened for reading too, so that lastByte can look
  bool created_;
  int folder_;
  bool regular_ = false;
  FileIdentity identity_;
  EarlyWriteBack writeBack_;
};

// The file a new one replaces hands on its permission bits, and its owner
// and group where this process may set them (root may; others may set a
// group they belong to); the owner first, since a change of owner clears
// the set-user-ID bit. Done when the temporary file is created, before its
// first byte: while the group is not the old one, without the group's bits,
// so that nobody reads it who could not read the old file; and again when it
// is complete.
bool takeOverAttributes(int fd, const struct stat& old, bool complete, std::string* error) {
  struct stat now;
  if (fstat(fd, &now) != 0) {
    *error = systemReason(errno);
    return false;
  }
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      // Not allowed (another user's file, a group this user is not in):
      // the new file stays this user's, as any program's new file would.
    }
    if (fstat(fd, &now) != 0) {
      *error = systemReason(errno);
      return false;
    }
  }
  mode_t mode = old.st_mode & 07777;
  if (!complete) {
    mode &= 0777;
    if (now.st_gid != old.st_gid) mode &= ~static_cast<mode_t>(0070);
  }
  if (fchmod(fd, mode) != 0) {
    *error = systemReason(errno);
    return false;
  }
  return true;
}

class PosixAtomicFile : public AtomicFile {
 public:
  // A device or FIFO at the path, written directly.
  PosixAtomicFile(int fd, FileIdentity device) : fd_(fd), target_(device) {}
  // A temporary file in folder (a descriptor, owned) that commit() renames
  // to name; old: the attributes it takes over, if any.
  PosixAtomicFile(int fd, int folder, std::string name, std::string temporary, FileIdentity replaced,
                  std::optional<struct stat> old)
      : fd_(fd),
        folder_(folder),
        name_(std::move(name)),
        temporary_(std::move(temporary)),
        target_(replaced),
        old_(old) {}
  ~PosixAtomicFile() override {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !isDirect()) ::unlinkat(folder_, temporary_.c_str(), 0);
    if (folder_ >= 0) ::close(folder_);
  }
  PosixAtomicFile(const PosixAtomicFile&) = delete;
  PosixAtomicFile& operator=(const PosixAtomicFile&) = delete;

  bool write(std::string_view text, std::string* error) override {
    size_t written = 0;
    if (fd_ < 0 || !posix::writeAll(fd_, text, &written, error)) return false;
    if (!isDirect()) writeBack_.wrote(fd_, text.size());
    return true;
  }

  bool prepare(std::string* error) override {
    if (prepared_) return true;
    if (fd_ < 0) return false;
    bool ok = isDirect() || !old_ || takeOverAttributes(fd_, *old_, true, error);
    ok = ok && syncDescriptor(fd_, error);
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && ok) {
      *error = systemReason(errno);
      ok = false;
    }
    prepared_ = ok;
    return ok;
  }

  bool commit(std::string* error) override {
    if (!prepare(error)) return false;
    if (isDirect()) {
      committed_ = true;
      return true;
    }
    if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
      *error = systemReason(errno);
      return false;
    }
    committed_ = true;
    // The new name durable too; the file is in place either way.
    return syncFolder(folder_, error);
  }

  bool isDirect() const override { return temporary_.empty(); }

  bool removeReplaced(std::string* error) override {
    if (isDirect()) return true;
    struct stat st;
    // Only a file this one would replace: never a device put there meanwhile.
    if (fstatat(folder_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
      return true;
    if (::unlinkat(folder_, name_.c_str(), 0) != 0 && errno != ENOENT) {
      *error = systemReason(errno);
      return false;
    }
    return true;
  }

  FileIdentity target() const override { return target_; }

 private:
  int fd_;
  int folder_ = -1;
  std::string name_;
  std::string temporary_;
  FileIdentity target_;
  std::optional<struct stat> old_;
  bool prepared_ = false;  // durable and closed
  bool committed_ = false;
  EarlyWriteBack writeBack_;
};

// Why a place found by walkOutputPath cannot be written to, as errno.
int refusalOf(const OutputPlace& place) {
  switch (place.kind) {
    case OutputKind::Directory:
      return EISDIR;
    case OutputKind::Loop:
      return ELOOP;
    case OutputKind::SharedLink:
      return EACCES;
    case OutputKind::File:
    case OutputKind::New:
    case OutputKind::Special:
    case OutputKind::Unreachable:
      break;
  }
  return 0;
}

// Whether name is one of this program's temporary files for entry
// (ENTRY.tmp-PID-N); *pid set to its writer's process.
bool isTemporaryOf(std::string_view name, std::string_view entry, long* pid) {
  constexpr std::string_view Marker = ".tmp-";
  if (name.size() <= entry.size() + Marker.size() || name.substr(0, entry.size()) != entry ||
      name.substr(entry.size(), Marker.size()) != Marker) {
    return false;
  }
  std::string_view rest = name.substr(entry.size() + Marker.size());
  size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size() || dash > 9) return false;
  long value = 0;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (i == dash) continue;
    if (rest[i] < '0' || rest[i] > '9') return false;
    if (i < dash) value = value * 10 + (rest[i] - '0');
  }
  *pid = value;
  return true;
}

// flock on the directory: held by one process at a time, released by the
// system when the process ends however it ends.
class PosixReplaceLock : public ReplaceLock {
 public:
  explicit PosixReplaceLock(int fd) : fd_(fd) {}
  ~PosixReplaceLock() override { ::close(fd_); }
  PosixReplaceLock(const PosixReplaceLock&) = delete;
  PosixReplaceLock& operator=(const PosixReplaceLock&) = delete;

 private:
  int fd_;
};

// Opens a device or FIFO that stands at path to write into it as a shell's
// redirection would, but without waiting for a FIFO's reader: a FIFO that
// nobody reads is an error at once (ENXIO). -1 with errno set on failure.
int openDevice(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

// Whether the entry name in folder is where something is mounted.
bool isMountPoint(int folder, const std::string& name) {
#ifdef STATX_ATTR_MOUNT_ROOT
  struct statx st;
  if (statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &st) == 0 &&
      (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
    return (st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  }
#endif
  (void)folder;
  (void)name;
  return false;
}

// Whether an open descriptor is the file found before.
bool sameFile(int fd, const FileIdentity& expected) {
  struct stat st;
  return fstat(fd, &st) == 0 && identityOf(st) == expected;
}

class PosixFileSystem : public FileSystem {
 public:
  bool listDirectory(const std::string& dir, std::vector<std::string>* names, std::string* error) override {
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
    return true;
  }

  EntryInfo inspect(const std::string& path) override {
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
    info.identity = identityOf(st);
    if (S_ISDIR(st.st_mode)) {
      info.kind = EntryKind::Directory;
      return info;
    }
    if (!S_ISREG(st.st_mode)) {
      info.kind = EntryKind::Other;
      return info;
    }
    // Permission bits do not tell for every user (root reads everything, ACLs
    // exist): the kernel decides, for the effective user, as an open would.
    // No open itself: opening and closing take a lock of the process's file
    // table that the parallel inspection would queue on.
    if (faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0) {
      info.kind = EntryKind::Unreadable;
      info.reason = systemReason(errno);
      return info;
    }
    info.kind = EntryKind::RegularFile;
    return info;
  }

  std::unique_ptr<ReadableFile> openForReading(const std::string& path, std::string* error,
                                               FailureKind* kind) override {
    // O_NONBLOCK keeps a FIFO that took the file's place since the listing
    // from blocking the run; the check below then turns it away.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      *error = systemReason(errno);
      *kind = failureKindOf(errno);
      return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      error->clear();
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixReadableFile>(fd, static_cast<int64_t>(st.st_size));
  }

  std::unique_ptr<AppendTarget> openForAppending(const std::string& path, std::string* error) override {
    if (path == "-") return std::make_unique<PosixAppendTarget>(1, path, false, false);
    constexpr int Flags = O_APPEND | O_CLOEXEC | O_NOFOLLOW;
    posix::WalkedPath walked = posix::walkOutputPath(path);
    const OutputPlace& place = walked.place;
    if (place.kind == OutputKind::File) {
      // Opened for reading too, so that its last byte can be looked at; one
      // that may only be written is still appended to.
      int fd = ::openat(walked.folder, place.name.c_str(), O_RDWR | Flags);
      bool readable = fd >= 0;
      if (fd < 0) fd = ::openat(walked.folder, place.name.c_str(), O_WRONLY | Flags);
      if (fd >= 0) return std::make_unique<PosixAppendTarget>(fd, path, readable, false);
    } else if (place.kind == OutputKind::New) {
      int fd = ::openat(walked.folder, place.name.c_str(), O_RDWR | O_CREAT | O_EXCL | Flags, 0666);
      if (fd >= 0) return std::make_unique<PosixAppendTarget>(fd, path, true, true, walked.releaseFolder());
      // EEXIST: another process created it just now; a link put there is not followed.
      if (errno == EEXIST) fd = ::openat(walked.folder, place.name.c_str(), O_RDWR | Flags);
      if (fd >= 0) return std::make_unique<PosixAppendTarget>(fd, path, true, false);
    } else if (place.kind == OutputKind::Special) {
      // A FIFO or device, opened as a writer only, as a shell's redirection
      // would; it must be the one found.
      int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
      if (fd >= 0 && sameFile(fd, place.identity)) return std::make_unique<PosixAppendTarget>(fd, path, false, false);
      if (fd >= 0) {
        ::close(fd);
        errno = ESTALE;
      }
    } else {
      errno = refusalOf(place);
      if (errno == 0) {
        *error = place.reason;
        return nullptr;
      }
    }
    *error = systemReason(errno);
    return nullptr;
  }

  // The temporary file is this writer's own (NAME.tmp-PID-N beside the
  // entry the path leads to, created exclusively), so that two runs writing
  // the same path at once never write into one file: the later rename wins,
  // with a whole file.
  std::unique_ptr<AtomicFile> createAtomically(const std::string& path, const std::string& permissionsOf,
                                               std::string* error) override {
    posix::WalkedPath walked = posix::walkOutputPath(path);
    const OutputPlace& place = walked.place;
    if (place.kind == OutputKind::Special) {
      int fd = openDevice(path);
      if (fd >= 0 && sameFile(fd, place.identity)) return std::make_unique<PosixAtomicFile>(fd, place.identity);
      if (fd >= 0) {
        ::close(fd);
        errno = ESTALE;
      }
      *error = systemReason(errno);
      return nullptr;
    }
    if (place.kind != OutputKind::File && place.kind != OutputKind::New) {
      int refusal = refusalOf(place);
      *error = refusal != 0 ? systemReason(refusal) : place.reason;
      return nullptr;
    }
    // What the new file takes its attributes from: the file it replaces, or
    // the one named to lend them; the mode bits from the start.
    std::optional<struct stat> old;
    struct stat st;
    if (place.kind == OutputKind::File) {
      // Write permission is honoured, as cp and a shell's > honour it. (A
      // file that another run's commit removed just now is none to honour.)
      if (faccessat(walked.folder, place.name.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
        *error = systemReason(errno);
        return nullptr;
      }
      if (fstatat(walked.folder, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) old = st;
      // A file mounted there (a bind mount) cannot be renamed over: found
      // now, not after the run.
      if (isMountPoint(walked.folder, place.name)) {
        *error = systemReason(EBUSY);
        return nullptr;
      }
    }
    if (!permissionsOf.empty() && permissionsOf != path && stat(permissionsOf.c_str(), &st) == 0 &&
        S_ISREG(st.st_mode)) {
      old = st;
    }
    const mode_t mode = old ? (old->st_mode & 0777) : 0666;
    static std::atomic<uint32_t> serial{0};
    const std::string stem = place.name + ".tmp-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string temporary = stem + std::to_string(serial.fetch_add(1));
      int fd = ::openat(walked.folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
      if (fd >= 0) {
        if (old && !takeOverAttributes(fd, *old, false, error)) {
          ::close(fd);
          ::unlinkat(walked.folder, temporary.c_str(), 0);
          return nullptr;
        }
        return std::make_unique<PosixAtomicFile>(fd, walked.releaseFolder(), place.name, temporary,
                                                 place.kind == OutputKind::File ? place.identity : FileIdentity{}, old);
      }
      if (errno != EEXIST) break;  // a leftover of an earlier process with our number: take the next
    }
    *error = systemReason(errno);
    return nullptr;
  }

  OutputPlace locateOutput(const std::string& path) override {
    if (path == "-") return posix::standardOutputPlace();
    return posix::walkOutputPath(path).place;
  }

  std::vector<std::string> removeStaleTemporaries(const std::string& path) override {
    std::vector<std::string> removed;
    if (path == "-") return removed;
    posix::WalkedPath walked = posix::walkOutputPath(path);
    if (walked.folder < 0) return removed;
    int listing = ::openat(walked.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return removed;
    DIR* handle = fdopendir(listing);
    if (!handle) {
      ::close(listing);
      return removed;
    }
    const std::string folder = directoryOf(path);
    while (dirent* entry = readdir(handle)) {
      long pid = 0;
      if (!isTemporaryOf(entry->d_name, walked.place.name, &pid) || pid == ::getpid()) continue;
      // Only a writer that is gone, and only a file of this user's.
      if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
      struct stat st;
      if (fstatat(walked.folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
          st.st_uid != geteuid()) {
        continue;
      }
      if (::unlinkat(walked.folder, entry->d_name, 0) == 0) {
        removed.push_back(path.find('/') == std::string::npos ? std::string(entry->d_name)
                                                              : joinPath(folder, entry->d_name));
      }
    }
    closedir(handle);
    return removed;
  }

  std::unique_ptr<ReplaceLock> lockReplacing(const std::string& path, std::string* error) override {
    int fd = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      *error = systemReason(errno);
      return nullptr;
    }
    // Polls, as the table's lock does, so that an interrupt ends the wait.
    constexpr int PollMs = 5;
    for (;;) {
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) return std::make_unique<PosixReplaceLock>(fd);
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK || posix::receivedInterrupt() != 0) {
        *error = errno == EWOULDBLOCK ? std::string() : systemReason(errno);
        ::close(fd);
        return nullptr;
      }
      sleepUnlessInterrupted(PollMs);
    }
  }

  std::string absolutePath(const std::string& path) override {
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) {
      // Not there (a data directory that is missing): where it was looked for.
      char directory[4096];
      if (path.empty() || path[0] == '/' || !getcwd(directory, sizeof directory)) return path;
      return joinPath(directory, path);
    }
    std::string result = resolved;
    free(resolved);
    return result;
  }

  std::string normalPath(const std::string& path) override {
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
      char* cwd = getcwd(nullptr, 0);
      if (cwd) {
        absolute = std::string(cwd) + "/" + path;
        free(cwd);
      }
    }
    std::string normal = lexicallyNormal(absolute, absolute.empty() || absolute[0] != '/' ? 0 : 1, '/');
    // The directory's links followed, where it exists; the last part as it is
    // (a file not there yet, or a link that a new file would replace).
    size_t slash = normal.rfind('/');
    if (slash == std::string::npos || normal.size() == 1) return normal;
    std::string parent = slash == 0 ? "/" : normal.substr(0, slash);
    char* resolved = realpath(parent.c_str(), nullptr);
    if (!resolved) return normal;
    std::string result = resolved;
    free(resolved);
    if (result.back() != '/') result += '/';
    return result + normal.substr(slash + 1);
  }

  std::string joinPath(const std::string& dir, std::string_view name) override {
    std::string path = dir;
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
  }
};

}  // namespace

std::unique_ptr<FileSystem> makeSystemFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace biomasse
