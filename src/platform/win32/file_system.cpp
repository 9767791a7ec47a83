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

  int64_t read(char* buffer, size_t capacity, std::string* error) override {
    DWORD done = 0;
    DWORD piece = static_cast<DWORD>(std::min(capacity, MaxTransfer));
    if (ReadFile(handle_.get(), buffer, piece, &done, nullptr)) return done;
    DWORD code = GetLastError();
    if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE) return 0;
    *error = systemReason(code);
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
    Handle handle(CreateFileW(dir.c_str(), GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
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
  WindowsAtomicFile(Handle handle, std::wstring temporary, std::wstring path)
      : handle_(std::move(handle)), temporary_(std::move(temporary)), path_(std::move(path)) {}
  ~WindowsAtomicFile() override {
    if (committed_) return;
    handle_.reset();
    DeleteFileW(temporary_.c_str());
  }

  bool write(std::string_view text, std::string* error) override {
    size_t written = 0;
    return writeAll(handle_.get(), text, &written, error);
  }

  bool commit(std::string* error) override {
    if (!FlushFileBuffers(handle_.get()) || !handle_.reset()) {
      *error = systemReason(GetLastError());
      return false;
    }
    if (!MoveFileExW(temporary_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      *error = systemReason(GetLastError());
      return false;
    }
    committed_ = true;
    return true;
  }

 private:
  Handle handle_;
  std::wstring temporary_;
  std::wstring path_;
  bool committed_ = false;
};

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
    Handle reader(CreateFileW(wide.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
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

  std::unique_ptr<ReadableFile> openForReading(const std::string& path, std::string* error) override {
    // Others may go on reading, writing, renaming and deleting the file
    // while the run reads it, as on POSIX.
    Handle handle(CreateFileW(apiPath(path).c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!handle.valid()) {
      *error = systemReason(GetLastError());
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
    Handle handle(CreateFileW(apiPath(path).c_str(), FILE_APPEND_DATA | FILE_READ_DATA | FILE_READ_ATTRIBUTES |
                                                          SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr));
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
  std::unique_ptr<AtomicFile> createAtomically(const std::string& path, std::string* error) override {
    static std::atomic<uint32_t> serial{0};
    const std::string stem = path + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-";
    DWORD code = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && code == ERROR_FILE_EXISTS; ++attempt) {
      std::wstring temporary = apiPath(stem + std::to_string(serial.fetch_add(1)));
      Handle handle(CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
      if (handle.valid()) {
        return std::make_unique<WindowsAtomicFile>(std::move(handle), std::move(temporary), apiPath(path));
      }
      code = GetLastError();  // ERROR_FILE_EXISTS: a leftover of an earlier process with our number
    }
    *error = systemReason(code);
    return nullptr;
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
