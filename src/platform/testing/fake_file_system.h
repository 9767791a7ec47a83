// An in-memory file system, clock and interrupts for tests of what runs
// above the platform seam, with failures to inject.
//
// Paths are plain strings joined with "/"; a directory is a path added with
// addDirectory, a file one added with addFile (its parent directories are
// not needed). listDirectory lists a directory's direct entries in reverse
// name order, so that a caller that forgets to sort shows it. Files opened
// for appending see every later change of their bytes in files[path] and the
// other way round. An entry added with addEntry(path, EntryKind::Other)
// stands for a device or FIFO: createAtomically writes into it directly
// (its bytes collect what was written) and never replaces it. The injected
// failures below act on the next calls that match; each field says when it
// fires.
//
// Thread-safety: all calls may come from several threads at once (the run's
// workers open and read files in parallel); set the fields up before.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace biomasse::testing {

class FakeInterrupts : public Interrupts {
 public:
  static constexpr int Sigint = 2;
  static constexpr int Sigterm = 15;

  void raise(int interrupt) {
    int none = 0;
    received_.compare_exchange_strong(none, interrupt);
  }
  int received() override { return received_.load(); }
  std::string name(int interrupt) override;
  int exitStatus(int interrupt) override { return 128 + interrupt; }

 private:
  std::atomic<int> received_{0};
};

class FakeClock : public Clock {
 public:
  uint32_t nowMs() override { return now += stepMs; }
  std::string localDateTime() override { return "01.02.2024 03:04:05"; }
  LocalDateTime localNow() override { return LocalDateTime{2024, 2, 1, 3, 4, 5, 60}; }

  uint32_t now = 1000;
  uint32_t stepMs = 0;  // added at every reading
};

struct FakeEntry {
  EntryKind kind = EntryKind::RegularFile;
  std::string bytes;
  uint64_t id = 0;     // the identity's file number; set by addFile
  std::string reason;  // for EntryKind::Unreadable
};

class FakeFileSystem : public FileSystem {
 public:
  FakeFileSystem() = default;

  void addDirectory(const std::string& path);
  void addFile(const std::string& path, std::string bytes);
  // An entry that is no regular file, or an unreadable one.
  void addEntry(const std::string& path, EntryKind kind, std::string reason = "");
  // A second name for the file at existing (a hard link: one identity; the
  // bytes are copied, so only the identity is shared).
  void addLink(const std::string& path, const std::string& existing);
  // The bytes at path now ("" when there is nothing).
  std::string contents(const std::string& path) const;
  bool exists(const std::string& path) const;
  // Puts a new file with these bytes at path (a new identity).
  void replace(const std::string& path, std::string bytes);
  void remove(const std::string& path);

  // Injected failures. A reason that is empty means: no failure.
  std::string listFails;                               // listDirectory fails with this reason
  std::map<std::string, std::string> openFails;        // openForReading(path) fails
  std::set<std::string> openFindsNoFile;               // openForReading(path) finds no regular file there
  std::map<std::string, std::string> openExhausted;    // openForReading(path) fails: out of descriptors
  std::map<std::string, std::string> readExhausted;    // the first read of path fails: out of memory
  std::map<std::string, std::string> appendOpenFails;  // openForAppending(path) fails
  std::map<std::string, std::string> createFails;      // createAtomically(path) fails
  std::map<std::string, std::string> commitFails;      // commit of the atomic file for path fails
  int appendFailsAt = 0;    // the n-th append (1-based, over all targets) fails part-way, and the
                            // writer cuts back what it wrote of it
  int64_t appendRoom = -1;  // a disk that fills up: an append that would make an append target
                            // longer than this fails (as appendFailsAt); -1: no limit
  std::string appendFailReason = "Auf dem Ger\u00E4t ist kein Speicherplatz mehr verf\u00FCgbar";
  std::string syncFails;                               // AppendTarget::sync fails with this reason
  int replaceAfterAppends = 0;                         // after the n-th append another file takes the table's path
  int removeAfterAppends = 0;                          // after the n-th append the table's path is removed
  int lockBusyPolls = 0;                               // lock() finds the lock taken this many times
  int interruptAfterLockPolls = 0;                     // the n-th time lock() finds it taken, interrupts->raise(Sigint)
  bool lockFails = false;                              // lock() fails
  std::string replaceLockFails;                        // lockReplacing fails with this reason
  FakeInterrupts* interrupts = nullptr;                // lock waits end on it; interruptAfterAppends raises it
  int interruptAfterAppends = 0;                       // after the n-th append, interrupts->raise(Sigint)
  int interruptAtOpen = 0;                             // the n-th openForReading raises it first
  std::map<std::string, std::string> changeAfterOpen;  // once openForReading(path) has read the file's
                                                       // bytes, these take their place (a file written to)

  bool caseInsensitive = false;  // normalPath as on Windows: one case
  // What standard output is (locateOutput("-")): unknown, a device or pipe.
  FileIdentity standardOutput;
  // locateOutput(path) finds this instead of what is there (a link loop, a
  // link in a shared folder, a way that cannot be followed).
  std::map<std::string, OutputPlace> places;

  // What happened.
  int appends() const { return appends_; }
  int syncs() const { return syncs_; }
  int directorySyncs() const { return directorySyncs_; }
  std::vector<std::string> opened() const;  // paths opened for reading, in order
  // What was put in place, in order: "lock", "unlock", "remove PATH" (an old
  // file removed by removeReplaced), "commit PATH".
  std::vector<std::string> placements() const;

  bool listDirectory(const std::string& dir, std::vector<std::string>* names, std::string* error) override;
  EntryInfo inspect(const std::string& path) override;
  std::unique_ptr<ReadableFile> openForReading(const std::string& path, std::string* error, FailureKind* kind) override;
  std::unique_ptr<AppendTarget> openForAppending(const std::string& path, std::string* error) override;
  using FileSystem::createAtomically;
  std::unique_ptr<AtomicFile> createAtomically(const std::string& path, const std::string& permissionsOf,
                                               std::string* error) override;
  // Files are found by their lexically normal path; a name not there yet
  // by its folder's (the normal path's parent) and its name.
  OutputPlace locateOutput(const std::string& path) override;
  // Every entry PATH.tmp-... counts as left by a writer that is gone.
  std::vector<std::string> removeStaleTemporaries(const std::string& path) override;
  std::unique_ptr<ReplaceLock> lockReplacing(const std::string& path, std::string* error) override;
  std::string absolutePath(const std::string& path) override;
  // The path lexically normalised ("/fake/" taken off, so relative paths stay
  // relative); folded to lower case with caseInsensitive.
  std::string normalPath(const std::string& path) override;
  std::string joinPath(const std::string& dir, std::string_view name) override;

 private:
  friend class FakeAppendTarget;
  friend class FakeAtomicFile;
  friend class FakeReplaceLock;

  mutable std::mutex mutex_;
  std::set<std::string> directories_;
  std::map<std::string, FakeEntry> entries_;
  uint64_t nextId_ = 1;
  int appends_ = 0;
  int syncs_ = 0;
  int directorySyncs_ = 0;
  std::vector<std::string> opened_;
  std::vector<std::string> placements_;
};

}  // namespace biomasse::testing
