// The outputs as users point them at things: the null device and FIFOs
// (written into, never replaced), files of their own with restricted
// permissions (kept), runs onto one CSV at once (a table and description of
// one run), a process without file descriptors left (a failure, not skipped
// input), and every replaced output made durable before its rename (seen
// through strace).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"

using namespace e2e;

namespace {

constexpr int TimeoutMs = 120000;

// A program built with the sanitizers cannot be traced (LeakSanitizer refuses
// to run under ptrace), and their run time itself needs descriptors (it
// checks memory through a pipe), so a descriptor limit hits it first.
constexpr bool Sanitized = ProgramHasAddressSanitizer;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Reads a FIFO until its writer closes it, or gives up after timeoutMs (so
// that a FIFO nobody writes does not hold the test up forever).
std::string readFifo(const std::string& path, int timeoutMs) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "";
  std::string bytes;
  for (int waited = 0; waited < timeoutMs;) {
    struct pollfd ready = {fd, POLLIN, 0};
    if (poll(&ready, 1, 50) == 0) {
      waited += 50;
      continue;
    }
    char buffer[65536];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) bytes.append(buffer, static_cast<size_t>(n));
    if (n == 0 && (ready.revents & POLLHUP)) break;  // the writer came and went
    if (n < 0 && errno != EAGAIN) break;
  }
  close(fd);
  return bytes;
}

struct stat statOf(const std::string& path) {
  struct stat st = {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

TEST(OutputFiles, NullDeviceAndFifoAtTheOutputsPathsAreWrittenAndLeftInPlace) {
  PlotDir dir(4, smallPlots());
  const std::string null = dir.root / "null";
  if (mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "mknod needs root";
  RunResult run = runBiomasse(
      {"--display", "none", "--log", null, "--report", null, "--trees", null, "-o", dir.root / "t.txt", dir.data});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  RunResult csv = runBiomasse({"--display", "none", "--format", "csv", "-o", null, dir.data});
  ASSERT_EQ(csv.exitStatus, 0) << csv.err;
  EXPECT_TRUE(S_ISCHR(statOf(null).st_mode)) << "the device is still there";
  EXPECT_EQ(statOf(null).st_rdev, makedev(1, 3));
  EXPECT_TRUE(temporaryFilesOf(null).empty());
  EXPECT_TRUE(contains(readFile(null + ".json"), "\"rows\": 44")) << "the description beside it, a file";

  // A report into a FIFO that a reader empties: the whole page arrives.
  const std::string fifo = dir.root / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string page;
  std::thread reader([&] { page = readFifo(fifo, 20000); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the reader opens it first
  RunResult report = runBiomasse({"--display", "none", "--report", fifo, "-o", dir.root / "t.txt", dir.data});
  reader.join();
  EXPECT_EQ(report.exitStatus, 0) << report.err;
  EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));
  EXPECT_TRUE(contains(page, "<html")) << page.substr(0, 200);
  EXPECT_TRUE(contains(page, "</html>"));

  // A FIFO nobody reads: an error at once, before the table is touched.
  RunResult unread = runBiomasse({"--display", "none", "--log", fifo, "-o", dir.root / "u.txt", dir.data});
  EXPECT_EQ(unread.exitStatus, 1);
  EXPECT_TRUE(contains(unread.err, "Das Protokoll")) << unread.err;
  EXPECT_FALSE(fileExists(dir.root / "u.txt"));
}

TEST(OutputFiles, OutputsAreWrittenThroughLinksWhichStayLinks) {
  PlotDir dir(3, smallPlots());
  makeDir(dir.root / "ziel");
  // A link to a file, one whose target is not there yet, and one like
  // /dev/stdout (to /proc/self/fd/1), with standard output a file: the report
  // must land in that file, and no link may become a file.
  ASSERT_EQ(symlink("ziel/bericht.html", (dir.root / "bericht.html").c_str()), 0);
  ASSERT_EQ(symlink("ziel/neu.txt", (dir.root / "protokoll.txt").c_str()), 0);
  ASSERT_EQ(symlink("/proc/self/fd/1", (dir.root / "stdout").c_str()), 0);
  writeFile(dir.root / "ziel/bericht.html", "alt");
  RunResult run = runBiomasse({"--display", "none", "-q", "--report", dir.root / "bericht.html", "--log",
                               dir.root / "protokoll.txt", "--trees", dir.root / "stdout", "-o", dir.root / "t.txt",
                               dir.data});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  for (const char* link : {"bericht.html", "protokoll.txt", "stdout"}) {
    EXPECT_TRUE(S_ISLNK(statOf(dir.root / link).st_mode)) << link << " is still a link";
  }
  EXPECT_TRUE(contains(readFile(dir.root / "ziel/bericht.html"), "</html>"));
  EXPECT_FALSE(readFile(dir.root / "ziel/neu.txt").empty());
  EXPECT_EQ(run.out.rfind("Datei,", 0), 0u) << "the per-tree file went to standard output: " << run.out.substr(0, 80);
}

TEST(OutputFiles, ReplacedOutputsKeepTheirPermissionBitsAndGroup) {
  PlotDir dir(3, smallPlots());
  const std::string csv = dir.root / "t.csv", log = dir.root / "l.txt", report = dir.root / "r.html",
                    trees = dir.root / "b.csv";
  std::map<std::string, mode_t> modes = {{csv, 0600}, {log, 0640}, {report, 0604}, {trees, 0660}};
  gid_t group = geteuid() == 0 ? 4321 : getegid();
  for (const auto& [path, mode] : modes) {
    writeFile(path, "alt\n");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    ASSERT_EQ(chown(path.c_str(), static_cast<uid_t>(-1), group), 0);
  }
  RunResult run = runBiomasse({"--display", "none", "--format", "csv", "-o", csv, "--log", log, "--report", report,
                               "--trees", trees, dir.data});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  for (const auto& [path, mode] : modes) {
    SCOPED_TRACE(path);
    EXPECT_NE(readFile(path), "alt\n") << "written anew";
    EXPECT_EQ(statOf(path).st_mode & 07777, mode);
    EXPECT_EQ(statOf(path).st_gid, group);
  }
}

// The number in "rows": N of a description, or -1.
int64_t rowsOfDescription(const std::string& json) {
  std::smatch match;
  if (!std::regex_search(json, match, std::regex("\"rows\": *([0-9]+)"))) return -1;
  return std::stoll(match[1]);
}

TEST(OutputFiles, RunsOntoOneCsvAtOnceLeaveTheTableAndDescriptionOfOneRun) {
  constexpr int Runs = 8, Rounds = 25;
  ScratchDir root;
  // Each run its own number of plots, so that each has its own row count.
  std::vector<std::unique_ptr<PlotDir>> dirs;
  for (int i = 0; i < Runs; ++i) dirs.push_back(std::make_unique<PlotDir>(i + 1, smallPlots(), 100 + i));
  const std::string csv = root / "gemeinsam.csv";
  int mismatches = 0;
  for (int round = 0; round < Rounds; ++round) {
    std::vector<std::unique_ptr<BackgroundProgram>> runs;
    for (int i = 0; i < Runs; ++i) {
      runs.push_back(std::make_unique<BackgroundProgram>(
          BIOMASSE_BINARY,
          std::vector<std::string>{"--display", "none", "-j", "1", "--format", "csv", "-o", csv,
                                   dirs[static_cast<size_t>(i)]->data},
          "", EnvChanges{}));
    }
    for (auto& run : runs) {
      RunResult result;
      ASSERT_TRUE(run->wait(TimeoutMs, &result));
      ASSERT_EQ(result.exitStatus, 0) << result.err;
    }
    int64_t tableRows = static_cast<int64_t>(splitLines(readFile(csv)).size()) - 1;
    int64_t described = rowsOfDescription(readFile(csv + ".json"));
    if (tableRows != described) {
      ++mismatches;
      ADD_FAILURE() << "round " << round << ": the table has " << tableRows << " rows, its description says "
                    << described;
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_TRUE(temporaryFilesOf(csv).empty());
}

// A run under a descriptor limit, set by a shell for the run alone as a
// user's ulimit would.
RunResult runWithDescriptorLimit(int limit, const std::vector<std::string>& args) {
  std::vector<std::string> command = {"-c", "ulimit -n " + std::to_string(limit) + " && exec \"$0\" \"$@\"",
                                      BIOMASSE_BINARY};
  command.insert(command.end(), args.begin(), args.end());
  return runProgram("/bin/sh", command);
}

TEST(OutputFiles, RunningOutOfFileDescriptorsFailsTheRunAtItsLastWholeFile) {
  if (Sanitized) GTEST_SKIP() << "the sanitizers' run time needs descriptors of its own";
  PlotDir dir(300, smallPlots());
  const std::string table = dir.root / "t.txt";
  // The fewest descriptors a run with one worker needs: then one less leaves
  // none for a tree list, whatever the workers' timing.
  int enough = 0;
  for (int limit = 4; limit <= 32 && enough == 0; ++limit) {
    if (runWithDescriptorLimit(limit, {"--display", "none", "-j", "1", "-o", table, dir.data}).exitStatus == 0) {
      enough = limit;
    }
  }
  ASSERT_GT(enough, 0);
  writeFile(table, "");
  RunResult run = runWithDescriptorLimit(enough - 1, {"--display", "none", "-j", "8", "-o", table, dir.data});
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  EXPECT_TRUE(contains(run.err, "die Mittel dazu fehlen")) << run.err;
  EXPECT_FALSE(contains(run.err, "nicht gelesen werden (")) << "no file is skipped as bad: " << run.err;
  std::smatch done;
  ASSERT_TRUE(std::regex_search(run.err, done, std::regex("fertig: ([0-9]+) von 300 Dateien"))) << run.err;
  std::string bytes = readFile(table);
  EXPECT_EQ(tableProblem(bytes), "");
  EXPECT_EQ(splitLines(bytes).size(), 1 + 11 * std::stoul(done[1])) << "the table ends at its last whole file";
}

// What strace -f -y shows of the run: fsync(FD</path>) and renames.
struct SyncsAndRenames {
  std::vector<std::string> events;  // "sync PATH" and "rename FROM TO", in order
};

SyncsAndRenames traceRun(const std::string& strace, const std::vector<std::string>& args, const std::string& trace) {
  std::vector<std::string> command = {
      "-f", "-y", "-qq", "-e", "trace=fsync,fdatasync,rename,renameat,renameat2", "-o", trace, BIOMASSE_BINARY};
  command.insert(command.end(), args.begin(), args.end());
  RunResult run = runProgram(strace, command);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  SyncsAndRenames result;
  const std::regex sync("(?:fsync|fdatasync)\\([0-9]+<([^>]*)>\\) += 0");
  // rename("FROM", "TO"), or renameat(FD</DIR>, "FROM", FD</DIR>, "TO") in a folder held open.
  const std::regex rename(
      "rename(?:at2?)?\\((?:(?:AT_FDCWD|[0-9]+<([^>]*)>), )?\"([^\"]*)\", (?:(?:AT_FDCWD|[0-9]+<([^>]*)>), "
      ")?\"([^\"]*)\""
      "(?:, [^)]*)?\\) += 0");
  auto inFolder = [](const std::ssub_match& folder, const std::ssub_match& name) {
    return folder.matched && name.str()[0] != '/' ? folder.str() + "/" + name.str() : name.str();
  };
  for (const std::string& line : splitLines(readFile(trace))) {
    std::smatch match;
    if (std::regex_search(line, match, sync)) result.events.push_back("sync " + match[1].str());
    if (std::regex_search(line, match, rename))
      result.events.push_back("rename " + inFolder(match[1], match[2]) + " " + inFolder(match[3], match[4]));
  }
  return result;
}

TEST(OutputFiles, TheTableAndEveryReplacedOutputAreDurableBeforeTheirRename) {
  std::string strace = findOnPath("strace");
  if (strace.empty()) GTEST_SKIP() << "no strace";
  if (Sanitized) GTEST_SKIP() << "a sanitized program cannot be traced";
  PlotDir dir(5, smallPlots());
  const std::string csv = dir.root / "t.csv", log = dir.root / "l.txt", report = dir.root / "r.html",
                    trees = dir.root / "b.csv", table = dir.root / "t.txt";
  writeFile(csv, "alt");  // one replaced, the others new
  SyncsAndRenames csvRun = traceRun(strace,
                                    {"--display", "none", "-j", "4", "--format", "csv", "-o", csv, "--log", log,
                                     "--report", report, "--trees", trees, dir.data},
                                    dir.root / "trace1");
  std::set<std::string> renamed;
  for (size_t i = 0; i < csvRun.events.size(); ++i) {
    const std::string& event = csvRun.events[i];
    if (event.rfind("rename ", 0) != 0) continue;
    std::string from = event.substr(7, event.find(' ', 7) - 7), to = event.substr(event.find(' ', 7) + 1);
    renamed.insert(to);
    bool synced = false;
    for (size_t j = 0; j < i; ++j) synced = synced || csvRun.events[j] == "sync " + from;
    EXPECT_TRUE(synced) << from << " renamed to " << to << " without an fsync before";
  }
  EXPECT_EQ(renamed, (std::set<std::string>{csv, csv + ".json", log, report, trees}));

  SyncsAndRenames legacyRun = traceRun(strace, {"--display", "none", "-j", "4", "-o", table, dir.data},
                                       dir.root / "trace2");
  EXPECT_NE(std::find(legacyRun.events.begin(), legacyRun.events.end(), "sync " + table), legacyRun.events.end())
      << "the table is made durable";
}

}  // namespace
