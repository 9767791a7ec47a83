// The POSIX file system behind the seam, on real files in a temporary directory.
#include "platform/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/system.h"
#include "test_support.h"

namespace biomasse {
namespace {

using testsupport::readFile;

// A scratch directory; path() as the tests below name it.
struct TempDir {
  testsupport::ScratchDir scratch;
  // Bound while the struct is built, from the scratch member above it. Members are initialised in
  // the order they are declared, so scratch has to stay first.
  const std::string& path = scratch.path();
};

// Paths to one place, whether a file is there or not, have one normal form:
// absolute, without "." and "..", repeated separators or a final one, the
// directory's links followed; the last part as it is.
TEST(PosixFileSystem, NormalPathsOfOnePlaceAreOne) {
  TempDir dir;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  std::filesystem::create_directory(dir.path + "/aus");
  std::filesystem::create_directory_symlink(dir.path + "/aus", dir.path + "/verweis");
  // The temporary directory may itself be reached through a link, so the expected value starts
  // from its canonical form. The file part is added as text because neu.txt is never created.
  const std::string real = std::filesystem::canonical(dir.path).string() + "/aus/neu.txt";
  // Each spelling tests one rule. The directory x does not exist, so "x/.." has to cancel out
  // without being looked up on disk, while verweis can only become aus by following the link.
  for (const std::string& spelled :
       {dir.path + "/aus/neu.txt", dir.path + "/aus/./neu.txt", dir.path + "//aus//neu.txt",
        dir.path + "/x/../aus/neu.txt", dir.path + "/verweis/neu.txt"}) {
    EXPECT_EQ(fs->normalPath(spelled), real) << spelled;
  }
  EXPECT_NE(fs->normalPath(dir.path + "/aus/Neu.txt"), real) << "case matters on POSIX";
  // Given a null buffer, getcwd allocates the result with malloc, hence the free below. A relative
  // path is completed with this directory even though gibt-es-nicht is not there.
  char* cwd = getcwd(nullptr, 0);
  ASSERT_NE(cwd, nullptr);
  EXPECT_EQ(fs->normalPath("gibt-es-nicht/./a.txt"), std::string(cwd) + "/gibt-es-nicht/a.txt");
  free(cwd);
  EXPECT_EQ(fs->normalPath("/"), "/");
}

// Both handles live in one process, so the lock has to belong to the opened file and not to the
// process. Classic fcntl record locks would let the second handle in as well, and Busy would never
// be seen.
TEST(PosixFileSystem, SecondWriterFindsTheLockTakenUntilTheFirstCloses) {
  TempDir dir;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  std::string path = dir.path + "/tabelle.txt";
  std::string error;
  std::unique_ptr<AppendTarget> first = fs->openForAppending(path, &error);
  ASSERT_TRUE(first) << error;
  EXPECT_TRUE(first->created());
  std::unique_ptr<AppendTarget> second = fs->openForAppending(path, &error);
  ASSERT_TRUE(second) << error;
  // The first opening made the file, so only that handle reports created(). The second finds it
  // there, still empty, and both must agree on the identity.
  EXPECT_FALSE(second->created());
  EXPECT_EQ(first->identity(), second->identity());
  EXPECT_EQ(first->lock(false, &error), LockStatus::Locked);
  // The argument false asks for an answer at once. Busy is a normal outcome, distinct from a
  // failure.
  EXPECT_EQ(second->lock(false, &error), LockStatus::Busy);
  ASSERT_TRUE(first->append("a\r\n", &error));
  ASSERT_TRUE(first->close(&error));
  // Closing the first handle is what releases its lock; nothing unlocks it explicitly. The second
  // handle was opened when the file was empty, yet its text must land after the 3 bytes written
  // meanwhile, which the final comparison shows.
  EXPECT_EQ(second->lock(false, &error), LockStatus::Locked);
  ASSERT_TRUE(second->append("b\r\n", &error));
  EXPECT_EQ(readFile(path), "a\r\nb\r\n");
}

TEST(PosixFileSystem, WaitForTheLockEndsWhenTheRunIsInterrupted) {
  TempDir dir;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  std::string path = dir.path + "/tabelle.txt";
  std::string error;
  std::unique_ptr<AppendTarget> holder = fs->openForAppending(path, &error);
  std::unique_ptr<AppendTarget> waiter = fs->openForAppending(path, &error);
  ASSERT_TRUE(holder && waiter);
  ASSERT_EQ(holder->lock(false, &error), LockStatus::Locked);
  // Has to exist before the thread starts: without its handlers SIGTERM would end the whole test
  // process. Its constructor also clears a signal left over from an earlier scope, which would
  // otherwise end the wait before it began.
  InterruptScope interrupts;
  std::thread signaller([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(getpid(), SIGTERM);
  });
  auto start = std::chrono::steady_clock::now();
  // The holder never lets go, so the signal is the one way out of this wait. A plain EXPECT is
  // used because returning from the test with the thread still unjoined would call std::terminate.
  EXPECT_EQ(waiter->lock(true, &error), LockStatus::Interrupted);
  signaller.join();
  // The signal comes after about 50 ms. The bound of 5 seconds leaves room for a slow machine and
  // still catches a wait that notices the flag far too late.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(interrupts.interrupts().received(), SIGTERM);
}

TEST(PosixFileSystem, NothingToLockOrCheckOnWhatIsNoRegularFile) {
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  std::string error;
  // For both paths each question gets the answer that lets a writer carry on: the lock counts as
  // held, the path as unchanged, the last byte as unknown, and sync succeeds with nothing to do.
  for (const char* path : {"-", "/dev/null"}) {
    SCOPED_TRACE(path);
    std::unique_ptr<AppendTarget> file = fs->openForAppending(path, &error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->lock(false, &error), LockStatus::Locked);
    EXPECT_EQ(file->checkPath(&error), PathCheck::Same);
    EXPECT_EQ(file->lastByte(), -1);
    EXPECT_TRUE(file->sync(&error)) << error;
  }
}

TEST(PosixFileSystem, CheckPathTellsWhenThePathNoLongerNamesTheFile) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas below capture nothing and get the path
    // as their argument.
    void (*change)(const std::string& path);
    PathCheck expected;
  };
  const Case cases[] = {
      {"untouched", [](const std::string&) {}, PathCheck::Same},
      {"removed", [](const std::string& path) { unlink(path.c_str()); }, PathCheck::Removed},
      {"renamed away", [](const std::string& path) { rename(path.c_str(), (path + ".alt").c_str()); },
       PathCheck::Removed},
      {"replaced",
       [](const std::string& path) {
         std::ofstream(path + ".neu") << "x";
         // The rename puts another file under the same name in one step. The handle keeps the old
         // file alive, so its inode number cannot be reused for the new one and the two identities
         // are sure to differ.
         rename((path + ".neu").c_str(), path.c_str());
       },
       PathCheck::Replaced},
  };
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, so that a file moved or replaced in one case cannot affect
    // the next.
    TempDir dir;
    std::string path = dir.path + "/tabelle.txt";
    std::string error;
    std::unique_ptr<AppendTarget> file = fs->openForAppending(path, &error);
    ASSERT_TRUE(file);
    c.change(path);
    EXPECT_EQ(file->checkPath(&error), c.expected);
  }
}

TEST(PosixFileSystem, LastByteIsWhatTheFileEndsWithAlsoWhenItMayOnlyBeWritten) {
  TempDir dir;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  std::string path = dir.path + "/tabelle.txt";
  std::string error;
  std::unique_ptr<AppendTarget> file = fs->openForAppending(path, &error);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->lastByte(), -1) << "empty";
  ASSERT_TRUE(file->append("Kopf\r\nZeile ohne End\xE9", &error));
  // The byte comes back as an unsigned value, here 233. As a signed char it would be -23, and a
  // byte of 0xFF would be indistinguishable from the -1 that stands for no known byte.
  EXPECT_EQ(file->lastByte(), 0xE9);
  ASSERT_TRUE(file->sync(&error)) << error;
  ASSERT_TRUE(file->close(&error));

  // Without read permission (root reads all the same) the table is still
  // appended to; the last byte may then be unknown.
  chmod(path.c_str(), 0200);
  std::unique_ptr<AppendTarget> writeOnly = fs->openForAppending(path, &error);
  ASSERT_TRUE(writeOnly) << error;
  EXPECT_TRUE(writeOnly->lastByte() == 0xE9 || writeOnly->lastByte() == -1);
  EXPECT_TRUE(writeOnly->append("\r\n", &error));
}

TEST(PosixFileSystem, OpeningForAppendingCreatesNothingWhenItFails) {
  TempDir dir;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  std::string error;
  // The parent directory is missing. The call has to fail with a reason and must not create the
  // directory on the way, which the last check of this test confirms.
  EXPECT_FALSE(fs->openForAppending(dir.path + "/fehlt/tabelle.txt", &error));
  EXPECT_FALSE(error.empty());
  std::filesystem::create_directory(dir.path + "/ordner");
  // Emptied so that the next check cannot pass on the text left by the first failure.
  error.clear();
  EXPECT_FALSE(fs->openForAppending(dir.path + "/ordner", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(dir.path + "/fehlt"));
}

TEST(PosixFileSystem, ListingGivesEveryEntryButDotAndDotDot) {
  TempDir dir;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  for (const char* name : {"b.txt", "A.txt", "c"}) std::ofstream(dir.path + "/" + name) << "x";
  std::filesystem::create_directory(dir.path + "/unter");
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(fs->listDirectory(dir.path, &names, &error)) << error;
  // The system gives directory entries in no particular order. Sorting compares bytes, so the
  // capital in "A.txt" (65) comes before "b.txt" (98).
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "b.txt", "c", "unter"}));
  EXPECT_FALSE(fs->listDirectory(dir.path + "/fehlt", &names, &error));
  EXPECT_FALSE(error.empty());
}

TEST(PosixFileSystem, InspectAndOpenForReadingTellWhatAnEntryIs) {
  TempDir dir;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  std::ofstream(dir.path + "/datei") << "Inhalt";
  std::filesystem::create_directory(dir.path + "/ordner");
  // The target is relative to the link's own directory, where no fehlt exists. Following the link
  // therefore fails just as for a missing path, and only a look at the link itself tells
  // DanglingLink from Missing.
  ASSERT_EQ(symlink("fehlt", (dir.path + "/verweis").c_str()), 0);
  ASSERT_EQ(mkfifo((dir.path + "/fifo").c_str(), 0600), 0);
  EXPECT_EQ(fs->inspect(dir.path + "/datei").kind, EntryKind::RegularFile);
  EXPECT_TRUE(fs->inspect(dir.path + "/datei").identity.known);
  EXPECT_EQ(fs->inspect(dir.path + "/ordner").kind, EntryKind::Directory);
  EXPECT_EQ(fs->inspect(dir.path + "/verweis").kind, EntryKind::DanglingLink);
  EXPECT_EQ(fs->inspect(dir.path + "/fifo").kind, EntryKind::Other);
  EXPECT_EQ(fs->inspect(dir.path + "/fehlt").kind, EntryKind::Missing);

  std::string error;
  FailureKind kind = FailureKind::Exhausted;
  std::unique_ptr<ReadableFile> file = fs->openForReading(dir.path + "/datei", &error, &kind);
  ASSERT_TRUE(file) << error;
  char buffer[16];
  // The buffer has room for 16 bytes and the file holds 6, so a short count is a normal result.
  // The end of the file shows as the 0 of the next read.
  EXPECT_EQ(file->read(buffer, sizeof buffer, &error, &kind), 6);
  EXPECT_EQ(std::string(buffer, 6), "Inhalt");
  EXPECT_EQ(file->read(buffer, sizeof buffer, &error, &kind), 0);
  // A FIFO in a file's place neither blocks nor passes for a file.
  error = "x";
  // The error starts as "x", so finding it empty afterwards proves that the call cleared it. A
  // null result with an empty error means the entry is of the wrong kind; with a text, the system
  // refused.
  EXPECT_FALSE(fs->openForReading(dir.path + "/fifo", &error, &kind));
  EXPECT_TRUE(error.empty()) << "no system reason for what is no regular file";
  EXPECT_FALSE(fs->openForReading(dir.path + "/fehlt", &error, &kind));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(kind, FailureKind::File) << "a missing file is the file's fault";
}

// A file is read to its end whatever happens to it between the opening and
// the reading (each read taking 4 bytes): every byte there is when the reads
// come is given, and a read that has come to the end gives 0 from then on.
TEST(PosixFileSystem, AFileIsReadToTheEndItHasWhenRead) {
  struct Case {
    const char* what;
    std::string atOpening;
    std::string appended;    // after the opening
    // A value of -1 means the file is not cut. Zero would be a real length, so the test below asks
    // for >= 0.
    off_t truncatedTo = -1;  // after the opening, before any append
    std::string expected;
  };
  const Case cases[] = {
      {"as it was", "Zeile 1\nZeile 2\n", "", -1, "Zeile 1\nZeile 2\n"},
      {"a whole number of reads", "12345678", "", -1, "12345678"},
      {"empty", "", "", -1, ""},
      {"grown", "Zeile 1\n", "Zeile 2\n", -1, "Zeile 1\nZeile 2\n"},
      {"grown from empty", "", "neu\n", -1, "neu\n"},
      {"shrunk", "Zeile 1\nZeile 2\n", "", 5, "Zeile"},
      {"shrunk to a whole number of reads", "Zeile 1\nZeile 2\n", "", 8, "Zeile 1\n"},
      {"shrunk and grown", "Zeile 1\nZeile 2\n", "3\n", 6, "Zeile 3\n"},
  };
  TempDir dir;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.path + "/datei";
    // All cases share one path. Truncating here removes what the previous case left behind.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.atOpening;
    std::string error;
    FailureKind kind = FailureKind::File;
    std::unique_ptr<ReadableFile> file = fs->openForReading(path, &error, &kind);
    ASSERT_TRUE(file) << error;
    // The cut comes before the append. In "shrunk and grown" the 16 bytes are cut to the 6 of
    // "Zeile ", then "3\n" makes 8, so the expected text is "Zeile 3\n" and a length remembered
    // from the opening would be wrong.
    if (c.truncatedTo >= 0) {
      ASSERT_EQ(truncate(path.c_str(), c.truncatedTo), 0);
    }
    std::ofstream(path, std::ios::binary | std::ios::app) << c.appended;
    std::string got;
    char buffer[4];
    // Reads until the first 0. A negative count means an error and stops the test, before it could
    // be converted to a huge size in the append. In "shrunk" 5 bytes are left, which takes more
    // than one read of 4.
    for (int64_t n; (n = file->read(buffer, sizeof buffer, &error, &kind)) != 0;) {
      ASSERT_GT(n, 0) << error;
      got.append(buffer, static_cast<size_t>(n));
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(file->read(buffer, sizeof buffer, &error, &kind), 0);
  }
}

TEST(PosixFileSystem, AtomicFileReplacesWholeOrLeavesTheOldFile) {
  TempDir dir;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  std::string path = dir.path + "/bericht.html";
  std::string error;
  // The first round creates the file and the second replaces it, so both ways through commit are
  // covered. The second text is longer and must appear whole.
  for (const char* text : {"erste", "zweite Fassung"}) {
    std::unique_ptr<AtomicFile> file = fs->createAtomically(path, &error);
    ASSERT_TRUE(file) << error;
    // The temporary file has to be there before the first write, so that a directory that cannot
    // be written to is noticed when the output is opened and not after the work is done.
    EXPECT_EQ(testsupport::temporaryFilesOf(path).size(), 1u) << "created at once";
    ASSERT_TRUE(file->write(text, &error));
    ASSERT_TRUE(file->commit(&error)) << error;
  }
  EXPECT_EQ(readFile(path), "zweite Fassung");
  EXPECT_TRUE(testsupport::temporaryFilesOf(path).empty());

  EXPECT_FALSE(fs->createAtomically(dir.path + "/fehlt/bericht.html", &error));
  EXPECT_FALSE(error.empty());

  {  // given up without commit: the temporary file goes, the old file stays
    std::unique_ptr<AtomicFile> file = fs->createAtomically(path, &error);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write("halb", &error));
  }
  EXPECT_TRUE(testsupport::temporaryFilesOf(path).empty());
  EXPECT_EQ(readFile(path), "zweite Fassung");

  // A directory in the way: found at once, before anything is written, and
  // no temporary file is made.
  std::filesystem::create_directory(dir.path + "/ordner");
  std::ofstream(dir.path + "/ordner/inhalt") << "bleibt";
  error.clear();
  // A file cannot be renamed over a directory, so without an early check this would only come to
  // light at the commit.
  EXPECT_FALSE(fs->createAtomically(dir.path + "/ordner", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(testsupport::temporaryFilesOf(dir.path + "/ordner").empty());
  EXPECT_EQ(readFile(dir.path + "/ordner/inhalt"), "bleibt");
}

// Two writers of one path at once (two runs writing the same report, say):
// each writes a file of its own, and the path ends up holding one of the two
// texts whole, never a mixture or a cut one.
TEST(PosixFileSystem, AtomicFilesOfOnePathAtOnceNeverMix) {
  TempDir dir;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  std::string path = dir.path + "/bericht.html";
  std::string error;
  // Different letters and different lengths, so that both a mixture and a leftover tail of the
  // longer text would show in the comparison.
  const std::string first(100000, 'a'), second(50000, 'b');
  std::unique_ptr<AtomicFile> a = fs->createAtomically(path, &error);
  std::unique_ptr<AtomicFile> b = fs->createAtomically(path, &error);
  ASSERT_TRUE(a && b) << error;
  EXPECT_EQ(testsupport::temporaryFilesOf(path).size(), 2u);
  // The writes are interleaved on purpose: if both writers shared one temporary file, b's text
  // would end up between the halves of a's.
  ASSERT_TRUE(a->write(first.substr(0, 50000), &error));
  ASSERT_TRUE(b->write(second, &error));
  ASSERT_TRUE(a->write(first.substr(50000), &error));
  ASSERT_TRUE(b->commit(&error)) << error;
  EXPECT_EQ(readFile(path), second);
  // The order of the commits decides, not that of creation or writing: b's text is visible whole
  // first, then a's replaces it whole.
  ASSERT_TRUE(a->commit(&error)) << error;
  EXPECT_EQ(readFile(path), first);
  EXPECT_TRUE(testsupport::temporaryFilesOf(path).empty());
}

}  // namespace
}  // namespace biomasse

namespace biomasse {
namespace {

// Uses lstat, so a link at the path would be described itself and not its target. A failure is
// recorded with EXPECT, because ASSERT needs a function returning void; the caller then gets a
// zeroed struct.
struct stat statOf(const std::string& path) {
  struct stat st = {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

// Writes text to path as an output is written, and commits it.
void writeOutput(FileSystem& fs, const std::string& path, const std::string& text) {
  std::string error;
  std::unique_ptr<AtomicFile> file = fs.createAtomically(path, &error);
  // A failed ASSERT leaves only this helper. The calling test goes on, and its own checks have to
  // notice the missing output.
  ASSERT_TRUE(file) << path << ": " << error;
  ASSERT_TRUE(file->write(text, &error)) << error;
  ASSERT_TRUE(file->commit(&error)) << error;
}

TEST(PosixFileSystem, DevicesAndFifosAtAnOutputsPathAreWrittenNeverReplaced) {
  TempDir dir;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  // A character device of the test's own: the null device's numbers.
  const std::string null = dir.path + "/null";
  // Without the right to make device nodes the whole test is skipped, the FIFO part below
  // included.
  if (mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "mknod needs root";
  writeOutput(*fs, null, "Protokoll\n");
  EXPECT_TRUE(S_ISCHR(statOf(null).st_mode)) << "still the device";
  EXPECT_EQ(statOf(null).st_rdev, makedev(1, 3));
  EXPECT_TRUE(testsupport::temporaryFilesOf(null).empty());

  // A FIFO with a reader gets every byte.
  const std::string fifo = dir.path + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // Opening a FIFO for reading waits for a writer, hence the separate thread. It fills received,
  // which may therefore be looked at only after the join.
  std::thread reader([&] { received = readFile(fifo); });
  std::string error;
  std::unique_ptr<AtomicFile> file;
  // The reader opens the FIFO when its thread gets to it.
  for (int i = 0; i < 2000 && !file; ++i) {
    file = fs->createAtomically(fifo, &error);
    if (!file) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!file || !file->isDirect()) {
    ADD_FAILURE() << "the FIFO is not written directly: " << error;
    // The reader may still be waiting for a writer. Opening and closing the write end gives it an
    // end of file; without that the join would never return.
    close(open(fifo.c_str(), O_WRONLY));  // lets the reader end
    reader.join();
    return;
  }
  std::string text(300000, 'x');  // more than the pipe holds
  ASSERT_TRUE(file->write(text, &error)) << error;
  ASSERT_TRUE(file->commit(&error)) << error;
  // The reader finishes only when the last write end is closed, so the file object has to be gone
  // before the join.
  file.reset();
  reader.join();
  EXPECT_EQ(received, text);
  EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));
  EXPECT_TRUE(testsupport::temporaryFilesOf(fifo).empty());

  // A FIFO nobody reads is an error at once, not a wait without end.
  error.clear();
  EXPECT_FALSE(fs->createAtomically(fifo, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));
}

TEST(PosixFileSystem, ReplacedFileKeepsItsPermissionBitsAndGroup) {
  TempDir dir;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  struct Case {
    mode_t mode;
    bool otherGroup;  // a group not the process's own (root only)
  };
  // With 0444 the old file refuses ordinary writing, yet replacing it works, since a rename needs
  // write permission on the directory and not on the file.
  for (Case c : {Case{0600, false}, Case{0640, true}, Case{0444, false}, Case{0755, false}}) {
    // The mode is printed in decimal, here and in the file name: 0600 appears as 384.
    SCOPED_TRACE(std::to_string(c.mode));
    const std::string path = dir.path + "/tabelle-" + std::to_string(c.mode) + ".csv";
    testsupport::writeFile(path, "alt\n");
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    gid_t group = getegid();
    // Only root may give a file to a group it is not in. For other users the case still runs, with
    // the process's own group expected. The owner argument of -1 in chown leaves the owner as it
    // is.
    if (c.otherGroup && geteuid() == 0) {
      group = 4321;
      ASSERT_EQ(chown(path.c_str(), static_cast<uid_t>(-1), group), 0);
    }
    writeOutput(*fs, path, "neu\n");
    EXPECT_EQ(readFile(path), "neu\n");
    // The mask drops the file type, which st_mode holds as well, and keeps the permission, set-id
    // and sticky bits.
    EXPECT_EQ(statOf(path).st_mode & 07777, c.mode);
    EXPECT_EQ(statOf(path).st_gid, group);
  }
  // A new file gets what the umask leaves of 0666.
  mode_t mask = umask(022);
  writeOutput(*fs, dir.path + "/neu.csv", "x");
  umask(mask);
  EXPECT_EQ(statOf(dir.path + "/neu.csv").st_mode & 07777, 0644u);
}

TEST(PosixFileSystem, ReplaceLockIsHeldByOneAtATimeAndItsWaitEndsOnAnInterrupt) {
  TempDir dir;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  InterruptScope interrupts;
  std::string error;
  std::unique_ptr<ReplaceLock> first = fs->lockReplacing(dir.path + "/a.csv", &error);
  ASSERT_TRUE(first) << error;
  std::atomic<bool> secondHeld{false};
  std::thread waiter([&] {
    std::string waitError;
    // Another file name in the same directory, so waiting here shows that the lock covers the
    // directory and not the single file.
    std::unique_ptr<ReplaceLock> second = fs->lockReplacing(dir.path + "/b.csv", &waitError);
    EXPECT_TRUE(second) << waitError;
    secondHeld = true;
  });
  // Gives the waiter time to reach the lock. On a slow machine it may not have got there yet, but
  // then secondHeld is still false, so the delay can never cause a false failure.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(secondHeld) << "one lock per directory";
  first.reset();
  waiter.join();
  EXPECT_TRUE(secondHeld);

  first = fs->lockReplacing(dir.path + "/a.csv", &error);
  ASSERT_TRUE(first) << error;
  std::thread interrupter([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // raise sends the signal to the calling thread, not to the one waiting for the lock. No system
    // call of the waiter is broken off by it, so the wait has to look at the flag by itself.
    raise(SIGINT);
  });
  error = "x";
  // The lock is already held through first, so this call can only wait. Null with an emptied error
  // tells the caller of an interrupt; the "x" set before shows that the call did the emptying.
  EXPECT_FALSE(fs->lockReplacing(dir.path + "/a.csv", &error));
  EXPECT_EQ(error, "") << "interrupted, not failed";
  interrupter.join();
}

TEST(PosixFileSystem, RemoveReplacedTakesOnlyAFileAway) {
  TempDir dir;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  std::string error;
  const std::string path = dir.path + "/a.csv.json";
  testsupport::writeFile(path, "{}");
  std::unique_ptr<AtomicFile> file = fs->createAtomically(path, &error);
  // The new text is complete in its temporary file before the old file is taken away. Between
  // removeReplaced and commit the path names nothing, and the commit must work without a file to
  // replace.
  ASSERT_TRUE(file && file->write("{\"neu\": 1}", &error) && file->prepare(&error)) << error;
  ASSERT_TRUE(file->removeReplaced(&error)) << error;
  EXPECT_FALSE(testsupport::fileExists(path));
  ASSERT_TRUE(file->removeReplaced(&error)) << "nothing there: nothing to do";
  ASSERT_TRUE(file->commit(&error)) << error;
  EXPECT_EQ(readFile(path), "{\"neu\": 1}");
}

TEST(PosixFileSystem, RunningOutOfDescriptorsIsToldFromABadFile) {
  TempDir dir;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  testsupport::writeFile(dir.path + "/datei", "x");
  // Every descriptor the limit allows taken, then one more file to open.
  struct rlimit limit = {};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  struct rlimit low = limit;
  // Only the soft limit is lowered. The hard limit stays, so even an unprivileged process may
  // raise the soft one again afterwards.
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> taken;
  for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
  std::string error;
  // Starts as the opposite of what is expected, so that Exhausted must come from the call. The
  // second half does the same the other way round.
  FailureKind kind = FailureKind::File;
  std::unique_ptr<ReadableFile> file = fs->openForReading(dir.path + "/datei", &error, &kind);
  // The descriptors are given back and the limit is restored before the results are checked, so
  // that a failed check does not leave later tests unable to open files.
  for (int fd : taken) close(fd);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  EXPECT_FALSE(file);
  EXPECT_EQ(kind, FailureKind::Exhausted) << error;
  EXPECT_FALSE(error.empty());
  kind = FailureKind::Exhausted;
  EXPECT_FALSE(fs->openForReading(dir.path + "/fehlt", &error, &kind));
  EXPECT_EQ(kind, FailureKind::File);
}

}  // namespace
}  // namespace biomasse
