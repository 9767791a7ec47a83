// The operating system as the batch run sees it: one small interface, with
// the POSIX implementation in platform/posix, the Windows one in
// platform/win32, and a fake in the tests. Nothing above this seam includes a
// system header.
//
// Paths and entry names are UTF-8 (on Windows converted to and from UTF-16 at
// the seam). Every operation that can fail returns false (or nullptr) and sets
// *error to the system's reason, in the user's language where the system has
// it; no operation throws. Objects returned by unique_ptr are owned by the
// caller and release their file when destroyed.
//
// Thread-safety: a FileSystem may be used from several threads at once (the
// workers open and read their own files); each ReadableFile, AppendTarget
// and AtomicFile is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace biomasse {

// What identifies a file whatever name it is reached by: device and inode on
// POSIX, volume serial number and file index on Windows.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t file = 0;
  bool known = false;
  bool operator==(const FileIdentity& other) const = default;
};

enum class EntryKind { RegularFile, Directory, DanglingLink, Other, Unreadable, Missing };

struct EntryInfo {
  EntryKind kind = EntryKind::Missing;
  FileIdentity identity;  // links followed
  std::string reason;     // the system's reason when kind is not RegularFile
};

// What a write to a path would reach, found as the system finds it when it
// opens the file: every link on the way followed (and ".." after a link taken
// from where the link led), except a link lying in a folder that everyone may
// write to and that has the sticky bit (/tmp): such a link is followed only
// when it belongs to this user or to the folder's owner, as Linux's
// protected_symlinks rule has it, and never to create a file.
enum class OutputKind {
  File,         // a regular file is there
  New,          // nothing is there yet: it would be created in folder as name
  Directory,    // a directory is there
  Special,      // a device, FIFO, pipe, terminal or socket (standard output often is one)
  Loop,         // the links lead round in a circle, or through too many links
  SharedLink,   // a link in a shared sticky folder that is not followed; link names it
  Unreachable,  // the way cannot be followed (a folder missing or not searchable); reason says why
};

struct OutputPlace {
  OutputKind kind = OutputKind::Unreachable;
  FileIdentity identity;  // File, Directory, Special: what is there
  FileIdentity folder;    // File, New: the folder holding the entry
  std::string name;       // File, New: the entry's name there (on Windows in one case)
  std::string link;       // SharedLink: the link, as reached
  bool dangling = false;  // SharedLink: it leads nowhere (a file would be created through it)
  std::string reason;     // Unreachable: the system's reason
};

// Whether the path that a file was opened by still names that file.
enum class PathCheck {
  Same,      // still the same file (always so for standard output and files that are no regular files)
  Removed,   // nothing at the path any more
  Replaced,  // another file at the path now
  Failed,    // the check itself failed; *error set
};

// Why an operation on one file failed: the file (gone, unreadable, a bad
// disk block), or the process or system running out of something it needs
// for any file (descriptors, memory). The second is no fault of the file: a
// run that meets it must not go on as if the file were bad.
enum class FailureKind { File, Exhausted };

// A tree-list file opened for reading.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // Reads up to capacity bytes: the count read, 0 at the end, -1 on an error
  // (*kind says which kind).
  virtual int64_t read(char* buffer, size_t capacity, std::string* error, FailureKind* kind) = 0;
};

enum class LockStatus {
  Locked,       // held (or nothing to lock: no regular file)
  Busy,         // another process holds it (lock without waiting only)
  Interrupted,  // an interrupt arrived while waiting
  Failed,       // the file system refused the lock; *error set
};

// A file that is only ever appended to, in whole pieces: the result table.
// "-" is standard output.
class AppendTarget {
 public:
  virtual ~AppendTarget() = default;
  // Writes the piece whole or, when a write fails part-way, cuts the file
  // back to its size before the piece (where the file allows it).
  virtual bool append(std::string_view piece, std::string* error) = 0;
  // An exclusive lock between writers for as long as the file is open;
  // readers are never held up. With wait, blocks until free or interrupted.
  virtual LockStatus lock(bool wait, std::string* error) = 0;
  // Whether the path opened still names the open file, so that rows written
  // to a file that was removed or replaced meanwhile do not pass for saved.
  virtual PathCheck checkPath(std::string* error) const = 0;
  // The file's last byte now (ask while holding the lock, 0 to 255), or -1
  // when it is empty, no regular file, or cannot be read back.
  virtual int lastByte() = 0;
  // True when opening created the file.
  virtual bool created() const = 0;
  // Makes every piece appended so far durable (and, when the file was
  // created, its directory entry).
  virtual bool sync(std::string* error) = 0;
  virtual bool close(std::string* error) = 0;
  virtual bool isRegularFile() const = 0;
  virtual FileIdentity identity() const = 0;
};

// A file written anew: the text goes to a temporary file beside the path,
// commit() makes it durable and renames it over the path; destroyed without
// commit, the temporary file is removed and the path left as it was. The
// file it replaces passes its permission bits (and its owner and group, where
// the process may set them) on to the new one.
//
// A path that names something other than a regular file or a directory (a
// device such as /dev/null, a FIFO, a socket; NUL, CON or a named pipe on
// Windows) is never replaced: it is opened at once and written directly, and
// commit() only flushes what can be flushed. isDirect() tells which.
class AtomicFile {
 public:
  virtual ~AtomicFile() = default;
  virtual bool write(std::string_view text, std::string* error) = 0;
  // Makes the text durable, so that commit() has only the rename left (which
  // does it first when not done yet). No write after it.
  virtual bool prepare(std::string* error) = 0;
  virtual bool commit(std::string* error) = 0;
  virtual bool isDirect() const = 0;
  // Removes the file at the path that commit() would replace (nothing for a
  // direct one, nothing when there is none), so that a pair of files is never
  // seen half new, half old: the old partner goes first, the new ones follow.
  virtual bool removeReplaced(std::string* error) = 0;
  // What commit() replaces as it stood when the temporary file was created
  // (unknown when nothing was there), or the device written directly.
  virtual FileIdentity target() const = 0;
};

// An exclusive lock among processes, for the moment it takes to put several
// files in place together; released when destroyed.
class ReplaceLock {
 public:
  virtual ~ReplaceLock() = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The names of all entries but "." and "..", in no particular order.
  virtual bool listDirectory(const std::string& dir, std::vector<std::string>* names, std::string* error) = 0;
  // Follows links; tells whether the entry is a regular file this process can read.
  virtual EntryInfo inspect(const std::string& path) = 0;
  // nullptr with *error set to the system's reason when the file cannot be
  // opened (*kind says which kind), nullptr with *error empty
  // when the path names something other than a regular file (a directory, a
  // FIFO that took the file's place).
  virtual std::unique_ptr<ReadableFile> openForReading(const std::string& path, std::string* error,
                                                       FailureKind* kind) = 0;
  // Opens (creating if need be) for appending; nothing is created on failure.
  // The file is reached as locateOutput finds it (a link in a shared folder
  // refused as there), and a link put in its place meanwhile is not followed.
  virtual std::unique_ptr<AppendTarget> openForAppending(const std::string& path, std::string* error) = 0;
  // Creates the temporary file now (or opens the device), so that a path
  // that cannot be written is found out before the run writes anything. It
  // is created with no more permission than the file at permissionsOf has
  // (a table's for its description) or else the file it replaces (none
  // there: what the umask gives),
  // takes that file's owner and group where it may, and lies where the
  // links of the path lead (locateOutput), links in shared folders refused
  // as there. A file there that this user may not write is not replaced.
  virtual std::unique_ptr<AtomicFile> createAtomically(const std::string& path, const std::string& permissionsOf,
                                                       std::string* error) = 0;
  std::unique_ptr<AtomicFile> createAtomically(const std::string& path, std::string* error) {
    return createAtomically(path, path, error);
  }
  // What writing to path would reach; "-" is standard output.
  virtual OutputPlace locateOutput(const std::string& path) = 0;
  // Removes the temporary files that writers of this program left beside
  // path (PATH.tmp-PID-N) when the process PID no longer runs; the paths
  // removed.
  virtual std::vector<std::string> removeStaleTemporaries(const std::string& path) = 0;
  // Waits for the lock that every run holds while it puts files in place
  // beside path (those of the same directory); nullptr with *error set when
  // the lock cannot be had.
  virtual std::unique_ptr<ReplaceLock> lockReplacing(const std::string& path, std::string* error) = 0;
  // The absolute form of a path, for messages: a relative path that does not
  // exist is taken from the working directory; the path itself when unknown.
  virtual std::string absolutePath(const std::string& path) = 0;
  // The form of a path that two paths naming the same place (whether a file
  // is there or not) share, for comparing them: absolute, "." and ".." and
  // repeated separators resolved, the directory's links followed where it
  // exists, and on Windows one separator and one case.
  virtual std::string normalPath(const std::string& path) = 0;
  // Joins a directory and an entry name with the platform's separator.
  virtual std::string joinPath(const std::string& dir, std::string_view name) = 0;
};

// The run's clock: a free-running 32-bit millisecond counter from a monotonic
// source; differences taken as 32-bit unsigned subtraction.
// A moment in local time, with that time's offset from UTC (east positive).
struct LocalDateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int utcOffsetMinutes = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t nowMs() = 0;
  // The local date and time now, as "31.12.2024 23:59:59".
  virtual std::string localDateTime() = 0;
  // The same moment in parts, with the local time's offset from UTC (for
  // the daylight-saving time in force then).
  virtual LocalDateTime localNow() = 0;
};

// Interruption by the user or the system (Ctrl+C, SIGTERM, SIGHUP, closing
// the console): while an interrupt scope is active, these only set a flag
// that the run polls between two pieces written.
class Interrupts {
 public:
  virtual ~Interrupts() = default;
  // The first interrupt received since the scope began (a signal number, or
  // a platform code), or 0. Any thread may ask.
  virtual int received() = 0;
  // "SIGINT", "SIGTERM", "SIGHUP", "Strg+C", ... ("Signal N" for others)
  virtual std::string name(int interrupt) = 0;
  // The exit status of a run ended by that interrupt.
  virtual int exitStatus(int interrupt) = 0;
};

}  // namespace biomasse
