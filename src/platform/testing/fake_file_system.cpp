#include "platform/testing/fake_file_system.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "platform/path_text.h"

namespace biomasse::testing {

std::string FakeInterrupts::name(int interrupt) {
  if (interrupt == Sigint) return "SIGINT";
  if (interrupt == Sigterm) return "SIGTERM";
  return "Signal " + std::to_string(interrupt);
}

namespace {

constexpr uint64_t FakeDevice = 7;
const char* const NoSuchFile = "Datei oder Verzeichnis nicht gefunden";

std::string parentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

class FakeReadableFile : public ReadableFile {
 public:
  FakeReadableFile(std::string bytes, std::string exhausted)
      : bytes_(std::move(bytes)), exhausted_(std::move(exhausted)) {}
  int64_t read(char* buffer, size_t capacity, std::string* error, FailureKind* kind) override {
    if (!exhausted_.empty()) {
      *error = exhausted_;
      *kind = FailureKind::Exhausted;
      return -1;
    }
    size_t n = std::min(capacity, bytes_.size() - pos_);
    std::copy_n(bytes_.data() + pos_, n, buffer);
    pos_ += n;
    return static_cast<int64_t>(n);
  }

 private:
  std::string bytes_;
  std::string exhausted_;  // the reason the first read fails with
  size_t pos_ = 0;
};

}  // namespace

class FakeAppendTarget : public AppendTarget {
 public:
  FakeAppendTarget(FakeFileSystem& fs, std::string path, uint64_t id, bool created)
      : fs_(fs), path_(std::move(path)), id_(id), created_(created) {}

  bool append(std::string_view piece, std::string* error) override {
    std::lock_guard<std::mutex> lock(fs_.mutex_);
    int n = ++fs_.appends_;
    std::string* bytes = ownBytes();
    if (fs_.appendFailsAt == n ||
        (bytes && fs_.appendRoom >= 0 && bytes->size() + piece.size() > static_cast<size_t>(fs_.appendRoom))) {
      // Part of the piece reaches the file, then the writer cuts it back.
      *error = fs_.appendFailReason;
      return false;
    }
    if (bytes) *bytes += piece;
    if (fs_.replaceAfterAppends == n) {
      fs_.entries_[path_] = FakeEntry{EntryKind::RegularFile, "", fs_.nextId_++, ""};
    }
    if (fs_.removeAfterAppends == n) fs_.entries_.erase(path_);
    if (fs_.interruptAfterAppends == n && fs_.interrupts) fs_.interrupts->raise(FakeInterrupts::Sigint);
    return true;
  }

  LockStatus lock(bool wait, std::string* error) override {
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(fs_.mutex_);
        if (fs_.lockFails) {
          *error = "Die Operation wird nicht unterst\u00FCtzt";
          return LockStatus::Failed;
        }
        if (fs_.lockBusyPolls <= 0) return LockStatus::Locked;
        --fs_.lockBusyPolls;
        if (--fs_.interruptAfterLockPolls == 0 && fs_.interrupts) fs_.interrupts->raise(FakeInterrupts::Sigint);
      }
      if (!wait) return LockStatus::Busy;
      if (fs_.interrupts && fs_.interrupts->received() != 0) return LockStatus::Interrupted;
    }
  }

  PathCheck checkPath(std::string*) const override {
    std::lock_guard<std::mutex> lock(fs_.mutex_);
    auto it = fs_.entries_.find(path_);
    if (it == fs_.entries_.end()) return PathCheck::Removed;
    return it->second.id == id_ ? PathCheck::Same : PathCheck::Replaced;
  }

  int lastByte() override {
    std::lock_guard<std::mutex> lock(fs_.mutex_);
    std::string* bytes = ownBytes();
    if (!bytes || bytes->empty()) return -1;
    return static_cast<unsigned char>(bytes->back());
  }

  bool created() const override { return created_; }

  bool sync(std::string* error) override {
    std::lock_guard<std::mutex> lock(fs_.mutex_);
    if (!fs_.syncFails.empty()) {
      *error = fs_.syncFails;
      return false;
    }
    ++fs_.syncs_;
    if (created_) ++fs_.directorySyncs_;
    return true;
  }

  bool close(std::string*) override { return true; }
  bool isRegularFile() const override { return true; }
  FileIdentity identity() const override { return FileIdentity{FakeDevice, id_, true}; }

 private:
  // The file's bytes while the path still names it; needs fs_.mutex_.
  std::string* ownBytes() {
    auto it = fs_.entries_.find(path_);
    if (it == fs_.entries_.end() || it->second.id != id_) return &orphan_;
    return &it->second.bytes;
  }

  FakeFileSystem& fs_;
  std::string path_;
  uint64_t id_;
  bool created_;
  std::string orphan_;  // what is written after the path lost the file
};

class FakeAtomicFile : public AtomicFile {
 public:
  FakeAtomicFile(FakeFileSystem& fs, std::string path, bool direct, FileIdentity target)
      : fs_(fs), path_(std::move(path)), direct_(direct), target_(target) {
    if (direct_) return;
    std::lock_guard<std::mutex> lock(fs_.mutex_);
    fs_.entries_[temporary()] = FakeEntry{EntryKind::RegularFile, "", fs_.nextId_++, ""};
  }
  ~FakeAtomicFile() override {
    if (committed_ || direct_) return;
    std::lock_guard<std::mutex> lock(fs_.mutex_);
    fs_.entries_.erase(temporary());
  }
  bool write(std::string_view text, std::string*) override {
    std::lock_guard<std::mutex> lock(fs_.mutex_);
    fs_.entries_[direct_ ? path_ : temporary()].bytes += text;
    return true;
  }
  bool prepare(std::string* error) override {
    std::lock_guard<std::mutex> lock(fs_.mutex_);
    return prepareLocked(error);
  }
  bool commit(std::string* error) override {
    std::lock_guard<std::mutex> lock(fs_.mutex_);
    if (!prepareLocked(error)) return false;
    committed_ = true;
    if (direct_) return true;
    auto node = fs_.entries_.extract(temporary());
    node.key() = path_;
    fs_.entries_.erase(path_);
    fs_.entries_.insert(std::move(node));
    fs_.placements_.push_back("commit " + path_);
    return true;
  }
  bool isDirect() const override { return direct_; }
  FileIdentity target() const override { return target_; }
  bool removeReplaced(std::string*) override {
    std::lock_guard<std::mutex> lock(fs_.mutex_);
    auto it = fs_.entries_.find(path_);
    if (direct_ || it == fs_.entries_.end() || it->second.kind != EntryKind::RegularFile) return true;
    fs_.entries_.erase(it);
    fs_.placements_.push_back("remove " + path_);
    return true;
  }

 private:
  std::string temporary() const { return path_ + ".tmp"; }
  // Needs fs_.mutex_.
  bool prepareLocked(std::string* error) {
    if (prepared_) return true;
    auto fails = fs_.commitFails.find(path_);
    if (fails != fs_.commitFails.end() && !fails->second.empty()) {
      *error = fails->second;
      return false;
    }
    prepared_ = true;
    return true;
  }

  FakeFileSystem& fs_;
  std::string path_;
  bool direct_;
  FileIdentity target_;
  bool prepared_ = false;
  bool committed_ = false;
};

class FakeReplaceLock : public ReplaceLock {
 public:
  explicit FakeReplaceLock(FakeFileSystem& fs) : fs_(fs) {
    std::lock_guard<std::mutex> lock(fs_.mutex_);
    fs_.placements_.push_back("lock");
  }
  ~FakeReplaceLock() override {
    std::lock_guard<std::mutex> lock(fs_.mutex_);
    fs_.placements_.push_back("unlock");
  }

 private:
  FakeFileSystem& fs_;
};

void FakeFileSystem::addDirectory(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  directories_.insert(path);
}

void FakeFileSystem::addFile(const std::string& path, std::string bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_[path] = FakeEntry{EntryKind::RegularFile, std::move(bytes), nextId_++, ""};
}

void FakeFileSystem::addEntry(const std::string& path, EntryKind kind, std::string reason) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (kind == EntryKind::Directory) directories_.insert(path);
  entries_[path] = FakeEntry{kind, "", nextId_++, std::move(reason)};
}

std::string FakeFileSystem::contents(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find(path);
  return it == entries_.end() ? std::string() : it->second.bytes;
}

bool FakeFileSystem::exists(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.count(path) != 0;
}

void FakeFileSystem::replace(const std::string& path, std::string bytes) { addFile(path, std::move(bytes)); }

void FakeFileSystem::remove(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.erase(path);
}

std::vector<std::string> FakeFileSystem::opened() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return opened_;
}

bool FakeFileSystem::listDirectory(const std::string& dir, std::vector<std::string>* names, std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  names->clear();
  if (!listFails.empty()) {
    *error = listFails;
    return false;
  }
  if (directories_.count(dir) == 0) {
    *error = NoSuchFile;
    return false;
  }
  for (const auto& [path, entry] : entries_) {
    if (parentOf(path) == dir) names->push_back(path.substr(dir.size() + 1));
  }
  std::reverse(names->begin(), names->end());
  return true;
}

EntryInfo FakeFileSystem::inspect(const std::string& spelled) {
  // "Data/./x" and "Data//x" name "Data/x".
  std::string path = lexicallyNormal(spelled, !spelled.empty() && spelled[0] == '/' ? 1 : 0, '/');
  if (path.empty()) path = ".";
  std::lock_guard<std::mutex> lock(mutex_);
  EntryInfo info;
  auto it = entries_.find(path);
  if (it == entries_.end() && directories_.count(path) != 0) {
    info.kind = EntryKind::Directory;
    info.identity = FileIdentity{FakeDevice, std::hash<std::string>{}(path) | (uint64_t{1} << 63), true};
    return info;
  }
  if (it == entries_.end()) {
    info.kind = EntryKind::Missing;
    info.reason = NoSuchFile;
    return info;
  }
  info.kind = it->second.kind;
  info.reason = it->second.reason;
  info.identity = FileIdentity{FakeDevice, it->second.id, true};
  return info;
}

void FakeFileSystem::addLink(const std::string& path, const std::string& existing) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_[path] = entries_.at(existing);
}

std::unique_ptr<ReadableFile> FakeFileSystem::openForReading(const std::string& path, std::string* error,
                                                             FailureKind* kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  opened_.push_back(path);
  if (interruptAtOpen == static_cast<int>(opened_.size()) && interrupts) interrupts->raise(FakeInterrupts::Sigint);
  auto fails = openFails.find(path);
  if (fails != openFails.end() && !fails->second.empty()) {
    *error = fails->second;
    *kind = FailureKind::File;
    return nullptr;
  }
  auto exhausted = openExhausted.find(path);
  if (exhausted != openExhausted.end() && !exhausted->second.empty()) {
    *error = exhausted->second;
    *kind = FailureKind::Exhausted;
    return nullptr;
  }
  auto it = entries_.find(path);
  if (it == entries_.end()) {
    *error = NoSuchFile;
    *kind = FailureKind::File;
    return nullptr;
  }
  if (it->second.kind != EntryKind::RegularFile || openFindsNoFile.count(path) != 0) {
    error->clear();
    return nullptr;
  }
  auto readFails = readExhausted.find(path);
  auto file = std::make_unique<FakeReadableFile>(it->second.bytes,
                                                 readFails == readExhausted.end() ? std::string() : readFails->second);
  auto change = changeAfterOpen.find(path);
  if (change != changeAfterOpen.end()) {
    it->second.bytes = change->second;
    changeAfterOpen.erase(change);
  }
  return file;
}

std::unique_ptr<AppendTarget> FakeFileSystem::openForAppending(const std::string& path, std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto fails = appendOpenFails.find(path);
  if (fails != appendOpenFails.end() && !fails->second.empty()) {
    *error = fails->second;
    return nullptr;
  }
  auto it = entries_.find(path);
  bool created = it == entries_.end();
  if (created) {
    if (directories_.count(parentOf(path)) == 0) {
      *error = NoSuchFile;
      return nullptr;
    }
    it = entries_.emplace(path, FakeEntry{EntryKind::RegularFile, "", nextId_++, ""}).first;
  } else if (it->second.kind != EntryKind::RegularFile) {
    *error = "Ist ein Verzeichnis";
    return nullptr;
  }
  return std::make_unique<FakeAppendTarget>(*this, path, it->second.id, created);
}

std::unique_ptr<AtomicFile> FakeFileSystem::createAtomically(const std::string& path, const std::string&,
                                                             std::string* error) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto fails = createFails.find(path);
    if (fails != createFails.end() && !fails->second.empty()) {
      *error = fails->second;
      return nullptr;
    }
  }
  bool direct = false;
  FileIdentity target;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(path);
    direct = it != entries_.end() && it->second.kind == EntryKind::Other;
    if (it != entries_.end()) target = FileIdentity{FakeDevice, it->second.id, true};
  }
  return std::make_unique<FakeAtomicFile>(*this, path, direct, target);
}

OutputPlace FakeFileSystem::locateOutput(const std::string& path) {
  OutputPlace place;
  if (path == "-") {
    place.kind = standardOutput.known ? OutputKind::File : OutputKind::Special;
    place.identity = standardOutput;
    return place;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto given = places.find(path);
    if (given != places.end()) return given->second;
  }
  const std::string normal = normalPath(path);
  EntryInfo info = inspect(normal);
  switch (info.kind) {
    case EntryKind::RegularFile:
    case EntryKind::Unreadable:
      place.kind = OutputKind::File;
      break;
    case EntryKind::Directory:
      place.kind = OutputKind::Directory;
      break;
    case EntryKind::Other:
      place.kind = OutputKind::Special;
      break;
    case EntryKind::DanglingLink:
    case EntryKind::Missing:
      place.kind = OutputKind::New;
      break;
  }
  place.identity = info.identity;
  size_t slash = normal.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : normal.substr(0, slash);
  place.folder = FileIdentity{FakeDevice, std::hash<std::string>{}(folder) | (uint64_t{1} << 63), true};
  place.name = slash == std::string::npos ? normal : normal.substr(slash + 1);
  return place;
}

std::vector<std::string> FakeFileSystem::removeStaleTemporaries(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> removed;
  const std::string prefix = path + ".tmp-";
  for (auto it = entries_.lower_bound(prefix); it != entries_.end() && it->first.rfind(prefix, 0) == 0;) {
    removed.push_back(it->first);
    it = entries_.erase(it);
  }
  return removed;
}

std::unique_ptr<ReplaceLock> FakeFileSystem::lockReplacing(const std::string&, std::string* error) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!replaceLockFails.empty()) {
      *error = replaceLockFails;
      return nullptr;
    }
  }
  return std::make_unique<FakeReplaceLock>(*this);
}

std::vector<std::string> FakeFileSystem::placements() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return placements_;
}

std::string FakeFileSystem::absolutePath(const std::string& path) {
  return !path.empty() && path[0] == '/' ? path : "/fake/" + path;
}

std::string FakeFileSystem::normalPath(const std::string& path) {
  // Relative paths stay relative (all of them against the one working
  // directory "/fake/"), so that inspect finds what they name.
  std::string_view relative = path;
  if (relative.substr(0, 6) == "/fake/") relative.remove_prefix(6);
  std::string normal = lexicallyNormal(relative, !relative.empty() && relative[0] == '/' ? 1 : 0, '/');
  if (normal.empty()) normal = ".";
  if (caseInsensitive) {
    for (char& c : normal) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return normal;
}

std::string FakeFileSystem::joinPath(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

}  // namespace biomasse::testing
