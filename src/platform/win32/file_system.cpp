// The file system through Windows' wide (UTF-16) API. Every file is read and
// written as raw bytes through its handle (no C runtime, so no text mode that
// would turn LF into CR LF).
#include "platform/file_system.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "platform/system.h"
#include "platform/win32/file_system_detail.h"
#include "platform/win32/interrupt_state.h"
#include "platform/win32/wide_text.h"

namespace biomasse {

namespace win32 {
namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The largest piece one ReadFile or WriteFile is given.
constexpr size_t MaxTransfer = size_t{1} << 30;

// The run's lock between writers of one table. Windows' byte-range locks are
// mandatory: while one is held, no other handle may read or write the bytes
// it covers. A lock on the table's data would therefore stop a spreadsheet or
// an editor from opening the table during a run. The lock covers one byte
// far beyond the end of any file that NTFS, FAT or a network share can hold
// (the largest NTFS file is just under 2^44 bytes), so it only ever meets the
// same lock of another run, never a reader or the run's own appends.
constexpr uint64_t LockOffset = uint64_t{1} << 62;

// Errors that say the process or the system ran out of something, not that
// the file is bad.
FailureKind failureKindOf(DWORD code) {
  switch (code) {
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_NONPAGED_SYSTEM_RESOURCES:
    case ERROR_PAGED_SYSTEM_RESOURCES:
    case ERROR_NOT_ENOUGH_QUOTA:
    case ERROR_WORKING_SET_QUOTA:
    case ERROR_COMMITMENT_LIMIT:
      return FailureKind::Exhausted;
    default:
      return FailureKind::File;
  }
}

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  FileIdentity identity;
  identity.device = info.dwVolumeSerialNumber;
  identity.file = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  identity.known = true;
  return identity;
}

bool isDirectory(const BY_HANDLE_FILE_INFORMATION& info) {
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opens a path only to look at it (no data access, any share mode), links
// followed; directories too.
Handle openForAttributes(const std::wstring& path) {
  return Handle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

bool writeAll(HANDLE handle, std::string_view bytes, size_t* written, std::string* error) {
  *written = 0;
  while (*written < bytes.size()) {
    DWORD piece = static_cast<DWORD>(std::min(bytes.size() - *written, MaxTransfer));
    DWORD done = 0;
    if (!WriteFile(handle, bytes.data() + *written, piece, &done, nullptr)) {
      *error = systemReason(GetLastError());
      return false;
    }
    if (done == 0) {
      *error = systemReason(ERROR_DISK_FULL);
      return false;
    }
    *written += done;
  }
  return true;
}

class WindowsReadableFile : public ReadableFile {
 public:
  explicit WindowsReadableFile(Handle handle) : handle_(std::move(handle)) {}

  int64_t read(char* buffer, size_t capacity, std::string* error, FailureKind* kind) override {
    DWORD done = 0;
    DWORD piece = static_cast<DWORD>(std::min(capacity, MaxTransfer));
    if (ReadFile(handle_.get(), buffer, piece, &done, nullptr)) return done;
    DWORD code = GetLastError();
    if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE) return 0;
    *error = systemReason(code);
    *kind = failureKindOf(code);
    return -1;
  }

 private:
  Handle handle_;
};

class WindowsAppendTarget : public AppendTarget {
 public:
  // The table itself (owned), or standard output (not owned, never closed).
  WindowsAppendTarget(Handle file, std::string path, bool created)
      : file_(std::move(file)), handle_(file_.get()), path_(std::move(path)), created_(created) {
    BY_HANDLE_FILE_INFORMATION info;
    regular_ = GetFileType(handle_) == FILE_TYPE_DISK && GetFileInformationByHandle(handle_, &info) &&
               !isDirectory(info);
    if (regular_) identity_ = identityOf(info);
  }
  explicit WindowsAppendTarget(HANDLE standardOutput) : handle_(standardOutput), standardOutput_(true) {
    regular_ = false;
  }

  bool append(std::string_view piece, std::string* error) override {
    LARGE_INTEGER before = {};
    bool sized = regular_ && GetFileSizeEx(handle_, &before);
    size_t written = 0;
    if (writeAll(handle_, piece, &written, error)) return true;
    if (written > 0 && sized) cutBack(before.QuadPart);
    return false;
  }

  LockStatus lock(bool wait, std::string* error) override {
    if (!regular_ || standardOutput_) return LockStatus::Locked;
    // The wait polls, so that an interrupt ends it at once.
    constexpr int PollMs = 20;
    for (;;) {
      OVERLAPPED where = {};
      where.Offset = static_cast<DWORD>(LockOffset);
      where.OffsetHigh = static_cast<DWORD>(LockOffset >> 32);
      if (LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
        return LockStatus::Locked;
      }
      DWORD code = GetLastError();
      if (code != ERROR_LOCK_VIOLATION && code != ERROR_IO_PENDING) {
        *error = systemReason(code);
        return LockStatus::Failed;
      }
      if (!wait) return LockStatus::Busy;
      if (interruptCode() != 0) return LockStatus::Interrupted;
      sleepUnlessInterrupted(PollMs);
    }
  }

  PathCheck checkPath(std::string* error) const override {
    if (!regular_ || standardOutput_ || !file_.valid()) return PathCheck::Same;
    Handle now = openForAttributes(apiPath(path_));
    if (!now.valid()) {
      DWORD code = GetLastError();
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return PathCheck::Removed;
      *error = systemReason(code);
      return PathCheck::Failed;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(now.get(), &info)) {
      *error = systemReason(GetLastError());
      return PathCheck::Failed;
    }
    return identityOf(info) == identity_ ? PathCheck::Same : PathCheck::Replaced;
  }

  int lastByte() override {
    if (!regular_) return -1;
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(handle_, &size) || size.QuadPart <= 0) return -1;
    OVERLAPPED where = {};
    uint64_t offset = static_cast<uint64_t>(size.QuadPart - 1);
    where.Offset = static_cast<DWORD>(offset);
    where.OffsetHigh = static_cast<DWORD>(offset >> 32);
    unsigned char byte = 0;
    DWORD done = 0;
    if (!ReadFile(handle_, &byte, 1, &done, &where) || done != 1) return -1;
    return byte;
  }

  bool created() const override { return created_; }

  bool sync(std::string* error) override {
    if (!regular_) return true;
    if (!FlushFileBuffers(handle_)) {
      *error = systemReason(GetLastError());
      return false;
    }
    if (created_) syncDirectory();
    return true;
  }

  bool close(std::string* error) override {
    if (standardOutput_ || !file_.valid()) return true;
    if (!file_.reset()) {
      *error = systemReason(GetLastError());
      return false;
    }
    handle_ = INVALID_HANDLE_VALUE;
    return true;
  }

  bool isRegularFile() const override { return regular_; }
  FileIdentity identity() const override { return identity_; }

 private:
  // Cuts the file back to its size before a piece that was written only in
  // part. Best effort: the caller reports the failed write either way.
  void cutBack(int64_t size) { cutBackTo(handle_, size); }

  // NTFS records the new directory entry in its journal, which flushing the
  // file commits; where the file system takes a flush of the directory as
  // well, it gets one. File systems that cannot flush a directory (FAT,
  // network shares) refuse it, and that is no failure of the run.
  void syncDirectory() {
    std::wstring wide = apiPath(path_);
    size_t slash = wide.find_last_of(L"\\/");
    std::wstring dir = slash == std::wstring::npos ? L"." : wide.substr(0, slash + 1);
    Handle handle(
        CreateFileW(dir.c_str(), GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (handle.valid()) FlushFileBuffers(handle.get());
  }

  Handle file_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::string path_;
  bool created_ = false;
  bool standardOutput_ = false;
  bool regular_ = false;
  FileIdentity identity_;
};

class WindowsAtomicFile : public AtomicFile {
 public:
  // temporary empty: handle is the device or pipe at path itself.
  FileIdentity target() const override { return target_; }
  void setTarget(FileIdentity target) { target_ = target; }

  WindowsAtomicFile(Handle handle, std::wstring temporary, std::wstring path)
      : handle_(std::move(handle)), temporary_(std::move(temporary)), path_(std::move(path)) {}
  ~WindowsAtomicFile() override {
    if (committed_ || isDirect()) return;
    handle_.reset();
    DeleteFileW(temporary_.c_str());
  }

  bool write(std::string_view text, std::string* error) override {
    size_t written = 0;
    return writeAll(handle_.get(), text, &written, error);
  }

  bool prepare(std::string* error) override {
    if (prepared_) return true;
    // A console or NUL takes no flush; a pipe's would wait for its reader.
    if ((!isDirect() && !FlushFileBuffers(handle_.get())) || !handle_.reset()) {
      *error = systemReason(GetLastError());
      return false;
    }
    prepared_ = true;
    return true;
  }

  bool commit(std::string* error) override {
    if (!prepare(error)) return false;
    if (isDirect()) {
      committed_ = true;
      return true;
    }
    // The replaced file's attributes (hidden, system, not indexed) go to the
    // new one first, whatever the replacement below keeps; ReplaceFileW then
    // hands on its security descriptor (its permissions) and creation time,
    // as POSIX does with the permission bits. With no file to replace (or a
    // file system that cannot), the rename alone.
    constexpr DWORD Kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    DWORD old = GetFileAttributesW(path_.c_str());
    if (old != INVALID_FILE_ATTRIBUTES && (old & Kept) != 0) {
      SetFileAttributesW(temporary_.c_str(), (old & Kept) | FILE_ATTRIBUTE_ARCHIVE);
    }
    if (!ReplaceFileW(path_.c_str(), temporary_.c_str(), nullptr,
                      REPLACEFILE_WRITE_THROUGH | REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                      nullptr, nullptr) &&
        !MoveFileExW(temporary_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      *error = systemReason(GetLastError());
      return false;
    }
    committed_ = true;
    return true;
  }

  bool isDirect() const override { return temporary_.empty(); }

  bool removeReplaced(std::string* error) override {
    if (isDirect()) return true;
    DWORD attributes = GetFileAttributesW(path_.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
    if (!DeleteFileW(path_.c_str())) {
      DWORD code = GetLastError();
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return true;
      *error = systemReason(code);
      return false;
    }
    return true;
  }

 private:
  Handle handle_;
  std::wstring temporary_;
  std::wstring path_;
  FileIdentity target_;
  bool prepared_ = false;  // flushed and closed
  bool committed_ = false;
};

// A named mutex per directory: held by one process at a time; when its
// holder ends without releasing it, the next waiter gets it (abandoned).
class WindowsReplaceLock : public ReplaceLock {
 public:
  explicit WindowsReplaceLock(Handle mutex) : mutex_(std::move(mutex)) {}
  ~WindowsReplaceLock() override { ReleaseMutex(mutex_.get()); }

 private:
  Handle mutex_;
};

// The mutex's name for the directory a path lies in: its full path, upper
// case (as NTFS compares names), hashed (FNV-1a, 64 bits), in the session's
// namespace and the global one alike through "Global\".
std::wstring replaceLockName(const std::string& path) {
  std::wstring wide = toWide(path);
  DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::wstring full(size + 1, L'\0');
  DWORD written = size == 0 ? 0 : GetFullPathNameW(wide.c_str(), size + 1, full.data(), nullptr);
  full.resize(written > 0 && written <= size ? written : 0);
  if (full.empty()) full = wide;
  size_t slash = full.find_last_of(L"\\/");
  if (slash != std::wstring::npos) full.resize(slash);
  CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
  uint64_t hash = 0xcbf29ce484222325u;
  for (wchar_t c : full) {
    hash ^= static_cast<uint16_t>(c);
    hash *= 0x100000001b3u;
  }
  wchar_t digits[17];
  for (int i = 15; i >= 0; --i, hash >>= 4) digits[i] = L"0123456789abcdef"[hash & 15];
  digits[16] = L'\0';
  return std::wstring(L"Global\\biomasse-ersetzen-") + digits;
}

class WindowsFileSystem : public FileSystem {
 public:
  bool listDirectory(const std::string& dir, std::vector<std::string>* names, std::string* error) override {
    names->clear();
    std::wstring pattern = apiPath(joinPath(dir.empty() ? "." : dir, "*"));
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
      DWORD code = GetLastError();
      // An empty root directory (D:\) has not even "." and "..".
      if (code == ERROR_FILE_NOT_FOUND && isExistingDirectory(dir)) return true;
      *error = systemReason(code);
      return false;
    }
    bool ok = true;
    do {
      std::wstring_view name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      names->push_back(toUtf8(name));
    } while (FindNextFileW(search, &entry));
    DWORD code = GetLastError();
    if (code != ERROR_NO_MORE_FILES) {
      *error = systemReason(code);
      ok = false;
    }
    FindClose(search);
    return ok;
  }

  EntryInfo inspect(const std::string& path) override {
    EntryInfo info;
    std::wstring wide = apiPath(path);
    Handle reader(
        CreateFileW(wide.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!reader.valid()) {
      DWORD code = GetLastError();
      info.reason = systemReason(code);
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
        // A symbolic link or junction whose target is gone still has attributes.
        DWORD attributes = GetFileAttributesW(wide.c_str());
        info.kind = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
                        ? EntryKind::DanglingLink
                        : EntryKind::Missing;
        return info;
      }
      // Not readable (no permission, or another program holds it
      // exclusively): a directory stays a directory.
      Handle looker = openForAttributes(wide);
      BY_HANDLE_FILE_INFORMATION attributes;
      if (looker.valid() && GetFileInformationByHandle(looker.get(), &attributes)) {
        info.identity = identityOf(attributes);
        if (isDirectory(attributes)) {
          info.kind = EntryKind::Directory;
          return info;
        }
      }
      info.kind = EntryKind::Unreadable;
      return info;
    }
    BY_HANDLE_FILE_INFORMATION attributes;
    if (GetFileType(reader.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(reader.get(), &attributes)) {
      info.kind = EntryKind::Other;
      return info;
    }
    info.identity = identityOf(attributes);
    info.kind = isDirectory(attributes) ? EntryKind::Directory : EntryKind::RegularFile;
    return info;
  }

  std::unique_ptr<ReadableFile> openForReading(const std::string& path, std::string* error,
                                               FailureKind* kind) override {
    // Others may go on reading, writing, renaming and deleting the file
    // while the run reads it, as on POSIX.
    Handle handle(CreateFileW(apiPath(path).c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!handle.valid()) {
      DWORD code = GetLastError();
      *error = systemReason(code);
      *kind = failureKindOf(code);
      return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(handle.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle.get(), &info) ||
        isDirectory(info)) {
      error->clear();  // something other than a regular file
      return nullptr;
    }
    return std::make_unique<WindowsReadableFile>(std::move(handle));
  }

  std::unique_ptr<AppendTarget> openForAppending(const std::string& path, std::string* error) override {
    if (path == "-") {
      HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
      if (output == INVALID_HANDLE_VALUE || output == nullptr) {
        *error = systemReason(output == nullptr ? ERROR_INVALID_HANDLE : GetLastError());
        return nullptr;
      }
      return std::make_unique<WindowsAppendTarget>(output);
    }
    // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end
    // of the file, whoever else appends. Readers and other runs may open the
    // table meanwhile, but nobody may delete or rename it while it is open
    // (no FILE_SHARE_DELETE), so rows cannot end up in a file without a name.
    Handle handle(
        CreateFileW(apiPath(path).c_str(), FILE_APPEND_DATA | FILE_READ_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) {
      *error = systemReason(GetLastError());
      return nullptr;
    }
    bool created = GetLastError() != ERROR_ALREADY_EXISTS;
    return std::make_unique<WindowsAppendTarget>(std::move(handle), path, created);
  }

  // The temporary file is this writer's own (PATH.tmp-PID-N, created with
  // CREATE_NEW), so that two runs writing the same path at once never write
  // into one file: the later replacement wins, with a whole file.
  std::unique_ptr<AtomicFile> createAtomically(const std::string& path, const std::string&,
                                               std::string* error) override {
    // A device (NUL, CON, a COM port) or a named pipe is written directly.
    // GetFileType tells it only through a handle; for a regular file this
    // handle is closed again at once and the file left as it is.
    FileIdentity replaced;
    {
      Handle existing(CreateFileW(apiPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
      if (existing.valid() && GetFileType(existing.get()) != FILE_TYPE_DISK) {
        return std::make_unique<WindowsAtomicFile>(std::move(existing), std::wstring(), apiPath(path));
      }
      BY_HANDLE_FILE_INFORMATION info;
      if (existing.valid() && GetFileInformationByHandle(existing.get(), &info)) {
        if (isDirectory(info)) {
          *error = systemReason(ERROR_ACCESS_DENIED);
          return nullptr;
        }
        // A read-only file is not replaced, as copy and > do not replace it
        // (whoever runs it: an administrator's writes honour it as well).
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
          *error = systemReason(ERROR_ACCESS_DENIED);
          return nullptr;
        }
        replaced = identityOf(info);
      } else if (!existing.valid() && GetLastError() == ERROR_ACCESS_DENIED) {
        // A file this user may not write (read-only, or denied) is not replaced.
        *error = systemReason(ERROR_ACCESS_DENIED);
        return nullptr;
      }
    }
    static std::atomic<uint32_t> serial{0};
    const std::string stem = path + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-";
    DWORD code = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && code == ERROR_FILE_EXISTS; ++attempt) {
      std::wstring temporary = apiPath(stem + std::to_string(serial.fetch_add(1)));
      Handle handle(CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
      if (handle.valid()) {
        auto file = std::make_unique<WindowsAtomicFile>(std::move(handle), std::move(temporary), apiPath(path));
        file->setTarget(replaced);
        return file;
      }
      code = GetLastError();  // ERROR_FILE_EXISTS: a leftover of an earlier process with our number
    }
    *error = systemReason(code);
    return nullptr;
  }

  // Links and junctions are followed by the system as it opens the path;
  // a name not there yet is the identity of its folder and the name in one
  // case.
  OutputPlace locateOutput(const std::string& path) override {
    OutputPlace place;
    Handle handle;
    if (path == "-") {
      HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
      if (output == INVALID_HANDLE_VALUE || output == nullptr) {
        place.kind = OutputKind::Special;
        return place;
      }
      return placeOfHandle(output);
    }
    std::wstring wide = apiPath(path);
    Handle existing = openForAttributes(wide);
    if (existing.valid()) return placeOfHandle(existing.get());
    DWORD code = GetLastError();
    if (code == ERROR_CANT_RESOLVE_FILENAME) {
      place.kind = OutputKind::Loop;
      return place;
    }
    if (code != ERROR_FILE_NOT_FOUND) {
      place.reason = systemReason(code);
      return place;
    }
    std::wstring full = toWide(absolutePath(path));
    size_t separator = full.find_last_of(L"\\/");
    if (separator == std::wstring::npos) {
      place.reason = systemReason(code);
      return place;
    }
    std::wstring folder = full.substr(0, separator + 1);
    Handle parent = openForAttributes(folder);
    BY_HANDLE_FILE_INFORMATION info;
    if (!parent.valid() || !GetFileInformationByHandle(parent.get(), &info)) {
      place.reason = systemReason(GetLastError());
      return place;
    }
    place.kind = OutputKind::New;
    place.folder = identityOf(info);
    place.name = normalPath(toUtf8(full.substr(separator + 1)));
    size_t last = place.name.find_last_of("\\/");
    if (last != std::string::npos) place.name = place.name.substr(last + 1);
    return place;
  }

  std::vector<std::string> removeStaleTemporaries(const std::string& path) override {
    std::vector<std::string> removed;
    if (path == "-") return removed;
    const std::string pattern = path + ".tmp-*";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(apiPath(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return removed;
    size_t slash = path.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string entry = slash == std::string::npos ? path : path.substr(slash + 1);
    do {
      const std::string name = toUtf8(found.cFileName);
      const std::string marker = entry + ".tmp-";
      if (name.size() <= marker.size() || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
      std::string rest = name.substr(marker.size());
      size_t dash = rest.find('-');
      if (dash == 0 || dash == std::string::npos || dash > 9 || dash + 1 == rest.size() ||
          rest.find_first_not_of("0123456789-") != std::string::npos || rest.find('-', dash + 1) != std::string::npos)
        continue;
      DWORD pid = static_cast<DWORD>(std::stoul(rest.substr(0, dash)));
      if (pid == GetCurrentProcessId()) continue;
      HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
      if (process) {
        bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
        CloseHandle(process);
        if (running) continue;
      } else if (GetLastError() != ERROR_INVALID_PARAMETER) {
        continue;  // a process we may not look at is taken as running
      }
      if (DeleteFileW(apiPath(folder + name).c_str())) removed.push_back(folder + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return removed;
  }

  std::unique_ptr<ReplaceLock> lockReplacing(const std::string& path, std::string* error) override {
    Handle mutex(CreateMutexW(nullptr, FALSE, replaceLockName(path).c_str()));
    if (!mutex.valid()) {
      *error = systemReason(GetLastError());
      return nullptr;
    }
    // Polls, as the table's lock does, so that an interrupt ends the wait.
    constexpr DWORD PollMs = 5;
    for (;;) {
      DWORD result = WaitForSingleObject(mutex.get(), PollMs);
      if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED)
        return std::make_unique<WindowsReplaceLock>(std::move(mutex));
      if (result != WAIT_TIMEOUT) {
        *error = systemReason(GetLastError());
        return nullptr;
      }
      if (interruptCode() != 0) {
        error->clear();
        return nullptr;
      }
    }
  }

  std::string absolutePath(const std::string& path) override {
    std::wstring wide = toWide(path);
    DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    DWORD written = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (written == 0 || written >= size) return path;
    full.resize(written);
    return toUtf8(full);
  }

  // GetFullPathNameW makes the path absolute, turns "/" into "\\" and
  // resolves "." and ".." and repeated separators; NTFS and FAT compare names
  // without case, so one case (the invariant locale's upper case) is taken.
  std::string normalPath(const std::string& path) override {
    std::wstring full = toWide(absolutePath(path));
    while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
    if (full.empty()) return path;
    std::wstring upper(full.size(), L'\0');
    int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, full.c_str(), static_cast<int>(full.size()),
                          upper.data(), static_cast<int>(upper.size()), nullptr, nullptr, 0);
    if (n <= 0) return toUtf8(full);
    upper.resize(static_cast<size_t>(n));
    return toUtf8(upper);
  }

  std::string joinPath(const std::string& dir, std::string_view name) override {
    std::string path = dir;
    // "C:" names the current directory of drive C, so "C:" + "x" is right.
    if (!path.empty() && path.back() != '\\' && path.back() != '/' && path.back() != ':') path += '\\';
    path += name;
    return path;
  }

 private:
  static OutputPlace placeOfHandle(HANDLE handle) {
    OutputPlace place;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)) {
      place.kind = OutputKind::Special;
      return place;
    }
    place.identity = identityOf(info);
    place.kind = isDirectory(info) ? OutputKind::Directory : OutputKind::File;
    return place;
  }

  static bool isExistingDirectory(const std::string& dir) {
    DWORD attributes = GetFileAttributesW(apiPath(dir.empty() ? "." : dir).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }
};

}  // namespace

// The handle may only append, so a second one onto the same file (not onto
// the path, which may name another file by now) gets the right to set its end.
bool cutBackTo(HANDLE appendHandle, int64_t size) {
  Handle writer(ReOpenFile(appendHandle, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, 0));
  if (!writer.valid()) return false;
  FILE_END_OF_FILE_INFO end = {};
  end.EndOfFile.QuadPart = size;
  return SetFileInformationByHandle(writer.get(), FileEndOfFileInfo, &end, sizeof end) != 0;
}

uint64_t lockOffset() { return LockOffset; }

}  // namespace win32

std::unique_ptr<FileSystem> makeSystemFileSystem() { return std::make_unique<win32::WindowsFileSystem>(); }

}  // namespace biomasse
