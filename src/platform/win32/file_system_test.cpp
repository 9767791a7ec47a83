// The Windows platform layer on a real file system (under Wine in CI): names
// through the wide API, appending and cutting back, the lock, identities,
// atomic replacement, the forms of paths, interrupts and the console.
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <set>
#include <thread>

#include "platform/system.h"
#include "platform/win32/console.h"
#include "platform/win32/file_system_detail.h"
#include "platform/win32/interrupt_state.h"
#include "platform/win32/wide_text.h"

namespace biomasse {
namespace {

using win32::toUtf8;
using win32::toWide;

// A fresh directory under the user's temporary directory, removed with
// everything in it at the end. Its path has a drive letter and backslashes.
class TempDir {
 public:
  TempDir() {
    wchar_t base[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, base);
    std::wstring root(base, length);
    for (unsigned attempt = 0;; ++attempt) {
      std::wstring candidate = root + L"biomasse-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                               std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(attempt);
      if (CreateDirectoryW(candidate.c_str(), nullptr)) {
        path_ = toUtf8(candidate);
        break;
      }
    }
  }
  ~TempDir() { removeTree(toWide(path_)); }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

 private:
  static void removeTree(const std::wstring& dir) {
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((dir + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring child = dir + L"\\" + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          removeTree(child);
        } else {
          SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileW(child.c_str());
        }
      } while (FindNextFileW(search, &entry));
      FindClose(search);
    }
    RemoveDirectoryW(dir.c_str());
  }
  std::string path_;
};

void writeFile(const std::string& path, const std::string& bytes) {
  HANDLE handle = CreateFileW(win32::apiPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE) << path;
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr));
  CloseHandle(handle);
}

std::string readAll(FileSystem& fs, const std::string& path) {
  std::string error;
  FailureKind kind = FailureKind::File;
  std::unique_ptr<ReadableFile> file = fs.openForReading(path, &error, &kind);
  EXPECT_TRUE(file) << path << ": " << error;
  if (!file) return "";
  std::string bytes;
  char buffer[7];  // small, so that reading in pieces is exercised
  for (;;) {
    int64_t n = file->read(buffer, sizeof buffer, &error, &kind);
    EXPECT_GE(n, 0) << error;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

bool exists(const std::string& path) {
  return GetFileAttributesW(win32::apiPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

class Win32FileSystemTest : public ::testing::Test {
 protected:
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  TempDir dir;
  std::string error;
};

TEST(Win32Text, Utf8AndUtf16RoundTripEveryName) {
  struct Case {
    std::string utf8;
    std::wstring wide;
  };
  const std::vector<Case> cases = {
      {"plain.txt", L"plain.txt"},
      {"B\xC3\xA4ume_K\xC3\xB6nigsbr\xC3\xBC"
       "ck_1.txt",
       L"B\u00E4ume_K\u00F6nigsbr\u00FCck_1.txt"},
      {"\xE2\x82\xAC und \xC3\x9F", L"\u20AC und \u00DF"},
      {"\xF0\x9F\x8C\xB2", L"\xD83C\xDF32"},  // a character beyond the first 65536: a surrogate pair
      {"x\xED\xA0\x80y", L"x\xD800y"},        // a lone surrogate, which NTFS names may hold
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toWide(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(toUtf8(c.wide), c.utf8) << c.utf8;
  }
  EXPECT_EQ(toWide("a\xFF"
                   "b"),
            L"a\uFFFDb")
      << "a byte that starts no UTF-8 sequence";
}

TEST(Win32Text, SystemReasonIsTheSystemsTextWithoutFullStop) {
  std::string reason = win32::systemReason(ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(reason.empty());
  EXPECT_NE(reason.back(), '.');
  EXPECT_NE(reason.back(), '\n');
  EXPECT_EQ(reason.find("Fehler "), std::string::npos) << reason;
}

// Names of one file on Windows, whether it is there or not, have one normal
// form: absolute, "/" as "\\", without "." and "..", repeated or final
// separators, in one case (umlauts too).
TEST_F(Win32FileSystemTest, NormalPathsOfOnePlaceAreOneWhateverTheirCase) {
  const std::string normal = fs->normalPath(dir / "Aus\\B\xC3\xA4ume.txt");
  for (const std::string& spelled :
       {dir / "aus\\b\xC3\xA4ume.TXT", dir / "AUS/./B\xC3\x84UME.txt", dir / "x\\..\\aus\\\\B\xC3\xA4ume.txt"}) {
    EXPECT_EQ(fs->normalPath(spelled), normal) << spelled;
  }
  EXPECT_NE(fs->normalPath(dir / "aus\\b\xC3\xA4ume2.txt"), normal);
  EXPECT_EQ(fs->normalPath(dir.path() + "\\"), fs->normalPath(dir.path()));
}

TEST_F(Win32FileSystemTest, ListsEveryEntryByItsUtf8NameAndOpensItByThatName) {
  const std::vector<std::string> files = {
      "B\xC3\xA4ume_K\xC3\xB6nigsbr\xC3\xBC"
      "ck_1.txt",
      "plot_a.txt", "ZZ",
      "\xE2\x82\xAC-Fl\xC3\xA4"
      "che",
      "a b.txt"};
  for (const std::string& name : files) writeFile(dir / name, "content of " + name);
  ASSERT_TRUE(CreateDirectoryW(toWide(dir / "Unterordner").c_str(), nullptr));
  std::vector<std::string> listed;
  ASSERT_TRUE(fs->listDirectory(dir.path(), &listed, &error)) << error;
  std::set<std::string> expected(files.begin(), files.end());
  expected.insert("Unterordner");
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expected);
  EXPECT_EQ(listed.size(), expected.size()) << "no \".\" or \"..\", nothing twice";
  for (const std::string& name : files) {
    std::string path = fs->joinPath(dir.path(), name);
    EXPECT_EQ(fs->inspect(path).kind, EntryKind::RegularFile) << name;
    EXPECT_EQ(readAll(*fs, path), "content of " + name);
  }
  EXPECT_EQ(fs->inspect(dir / "Unterordner").kind, EntryKind::Directory);
  EntryInfo missing = fs->inspect(dir / "fehlt.txt");
  EXPECT_EQ(missing.kind, EntryKind::Missing);
  EXPECT_FALSE(missing.reason.empty());
}

TEST_F(Win32FileSystemTest, ANameWithALoneSurrogateIsListedAndOpenedAgain) {
  std::wstring name = L"x\xD800y.txt";
  HANDLE handle = CreateFileW((toWide(dir.path()) + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) GTEST_SKIP() << "this file system takes no lone surrogates in names";
  CloseHandle(handle);
  std::vector<std::string> listed;
  ASSERT_TRUE(fs->listDirectory(dir.path(), &listed, &error)) << error;
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(fs->inspect(fs->joinPath(dir.path(), listed[0])).kind, EntryKind::RegularFile);
}

TEST_F(Win32FileSystemTest, ListingFailsWithTheSystemsReason) {
  std::vector<std::string> listed;
  EXPECT_FALSE(fs->listDirectory(dir / "fehlt", &listed, &error));
  EXPECT_FALSE(error.empty());
  writeFile(dir / "datei.txt", "x");
  error.clear();
  EXPECT_FALSE(fs->listDirectory(dir / "datei.txt", &listed, &error)) << "a file is no directory";
  EXPECT_FALSE(error.empty());
  ASSERT_TRUE(CreateDirectoryW(toWide(dir / "leer").c_str(), nullptr));
  EXPECT_TRUE(fs->listDirectory(dir / "leer", &listed, &error)) << error;
  EXPECT_TRUE(listed.empty());
}

TEST_F(Win32FileSystemTest, EveryByteIsReadAndWrittenAsItIs) {
  // Text mode would turn LF into CR LF, drop CRs and stop at Ctrl+Z.
  std::string bytes = "a\nb\r\nc\rd";
  bytes += '\0';
  bytes +=
      "\x1A"
      "after Ctrl+Z\xE4\xFF\n";
  writeFile(dir / "roh.txt", bytes);
  EXPECT_EQ(readAll(*fs, dir / "roh.txt"), bytes);

  std::unique_ptr<AppendTarget> table = fs->openForAppending(dir / "tabelle.txt", &error);
  ASSERT_TRUE(table) << error;
  ASSERT_TRUE(table->append(bytes, &error)) << error;
  ASSERT_TRUE(table->close(&error)) << error;
  EXPECT_EQ(readAll(*fs, dir / "tabelle.txt"), bytes);
}

TEST_F(Win32FileSystemTest, AppendsGoToTheEndWhoeverWroteLast) {
  writeFile(dir / "tabelle.txt", "alt\r\n");
  std::unique_ptr<AppendTarget> first = fs->openForAppending(dir / "tabelle.txt", &error);
  ASSERT_TRUE(first) << error;
  EXPECT_FALSE(first->created());
  EXPECT_TRUE(first->isRegularFile());
  std::unique_ptr<AppendTarget> second = fs->openForAppending(dir / "tabelle.txt", &error);
  ASSERT_TRUE(second) << error;
  for (const char* row : {"1\r\n", "2\r\n", "3\r\n"}) {
    ASSERT_TRUE(first->append(row, &error)) << error;
    ASSERT_TRUE(second->append(row, &error)) << error;
  }
  EXPECT_EQ(first->lastByte(), '\n');
  EXPECT_TRUE(first->sync(&error)) << error;
  EXPECT_TRUE(first->close(&error)) << error;
  EXPECT_TRUE(second->close(&error)) << error;
  EXPECT_EQ(readAll(*fs, dir / "tabelle.txt"), "alt\r\n1\r\n1\r\n2\r\n2\r\n3\r\n3\r\n");
}

TEST_F(Win32FileSystemTest, OpeningForAppendingCreatesOnlyWhatItCan) {
  std::unique_ptr<AppendTarget> table = fs->openForAppending(dir / "neu.txt", &error);
  ASSERT_TRUE(table) << error;
  EXPECT_TRUE(table->created());
  EXPECT_EQ(table->lastByte(), -1) << "empty";
  EXPECT_TRUE(table->sync(&error)) << error << ": a new table and its directory entry are flushed";
  EXPECT_TRUE(table->close(&error));

  error.clear();
  EXPECT_FALSE(fs->openForAppending(dir / "fehlt\\neu.txt", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(exists(dir / "fehlt"));
  ASSERT_TRUE(CreateDirectoryW(toWide(dir / "ordner").c_str(), nullptr));
  error.clear();
  EXPECT_FALSE(fs->openForAppending(dir / "ordner", &error)) << "a directory";
  EXPECT_FALSE(error.empty());
}

TEST_F(Win32FileSystemTest, CutBackSetsTheEndThroughAnAppendOnlyHandle) {
  // What append() does after a write that failed part-way (a full disk):
  // Wine cannot make a write fail so, but the cut itself runs here on the
  // same kind of handle as the table's.
  writeFile(dir / "tabelle.txt", "Kopf\r\nZeile 1\r\n");
  HANDLE handle = CreateFileW(toWide(dir / "tabelle.txt").c_str(), FILE_APPEND_DATA | FILE_READ_DATA | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(handle, "Zeile 2 halb", 12, &done, nullptr));
  EXPECT_TRUE(win32::cutBackTo(handle, 15));
  ASSERT_TRUE(WriteFile(handle, "Zeile 2\r\n", 9, &done, nullptr));
  CloseHandle(handle);
  EXPECT_EQ(readAll(*fs, dir / "tabelle.txt"), "Kopf\r\nZeile 1\r\nZeile 2\r\n");
}

TEST_F(Win32FileSystemTest, TheLockIsExclusiveBetweenWritersAndLeavesTheDataFree) {
  writeFile(dir / "tabelle.txt", "Kopf\r\n");
  std::unique_ptr<AppendTarget> first = fs->openForAppending(dir / "tabelle.txt", &error);
  std::unique_ptr<AppendTarget> second = fs->openForAppending(dir / "tabelle.txt", &error);
  ASSERT_TRUE(first && second) << error;
  EXPECT_EQ(first->lock(false, &error), LockStatus::Locked) << error;
  EXPECT_EQ(second->lock(false, &error), LockStatus::Busy);
  // The holder appends, and a reader reads every byte, while the lock is held:
  // it lies beyond any data.
  EXPECT_GT(win32::lockOffset(), uint64_t{1} << 50);
  ASSERT_TRUE(first->append("Zeile\r\n", &error)) << error;
  EXPECT_EQ(first->lastByte(), '\n');
  EXPECT_EQ(readAll(*fs, dir / "tabelle.txt"), "Kopf\r\nZeile\r\n");

  // A waiting writer gets the lock once the holder closes the table.
  std::future<LockStatus> waiting = std::async(std::launch::async, [&] {
    std::string waitError;
    return second->lock(true, &waitError);
  });
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout) << "it waits";
  ASSERT_TRUE(first->close(&error));
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(waiting.get(), LockStatus::Locked);
}

TEST_F(Win32FileSystemTest, AnInterruptEndsTheWaitForTheLock) {
  writeFile(dir / "tabelle.txt", "");
  std::unique_ptr<AppendTarget> holder = fs->openForAppending(dir / "tabelle.txt", &error);
  std::unique_ptr<AppendTarget> waiter = fs->openForAppending(dir / "tabelle.txt", &error);
  ASSERT_TRUE(holder && waiter) << error;
  ASSERT_EQ(holder->lock(false, &error), LockStatus::Locked);
  InterruptScope scope;
  std::future<LockStatus> waiting = std::async(std::launch::async, [&] {
    std::string waitError;
    return waiter->lock(true, &waitError);
  });
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  win32::handleConsoleControl(CTRL_C_EVENT);
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(waiting.get(), LockStatus::Interrupted);
}

TEST_F(Win32FileSystemTest, IdentityIsTheSameFileWhateverItsName) {
  writeFile(dir / "a.txt", "a");
  writeFile(dir / "b.txt", "b");
  EntryInfo a = fs->inspect(dir / "a.txt");
  ASSERT_TRUE(a.identity.known);
  for (const std::string& other : {dir.path() + "/a.txt", dir.path() + "\\.\\A.TXT", dir.path() + "\\x\\..\\a.txt"}) {
    EXPECT_EQ(fs->inspect(other).identity, a.identity) << other;
  }
  if (CreateHardLinkW(toWide(dir / "link.txt").c_str(), toWide(dir / "a.txt").c_str(), nullptr)) {
    EXPECT_EQ(fs->inspect(dir / "link.txt").identity, a.identity) << "a hard link";
  }
  EXPECT_NE(fs->inspect(dir / "b.txt").identity, a.identity);

  std::unique_ptr<AppendTarget> table = fs->openForAppending(dir / "a.txt", &error);
  ASSERT_TRUE(table) << error;
  EXPECT_EQ(table->identity(), a.identity) << "the table is recognised among the input";
  EXPECT_EQ(table->checkPath(&error), PathCheck::Same) << error;
}

// What a write would reach: a file by its identity whatever its spelling (a
// hard link, the short 8.3 name, the \\?\ form), a name not there yet by its
// folder and its name in one case, a folder, the NUL device; and what the
// atomic file replaces. A read-only file is not replaced.
TEST_F(Win32FileSystemTest, OutputsAreLocatedByWhatTheyReach) {
  writeFile(dir / "Plot_00001.txt", "a");
  EntryInfo a = fs->inspect(dir / "Plot_00001.txt");
  ASSERT_TRUE(a.identity.known);
  std::vector<std::string> spellings = {dir / "PLOT_00001.TXT", "\\\\?\\" + fs->absolutePath(dir / "Plot_00001.txt")};
  wchar_t shortName[MAX_PATH];
  if (GetShortPathNameW(toWide(dir / "Plot_00001.txt").c_str(), shortName, MAX_PATH) > 0) {
    spellings.push_back(toUtf8(shortName));
  }
  if (CreateHardLinkW(toWide(dir / "hart.txt").c_str(), toWide(dir / "Plot_00001.txt").c_str(), nullptr)) {
    spellings.push_back(dir / "hart.txt");
  }
  for (const std::string& spelling : spellings) {
    OutputPlace place = fs->locateOutput(spelling);
    EXPECT_EQ(static_cast<int>(place.kind), static_cast<int>(OutputKind::File)) << spelling;
    EXPECT_EQ(place.identity, a.identity) << spelling;
  }
  OutputPlace lower = fs->locateOutput(dir / "neu.txt"), upper = fs->locateOutput(dir / "NEU.TXT");
  EXPECT_EQ(static_cast<int>(lower.kind), static_cast<int>(OutputKind::New));
  EXPECT_EQ(lower.folder, fs->inspect(dir.path()).identity);
  EXPECT_EQ(lower.name, upper.name) << "one name whatever its case";
  EXPECT_EQ(static_cast<int>(fs->locateOutput(dir.path()).kind), static_cast<int>(OutputKind::Directory));
  EXPECT_EQ(static_cast<int>(fs->locateOutput("NUL").kind), static_cast<int>(OutputKind::Special));

  std::unique_ptr<AtomicFile> replacing = fs->createAtomically(dir / "Plot_00001.txt", &error);
  ASSERT_TRUE(replacing) << error;
  EXPECT_EQ(replacing->target(), a.identity);
  replacing.reset();
  writeFile(dir / "fest.txt", "fest");
  ASSERT_TRUE(SetFileAttributesW(toWide(dir / "fest.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(fs->createAtomically(dir / "fest.txt", &error)) << "a read-only file is not replaced";
  EXPECT_FALSE(error.empty());
  SetFileAttributesW(toWide(dir / "fest.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Win32FileSystemTest, TheTableCannotBeRemovedOrRenamedWhileOpen) {
  std::unique_ptr<AppendTarget> table = fs->openForAppending(dir / "tabelle.txt", &error);
  ASSERT_TRUE(table) << error;
  EXPECT_FALSE(DeleteFileW(toWide(dir / "tabelle.txt").c_str()));
  EXPECT_FALSE(MoveFileW(toWide(dir / "tabelle.txt").c_str(), toWide(dir / "anders.txt").c_str()));
  writeFile(dir / "andere.txt", "andere");
  EXPECT_FALSE(
      MoveFileExW(toWide(dir / "andere.txt").c_str(), toWide(dir / "tabelle.txt").c_str(), MOVEFILE_REPLACE_EXISTING))
      << "nor replaced";
  EXPECT_EQ(table->checkPath(&error), PathCheck::Same) << error;
  ASSERT_TRUE(table->close(&error));
  EXPECT_TRUE(DeleteFileW(toWide(dir / "tabelle.txt").c_str())) << "closed, it can go";
}

// The names in the directory that start with prefix.
std::vector<std::string> namesStartingWith(FileSystem& fs, const std::string& dir, const std::string& prefix) {
  std::vector<std::string> names, matching;
  std::string error;
  EXPECT_TRUE(fs.listDirectory(dir, &names, &error)) << error;
  for (const std::string& name : names) {
    if (name.compare(0, prefix.size(), prefix) == 0) matching.push_back(name);
  }
  return matching;
}

TEST_F(Win32FileSystemTest, AtomicFileReplacesThePathOnlyOnCommit) {
  writeFile(dir / "bericht.html", "alt");
  {
    std::unique_ptr<AtomicFile> report = fs->createAtomically(dir / "bericht.html", &error);
    ASSERT_TRUE(report) << error;
    EXPECT_EQ(namesStartingWith(*fs, dir.path(), "bericht.html.tmp-").size(), 1u) << "created at once";
    ASSERT_TRUE(report->write("halb", &error));
  }
  EXPECT_EQ(readAll(*fs, dir / "bericht.html"), "alt") << "without commit the path stays as it was";
  EXPECT_TRUE(namesStartingWith(*fs, dir.path(), "bericht.html.tmp").empty());

  // Two writers of one path at once each have a temporary file of their
  // own; the later commit wins, with its whole text.
  std::unique_ptr<AtomicFile> first = fs->createAtomically(dir / "bericht.html", &error);
  std::unique_ptr<AtomicFile> second = fs->createAtomically(dir / "bericht.html", &error);
  ASSERT_TRUE(first && second) << error;
  EXPECT_EQ(namesStartingWith(*fs, dir.path(), "bericht.html.tmp-").size(), 2u);
  ASSERT_TRUE(first->write("erster\n", &error));
  ASSERT_TRUE(second->write("zweiter\n", &error));
  ASSERT_TRUE(second->write("zweite Zeile\n", &error));
  ASSERT_TRUE(first->commit(&error)) << error;
  EXPECT_EQ(readAll(*fs, dir / "bericht.html"), "erster\n");
  ASSERT_TRUE(second->commit(&error)) << error;
  EXPECT_EQ(readAll(*fs, dir / "bericht.html"), "zweiter\nzweite Zeile\n");
  EXPECT_TRUE(namesStartingWith(*fs, dir.path(), "bericht.html.tmp").empty());

  error.clear();
  EXPECT_FALSE(fs->createAtomically(dir / "fehlt\\bericht.html", &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(Win32FileSystemTest, TheNulDeviceIsWrittenDirectlyAndAReplacedFileKeepsItsAttributes) {
  // NUL in the working directory: written into, no temporary file beside it.
  std::wstring before(MAX_PATH, L'\0');
  before.resize(GetCurrentDirectoryW(MAX_PATH, before.data()));
  ASSERT_TRUE(SetCurrentDirectoryW(toWide(dir.path()).c_str()));
  std::unique_ptr<AtomicFile> nul = fs->createAtomically("NUL", &error);
  ASSERT_TRUE(nul) << error;
  EXPECT_TRUE(nul->isDirect());
  EXPECT_TRUE(nul->write("Protokoll\r\n", &error)) << error;
  EXPECT_TRUE(nul->commit(&error)) << error;
  EXPECT_TRUE(nul->removeReplaced(&error));
  nul.reset();
  SetCurrentDirectoryW(before.c_str());
  std::vector<std::string> names;
  ASSERT_TRUE(fs->listDirectory(dir.path(), &names, &error)) << error;
  EXPECT_TRUE(names.empty()) << names.front();

  // A hidden file stays hidden when it is replaced.
  writeFile(dir / "tabelle.csv", "alt");
  ASSERT_TRUE(SetFileAttributesW(toWide(dir / "tabelle.csv").c_str(), FILE_ATTRIBUTE_HIDDEN));
  std::unique_ptr<AtomicFile> csv = fs->createAtomically(dir / "tabelle.csv", &error);
  ASSERT_TRUE(csv) << error;
  EXPECT_FALSE(csv->isDirect());
  ASSERT_TRUE(csv->write("neu", &error) && csv->commit(&error)) << error;
  EXPECT_EQ(readAll(*fs, dir / "tabelle.csv"), "neu");
  EXPECT_NE(GetFileAttributesW(toWide(dir / "tabelle.csv").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST_F(Win32FileSystemTest, ReplaceLockIsHeldByOneThreadAtATimeAndItsWaitEndsOnAnInterrupt) {
  InterruptScope scope;
  std::unique_ptr<ReplaceLock> first = fs->lockReplacing(dir / "a.csv", &error);
  ASSERT_TRUE(first) << error;
  std::atomic<bool> secondHeld{false};
  std::thread waiter([&] {
    std::string waitError;
    std::unique_ptr<ReplaceLock> second = fs->lockReplacing(dir / "b.csv", &waitError);
    EXPECT_TRUE(second) << waitError;
    secondHeld = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(secondHeld) << "one lock per directory";
  first.reset();
  waiter.join();
  EXPECT_TRUE(secondHeld);

  first = fs->lockReplacing(dir / "a.csv", &error);
  ASSERT_TRUE(first) << error;
  std::future<bool> waiting = std::async(std::launch::async, [&] {
    std::string waitError = "x";
    bool locked = fs->lockReplacing(dir / "a.csv", &waitError) != nullptr;
    return !locked && waitError.empty();
  });
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  win32::handleConsoleControl(CTRL_C_EVENT);
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_TRUE(waiting.get()) << "interrupted, not failed";
}

TEST_F(Win32FileSystemTest, PathsWithEitherSlashDriveLettersAndBeyondTheClassicLimit) {
  struct Join {
    std::string dir, name, path;
  };
  const std::vector<Join> joins = {
      {"Data", "a.txt", "Data\\a.txt"}, {"Data\\", "a.txt", "Data\\a.txt"},
      {"Data/", "a.txt", "Data/a.txt"}, {"C:", "a.txt", "C:a.txt"},
      {"C:\\", "a.txt", "C:\\a.txt"},   {"\\\\server\\share", "a.txt", "\\\\server\\share\\a.txt"},
      {"", "a.txt", "a.txt"},
  };
  for (const Join& j : joins) EXPECT_EQ(fs->joinPath(j.dir, j.name), j.path) << j.dir << " + " << j.name;

  EXPECT_EQ(fs->absolutePath("C:\\Daten\\..\\Wald/Data"), "C:\\Wald\\Data");
  EXPECT_EQ(fs->absolutePath("\\\\server\\share\\Data\\."), "\\\\server\\share\\Data");

  // The same file by a drive-letter path with backslashes, with slashes,
  // and mixed.
  writeFile(dir / "a.txt", "a");
  std::string absolute = fs->absolutePath(dir / "a.txt");
  ASSERT_GE(absolute.size(), 3u);
  EXPECT_EQ(absolute[1], ':') << absolute;
  std::string slashes = absolute;
  std::replace(slashes.begin(), slashes.end(), '\\', '/');
  for (const std::string& path : {absolute, slashes, dir.path() + "/a.txt"}) {
    EXPECT_EQ(readAll(*fs, path), "a") << path;
  }

  // Deeper than 260 characters: the \\?\ form is used on the way to the system.
  std::string deep = dir.path();
  while (deep.size() < 300) {
    deep += "\\Unterordner_mit_langem_Namen";
    ASSERT_TRUE(CreateDirectoryW(win32::apiPath(deep).c_str(), nullptr)) << deep.size();
  }
  std::string deepFile = fs->joinPath(deep, "B\xC3\xA4ume.txt");
  writeFile(deepFile, "tief");
  std::vector<std::string> listed;
  ASSERT_TRUE(fs->listDirectory(deep, &listed, &error)) << error;
  EXPECT_EQ(listed, std::vector<std::string>{"B\xC3\xA4ume.txt"});
  EXPECT_EQ(readAll(*fs, deepFile), "tief");
  std::unique_ptr<AppendTarget> table = fs->openForAppending(fs->joinPath(deep, "tabelle.txt"), &error);
  ASSERT_TRUE(table) << error;
  EXPECT_TRUE(table->append("x\r\n", &error)) << error;
  EXPECT_EQ(table->checkPath(&error), PathCheck::Same) << error;

  EXPECT_EQ(win32::apiPath("Data\\a.txt"), L"Data\\a.txt") << "short paths as they are";
  std::string longUnc = "\\\\server\\share\\" + std::string(300, 'x');
  EXPECT_EQ(win32::apiPath(longUnc), L"\\\\?\\UNC\\server\\share\\" + std::wstring(300, L'x'));
  std::string longDrive = "C:/" + std::string(300, 'y');
  EXPECT_EQ(win32::apiPath(longDrive), L"\\\\?\\C:\\" + std::wstring(300, L'y'));
}

TEST(Win32Interrupts, ConsoleEventsAreNamedAndEndTheRunWithTheirStatus) {
  struct Case {
    DWORD event;
    std::string name;
    int exitStatus;
  };
  const std::vector<Case> cases = {
      {CTRL_C_EVENT, "Strg+C", 130},
      {CTRL_BREAK_EVENT, "Strg+Pause", 149},
  };
  for (const Case& c : cases) {
    InterruptScope scope;
    Interrupts& interrupts = scope.interrupts();
    EXPECT_EQ(interrupts.received(), 0);
    EXPECT_TRUE(win32::handleConsoleControl(c.event));
    win32::handleConsoleControl(CTRL_BREAK_EVENT + CTRL_C_EVENT - c.event);  // a second one does not count
    int received = interrupts.received();
    EXPECT_EQ(interrupts.name(received), c.name);
    EXPECT_EQ(interrupts.exitStatus(received), c.exitStatus);
    auto before = std::chrono::steady_clock::now();
    sleepUnlessInterrupted(5000);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1)) << "no sleep after an interrupt";
  }
  InterruptScope fresh;
  EXPECT_EQ(fresh.interrupts().received(), 0) << "a new scope starts without";
}

TEST(Win32Interrupts, ClosingTheConsoleWaitsUntilTheRunHasStopped) {
  InterruptScope scope;
  std::atomic<bool> handled{false};
  std::thread system([&] {  // Windows calls the handler on a thread of its own
    win32::handleConsoleControl(CTRL_CLOSE_EVENT);
    handled = true;
  });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (scope.interrupts().received() == 0 && std::chrono::steady_clock::now() < deadline) Sleep(5);
  EXPECT_EQ(scope.interrupts().name(scope.interrupts().received()), "Konsolenfenster geschlossen");
  Sleep(300);
  EXPECT_FALSE(handled) << "the process must live until the run has written its last whole piece";
  scope.end();
  system.join();
  EXPECT_TRUE(handled);
}

TEST(Win32Clock, CountsMillisecondsMonotonically) {
  std::unique_ptr<Clock> clock = makeSystemClock();
  uint32_t start = clock->nowMs();
  Sleep(60);
  uint32_t elapsed = clock->nowMs() - start;
  EXPECT_GE(elapsed, 45u);
  EXPECT_LT(elapsed, 5000u);
}

TEST(Win32Clock, LocalTimeInPartsAndAsText) {
  std::unique_ptr<Clock> clock = makeSystemClock();
  LocalDateTime now = clock->localNow();
  EXPECT_GE(now.year, 2024);
  EXPECT_LE(std::abs(now.utcOffsetMinutes), 14 * 60);
  std::string text = clock->localDateTime();
  ASSERT_EQ(text.size(), 19u) << text;  // "31.12.2024 23:59:59"
  char year[5];
  std::snprintf(year, sizeof year, "%04d", now.year);
  EXPECT_EQ(text.substr(6, 4), year);
  EXPECT_EQ(text[2], '.');
  EXPECT_EQ(text[10], ' ');
}

// The status line's redraw on a console without virtual-terminal sequences
// (before Windows 10; Wine's console, too, takes the mode but not the
// sequences), as the user sees it in the screen buffer. Needs a console:
// script/test-windows runs these tests once more in a pseudo-terminal.
TEST(Win32Console, APlainConsoleShowsTheRedrawnStatusLine) {
  if (!GetConsoleWindow() && !AllocConsole()) GTEST_SKIP() << "no console to be had";
  HANDLE screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (screen == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no console screen buffer";
  auto row = [&](SHORT y) {
    wchar_t cells[80];
    DWORD read = 0;
    EXPECT_TRUE(ReadConsoleOutputCharacterW(screen, cells, 80, COORD{0, y}, &read));
    std::wstring shown(cells, read);
    shown.erase(shown.find_last_not_of(L' ') + 1);
    return shown;
  };
  // A line, redrawn shorter with umlauts; then one that took two rows,
  // taken back up and erased to the end of the screen.
  win32::writeConsoleText(screen, "Datei Nr.: 1 von 3000   Laufzeit (Sek.): 0.5", false);
  win32::writeConsoleText(screen, "\r\x1b[KDatei Nr.: 2 von 3000 \xC3\xA4\xC3\xB6\xC3\xBC\x1b[1m\n", false);
  EXPECT_EQ(row(0), L"Datei Nr.: 2 von 3000 \u00E4\u00F6\u00FC") << "no rest of the longer line, no sequence shown";
  win32::writeConsoleText(screen, std::string(100, 'x'), false);
  EXPECT_EQ(row(2).substr(0, 3), L"xxx");
  win32::writeConsoleText(screen, "\r\x1b[1A\x1b[JWarnung", false);
  EXPECT_EQ(row(1), L"Warnung");
  EXPECT_EQ(row(2), L"") << "the second row of the long line is gone";
  CloseHandle(screen);
}

// Through a pipe (| more, findstr, PowerShell), text gets the console's
// output code page, which the reader decodes it by; data (the table on
// standard output) passes as it is. No CR is added to either.
TEST(Win32Console, APipeGetsTextInTheConsolesCodePageAndDataAsItIs) {
  const UINT codePage = GetConsoleOutputCP();
  const std::string text =
      "Warnung: B\xC3\xA4ume_K\xC3\xB6nigsbr\xC3\xBC"
      "ck_1.txt\n";
  std::string expected;
  if (codePage == 437 || codePage == 850) {
    expected =
        "Warnung: B\x84ume_K\x94nigsbr\x81"
        "ck_1.txt\n";
  } else if (codePage == CP_UTF8 || codePage == 0) {
    expected = text;
  } else {
    GTEST_SKIP() << "console code page " << codePage;
  }
  auto throughPipe = [](DWORD which, void (*write)(std::string_view), const std::string& bytes) {
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    EXPECT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 1 << 16));
    HANDLE saved = GetStdHandle(which);
    SetStdHandle(which, writeEnd);
    write(bytes);
    SetStdHandle(which, saved);
    CloseHandle(writeEnd);
    std::string got;
    char buffer[256];
    DWORD done = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &done, nullptr) && done > 0) got.append(buffer, done);
    CloseHandle(readEnd);
    return got;
  };
  HANDLE saved = GetStdHandle(STD_ERROR_HANDLE);
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 1 << 16));
  SetStdHandle(STD_ERROR_HANDLE, writeEnd);
  EXPECT_FALSE(standardErrorIsTerminal());
  EXPECT_EQ(terminalColumns(), 0);
  SetStdHandle(STD_ERROR_HANDLE, saved);
  CloseHandle(writeEnd);
  CloseHandle(readEnd);
  EXPECT_EQ(throughPipe(STD_ERROR_HANDLE, writeStandardError, text), expected) << "code page " << codePage;
  EXPECT_EQ(throughPipe(STD_OUTPUT_HANDLE, writeStandardOutputText, text), expected) << "code page " << codePage;
  EXPECT_EQ(throughPipe(STD_OUTPUT_HANDLE, writeStandardOutput, text), text) << "data as it is";
}

}  // namespace
}  // namespace biomasse
