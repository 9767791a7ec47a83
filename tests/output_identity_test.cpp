// Outputs decided by the file a write would reach, with the real program: a
// table of the ways users and attackers point an output at an input (links of
// every kind, chains, ".." after a link, hard links, bind mounts, standard
// output redirected onto a tree list, a conversion onto its own table), at a
// directory, through a loop of links, through another user's link in a shared
// sticky folder, or at a file the user may not write. Each case checks the
// exit status, the message and that every file is byte for byte as before.
// Then: the temporary files' modes and every rename's folder fsync under
// strace, stale temporary files removed with a note, and the ways Windows
// has onto one file under Wine (hard links, \\?\ paths, short 8.3 names,
// a link Wine sees as a folder, the ::$DATA stream).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "plotgen.h"
#include "wine_support.h"

using namespace e2e;

namespace {

constexpr uid_t Nobody = 65534;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every file under root with its bytes and mode (links by their target).
std::map<std::string, std::string> snapshot(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    std::string path = entry.path().string().substr(root.size());
    struct stat st = {};
    lstat(entry.path().c_str(), &st);
    std::string mode = " mode " + std::to_string(st.st_mode & 07777);
    if (entry.is_symlink()) {
      files[path] = "-> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      files[path] = readFile(entry.path().string()) + mode;
    } else {
      files[path] = "(no file)" + mode;
    }
  }
  return files;
}

// A start directory: D/ with three plots, an earlier table T.txt, a folder
// aus/; readable by everyone, so that a run as another user sees it.
struct Start {
  ScratchDir root;
  Start() {
    makeDir(root / "D");
    makeDir(root / "aus");
    EXPECT_TRUE(plotgen::writePlots(root / "D", 3, 4));
    writeFile(root / "T.txt", "Plot Name\tPeriode\tfr\u00FCherer Lauf\r\n");
    chmod(root.path().c_str(), 0755);
  }
  bool link(const std::string& target, const std::string& name) const {
    return symlink(target.c_str(), (root / name).c_str()) == 0;
  }
};

struct Case {
  const char* name;
  // Makes what the case needs; false: the case cannot be made here (it says why).
  std::function<bool(const Start&, std::string* why)> setup;
  std::string command;  // for /bin/sh in the start directory; $B is the program without a display, $P the program
  int exitStatus;
  std::vector<std::string> says;  // parts of standard error
  bool asNobody = false;          // run as an unprivileged user (needs root)
};

bool always(const Start&, std::string*) { return true; }

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"a link to a tree list as --log",
       [](const Start& s, std::string*) { return s.link("D/Plot_00001.txt", "L1"); },
       "$B --log L1 D",
       2,
       {"--log", "\u201EL1\u201C", "D/Plot_00001.txt", "Es wurde nichts geschrieben"}},
      {"a link to a tree list as the legacy table",
       [](const Start& s, std::string*) { return s.link("D/Plot_00001.txt", "L1"); },
       "$B -o L1 D",
       2,
       {"-o", "\u201EL1\u201C", "D/Plot_00001.txt"}},
      {"a link to a tree list as the csv table",
       [](const Start& s, std::string*) { return s.link("D/Plot_00001.txt", "L1"); },
       "$B --format csv -o L1 D",
       2,
       {"-o", "D/Plot_00001.txt"}},
      {"a chain of links as --trees",
       [](const Start& s, std::string*) {
         return s.link("D/Plot_00002.txt", "L1") && s.link("L1", "L2") && s.link("L2", "L3");
       },
       "$B -o T.txt --trees L3 D",
       2,
       {"--trees", "\u201EL3\u201C", "D/Plot_00002.txt"}},
      {"an absolute link into the data directory as --report",
       [](const Start& s, std::string*) { return s.link(s.root / "D/Plot_00003.txt", "aus/r.html"); },
       "$B --report aus/r.html D",
       2,
       {"--report", "D/Plot_00003.txt"}},
      {"\"..\" after a link that leads into the data directory",
       [](const Start& s, std::string*) {
         makeDir(s.root / "D/unter");
         makeDir(s.root / "X");
         return s.link("../D/unter", "X/lnk");
       },
       "$B --log X/lnk/../Plot_00001.txt D",
       2,
       {"--log", "\u201EX/lnk/../Plot_00001.txt\u201C", "D/Plot_00001.txt"}},
      {"the default table a link to a tree list",
       [](const Start& s, std::string*) { return s.link("Plot_00001.txt", "D/Zdatei_schreiben.txt"); },
       "$B D",
       2,
       {"Ergebnistabelle", "D/Plot_00001.txt"}},
      {"a hard link to a tree list outside the data directory",
       [](const Start& s, std::string*) {
         return link((s.root / "D/Plot_00002.txt").c_str(), (s.root / "H").c_str()) == 0;
       },
       "$B -o H D",
       2,
       {"-o", "\u201EH\u201C", "D/Plot_00002.txt"}},
      {"a bind mount of a tree list",
       [](const Start& s, std::string* why) {
         writeFile(s.root / "aus/b.txt", "");
         if (mount((s.root / "D/Plot_00003.txt").c_str(), (s.root / "aus/b.txt").c_str(), nullptr, MS_BIND, nullptr) ==
             0) {
           return true;
         }
         *why = "no bind mount here (needs root and a mount namespace that allows it)";
         return false;
       },
       "$B --report aus/b.txt D",
       2,
       {"--report", "\u201Eaus/b.txt\u201C", "D/Plot_00003.txt"}},
      {"a bind-mounted file as --report, which cannot be renamed over",
       [](const Start& s, std::string* why) {
         writeFile(s.root / "quelle.html", "alt");
         writeFile(s.root / "aus/b.html", "");
         if (mount((s.root / "quelle.html").c_str(), (s.root / "aus/b.html").c_str(), nullptr, MS_BIND, nullptr) == 0) {
           return true;
         }
         *why = "no bind mount here (needs root and a mount namespace that allows it)";
         return false;
       },
       "$B -o T.txt --report aus/b.html D",
       1,
       {"Bericht", "\u201Eaus/b.html\u201C", "Der Lauf beginnt nicht"}},
      {"the table onto standard output appended to a tree list",
       always,
       "$B -o - D >> D/Plot_00003.txt",
       2,
       {"-o", "\u201E-\u201C", "D/Plot_00003.txt"}},
      {"/dev/stdout appended to a tree list",
       always,
       "$B --report /dev/stdout D >> D/Plot_00001.txt",
       2,
       {"--report", "/dev/stdout", "D/Plot_00001.txt"}},
      {"/proc/self/fd/1 onto a tree list",
       always,
       "$B --log /proc/self/fd/1 D 1<> D/Plot_00002.txt",
       2,
       {"--log", "/proc/self/fd/1", "D/Plot_00002.txt"}},
      {"a conversion onto the table it reads, through standard output",
       always,
       "$P --convert-table T.txt -o - >> T.txt",
       2,
       {"--convert-table", "\u201E-\u201C"}},
      {"a conversion onto a hard link of the table it reads",
       [](const Start& s, std::string*) {
         return link((s.root / "T.txt").c_str(), (s.root / "aus/T2.txt").c_str()) == 0;
       },
       "$P --convert-table T.txt -o aus/T2.txt",
       2,
       {"--convert-table", "aus/T2.txt"}},
      {"the area table as the report",
       [](const Start& s, std::string*) {
         writeFile(s.root / "fl.csv", "Datei;Flaeche\r\nPlot_00001.txt;0,25\r\n");
         return true;
       },
       "$B --flaechen fl.csv --report fl.csv D",
       2,
       {"--report", "Fl\u00E4chentabelle"}},
      {"a directory as --log (found by the open, before the table is touched)",
       [](const Start& s, std::string*) {
         makeDir(s.root / "dd");
         return true;
       },
       "$B -o T.txt --log dd D",
       1,
       {"Protokoll", "\u201Edd\u201C", "Der Lauf beginnt nicht"}},
      {"a directory as --trees, through a link",
       [](const Start& s, std::string*) { return s.link("aus", "zu-aus"); },
       "$B -o T.txt --trees zu-aus D",
       1,
       {"Baumtabelle", "\u201Ezu-aus\u201C", "Der Lauf beginnt nicht"}},
      {"a loop of links",
       [](const Start& s, std::string*) { return s.link("Lb", "La") && s.link("La", "Lb"); },
       "$B -o T.txt --log La D",
       2,
       {"--log", "\u201ELa\u201C", "im Kreis"}},
      {"another user's link in a shared sticky folder, to a private file",
       [](const Start& s, std::string* why) {
         makeDir(s.root / "tmp");
         chmod((s.root / "tmp").c_str(), 01777);
         writeFile(s.root / "geheim", "nur f\u00FCr root\n");
         chmod((s.root / "geheim").c_str(), 0600);
         if (!s.link(s.root / "geheim", "tmp/rep.html")) return false;
         if (lchown((s.root / "tmp/rep.html").c_str(), Nobody, Nobody) == 0) return true;
         *why = "giving a link to another user needs root";
         return false;
       },
       "$B -o T.txt --report tmp/rep.html D",
       2,
       {"--report", "\u201Etmp/rep.html\u201C", "Sticky-Bit", "weder Ihnen noch dem Besitzer"}},
      {"a dangling link in a shared sticky folder",
       [](const Start& s, std::string*) {
         makeDir(s.root / "tmp");
         chmod((s.root / "tmp").c_str(), 01777);
         return s.link(s.root / "aus/neu.txt", "tmp/log.txt");
       },
       "$B -o T.txt --log tmp/log.txt D",
       2,
       {"--log", "\u201Etmp/log.txt\u201C", "keiner vorhandenen Datei"}},
      {"a read-only file as --log, for an unprivileged user",
       [](const Start& s, std::string*) {
         chmod(s.root.path().c_str(), 0777);
         writeFile(s.root / "ro.txt", "schreibgesch\u00FCtzt\n");
         chmod((s.root / "ro.txt").c_str(), 0444);
         chmod((s.root / "T.txt").c_str(), 0666);
         return true;
       },
       "$B -o T.txt --log ro.txt D",
       1,
       {"Protokoll", "\u201Ero.txt\u201C"},
       true},
      {"a folder the user may not write, for an unprivileged user",
       [](const Start& s, std::string*) {
         chmod((s.root / "aus").c_str(), 0755);
         chmod(s.root.path().c_str(), 0777);
         chmod((s.root / "T.txt").c_str(), 0666);
         return true;
       },
       "$B -o T.txt --report aus/r.html D",
       1,
       {"Bericht", "aus/r.html"},
       true},
  };
  return all;
}

TEST(OutputIdentity, EveryWayOntoAnInputOrNoFileIsRefusedAndChangesNothing) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    if (c.asNobody && geteuid() != 0) {
      ADD_FAILURE() << "cannot run as another user without root";  // the tests run as root
      continue;
    }
    Start start;
    std::string why;
    if (!c.setup(start, &why)) {
      std::printf("[  SKIPPED ] %s: %s\n", c.name, why.c_str());
      continue;
    }
    std::map<std::string, std::string> before = snapshot(start.root.path());
    std::string command = std::regex_replace(c.command, std::regex("\\$B"),
                                             std::string(BIOMASSE_BINARY) + " --display none");
    command = std::regex_replace(command, std::regex("\\$P"), std::string(BIOMASSE_BINARY));
    RunResult run;
    if (c.asNobody) {
      ProgramSetup setup;
      setup.asNobody = true;
      run = runProgramWithSetup("/bin/sh", {"-c", command}, start.root.path(), setup);
    } else {
      run = runProgram("/bin/sh", {"-c", command}, start.root.path());
    }
    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
    if (c.exitStatus == 2) {
      EXPECT_TRUE(contains(run.err, "Fehler im Aufruf")) << run.err;
    }
    for (const std::string& part : c.says) EXPECT_TRUE(contains(run.err, part)) << part << " in: " << run.err;
    EXPECT_EQ(snapshot(start.root.path()), before) << "a file changed";
    EXPECT_EQ(fileExists(start.root / "D/Zdatei_schreiben.txt"), before.count("/D/Zdatei_schreiben.txt") == 1);
    for (const char* mounted : {"aus/b.txt", "aus/b.html"}) umount2((start.root / mounted).c_str(), MNT_DETACH);
  }
}

// What is still allowed: an output through standard output redirected to a
// new file, the user's own link to a file, standard output into a pipe, also
// as /dev/stdout.
TEST(OutputIdentity, StandardOutputAndOwnLinksStillReachTheirFiles) {
  Start start;
  ASSERT_TRUE(start.link("aus/ziel.html", "bericht.html"));
  writeFile(start.root / "aus/ziel.html", "alt");
  const std::string b = std::string(BIOMASSE_BINARY) + " --display none -q";
  RunResult run = runProgram("/bin/sh",
                             {"-c", b + " -o T.txt --report bericht.html --log /dev/stdout D > aus/protokoll.txt"},
                             start.root.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(contains(readFile(start.root / "aus/ziel.html"), "</html>"));
  EXPECT_TRUE(std::filesystem::is_symlink(start.root / "bericht.html"));
  EXPECT_FALSE(readFile(start.root / "aus/protokoll.txt").empty());
  RunResult piped = runProgram("/bin/sh", {"-c", b + " --format csv -o - D | head -c 6"}, start.root.path());
  EXPECT_EQ(piped.exitStatus, 0) << piped.err;
  EXPECT_EQ(piped.out, "Datei,");
  // /dev/stdout leads to a pipe, which has no name a link's text could show.
  RunResult report = runProgram("/bin/sh", {"-c", b + " -o T.txt --report /dev/stdout D | tail -c 8"},
                                start.root.path());
  EXPECT_EQ(report.exitStatus, 0) << report.err;
  EXPECT_EQ(report.out, "</html>\n");
}

// A process id that runs no process now: a child's, once it has ended.
pid_t endedProcess() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  int status = 0;
  waitpid(pid, &status, 0);
  return pid;
}

TEST(OutputIdentity, StaleTemporaryFilesOfEndedRunsGoWithANoteAndOthersStay) {
  Start start;
  const std::string log = start.root / "aus/l.txt";
  const std::string stale = log + ".tmp-" + std::to_string(endedProcess()) + "-0";
  const std::string running = log + ".tmp-" + std::to_string(getpid()) + "-7";  // this test runs
  const std::string foreign = log + ".tmp-x-1";                                 // not of our pattern
  for (const std::string& path : {stale, running, foreign}) writeFile(path, "halb");
  RunResult run = runBiomasse({"--display", "none", "-o", start.root / "T.txt", "--log", log, start.root / "D"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_FALSE(fileExists(stale));
  EXPECT_TRUE(fileExists(running));
  EXPECT_TRUE(fileExists(foreign));
  EXPECT_TRUE(contains(run.err, "Zwischendatei")) << run.err;
  EXPECT_TRUE(contains(readFile(log), stale.substr(stale.rfind('/') + 1))) << "noted in the log";
}

// The system calls of a run, as strace -f -y shows them.
std::vector<std::string> trace(const std::string& strace, const std::string& calls,
                               const std::vector<std::string>& args, const std::string& traceFile) {
  std::vector<std::string> command = {"-f", "-y", "-qq", "-e", "trace=" + calls, "-o", traceFile, BIOMASSE_BINARY};
  command.insert(command.end(), args.begin(), args.end());
  RunResult run = runProgram(strace, command);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  return splitLines(readFile(traceFile));
}

bool traceable(std::string* strace) {
  *strace = findOnPath("strace");
#if defined(__SANITIZE_ADDRESS__)
  return false;  // LeakSanitizer refuses to run under ptrace
#else
  return !strace->empty();
#endif
}

// A 0600 table: its temporary file, and the new description's, are created
// 0600 from the first moment (no window in which others may read them), and
// the description ends 0600 like the table.
TEST(OutputIdentity, TemporaryFilesAreCreatedNoMoreReadableThanTheFileTheyReplace) {
  std::string strace;
  if (!traceable(&strace)) GTEST_SKIP() << "no strace, or a sanitized program";
  Start start;
  const std::string csv = start.root / "priv.csv", log = start.root / "aus/l.txt";
  writeFile(csv, "alt");
  chmod(csv.c_str(), 0600);
  writeFile(log, "alt");
  chmod(log.c_str(), 0640);
  std::vector<std::string> lines = trace(strace, "openat,fchmod",
                                         {"--display", "none", "--format", "csv", "-o", csv, "--log", log, "--report",
                                          start.root / "aus/r.html", start.root / "D"},
                                         start.root / "trace");
  // openat(3</dir>, "NAME.tmp-PID-N", O_WRONLY|O_CREAT|..., 0600) = 4</dir/NAME.tmp-PID-N>
  const std::regex create("openat\\([^,]*, \"([^\"]*\\.tmp-[0-9]+-[0-9]+)\", [^,]*O_CREAT[^,]*, (0[0-7]+)\\)");
  std::map<std::string, int> createdMode;
  for (const std::string& line : lines) {
    std::smatch match;
    if (std::regex_search(line, match, create)) {
      std::string name = match[1].str();
      createdMode[name.substr(0, name.find(".tmp-"))] = std::stoi(match[2].str(), nullptr, 8);
    }
  }
  ASSERT_EQ(createdMode.count("priv.csv"), 1u) << "the table's temporary file under strace";
  EXPECT_EQ(createdMode["priv.csv"] & ~0600, 0) << std::oct << createdMode["priv.csv"];
  EXPECT_EQ(createdMode["priv.csv.json"] & ~0600, 0) << std::oct << createdMode["priv.csv.json"];
  EXPECT_EQ(createdMode["l.txt"] & ~0640, 0) << std::oct << createdMode["l.txt"];
  EXPECT_EQ(createdMode["r.html"], 0666) << "a new file: what the umask gives";
  struct stat st = {};
  ASSERT_EQ(stat((csv + ".json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the description takes the table's mode";
  ASSERT_EQ(stat(log.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// After every rename, and after the table is created, its folder is made
// durable (the new name survives a power cut).
TEST(OutputIdentity, EveryRenameAndNewTableIsFollowedByAnFsyncOfItsFolder) {
  std::string strace;
  if (!traceable(&strace)) GTEST_SKIP() << "no strace, or a sanitized program";
  Start start;
  // The outputs in three folders, one of them reached through a link.
  makeDir(start.root / "aus/b");
  makeDir(start.root / "c");
  ASSERT_TRUE(start.link("c", "zu-c"));
  const std::string folder = std::filesystem::canonical(start.root.path()).string();
  std::vector<std::string> lines = trace(
      strace, "fsync,fdatasync,rename,renameat,renameat2",
      {"--display", "none", "--format", "csv", "-o", start.root / "t.csv", "--log", start.root / "aus/b/l.txt",
       "--report", start.root / "zu-c/r.html", start.root / "D"},
      start.root / "trace");
  const std::regex sync("(?:fsync|fdatasync)\\([0-9]+<([^>]*)>\\) += 0");
  const std::regex rename("rename(?:at2?)?\\((?:[0-9]+<([^>]*)>, )?\"[^\"]*\", (?:[0-9]+<([^>]*)>, )?\"([^\"]*)\"");
  std::vector<std::string> pending;  // folders renamed in, not synced since
  std::set<std::string> renamedIn;
  for (const std::string& line : lines) {
    std::smatch match;
    if (std::regex_search(line, match, rename)) {
      std::string dir = match[2].matched ? match[2].str() : match[3].str().substr(0, match[3].str().rfind('/'));
      pending.push_back(dir);
      renamedIn.insert(dir);
    } else if (std::regex_search(line, match, sync)) {
      std::erase(pending, match[1].str());
    }
  }
  EXPECT_EQ(renamedIn, (std::set<std::string>{folder, folder + "/aus/b", folder + "/c"}));
  EXPECT_TRUE(pending.empty()) << "renamed without an fsync of the folder after: " << pending.front();

  std::vector<std::string> legacy = trace(strace, "fsync,fdatasync",
                                          {"--display", "none", "-o", start.root / "aus/neu.txt", start.root / "D"},
                                          start.root / "trace2");
  bool folderSynced = false;
  for (const std::string& line : legacy) folderSynced = folderSynced || contains(line, "<" + folder + "/aus>)");
  EXPECT_TRUE(folderSynced) << "the new table's folder made durable";
}

// The Windows program under Wine, in the start directory.
RunResult runWindows(const std::string& arguments, const std::string& cwd) {
  return runProgramWithEnv("/bin/sh", {"-c", "wine \"$0\" --display none " + arguments, windowsProgram()}, cwd,
                           {"WINEDEBUG=-all"});
}

// A path as Windows programs see it under Wine (drive Z: is the root).
std::string windowsPath(const std::string& path) {
  std::string windows = "Z:" + path;
  for (char& c : windows) c = c == '/' ? '\\' : c;
  return windows;
}

// Each way Windows has of naming an input, given as an output: refused, the
// input as it was. Wine makes no junctions (mklink /J fails in Wine 8), so
// the folder link is a host link, which Wine follows as Windows follows a
// junction. Wine has no file streams either: "::$DATA", on Windows the file
// itself, is a file of its own there, and the input must stay as it was.
TEST(WineOutputIdentity, EveryWindowsNameOfAnInputIsRefusedAndChangesNothing) {
  std::string why = wineMissing();
  if (!why.empty()) GTEST_SKIP() << why;
  Start start;
  ASSERT_EQ(link((start.root / "D/Plot_00001.txt").c_str(), (start.root / "hart.txt").c_str()), 0);
  ASSERT_TRUE(start.link("D", "zu-D"));
  RunResult shortName = runProgramWithEnv("/bin/sh",
                                          {"-c", "wine cmd /c \"for %I in (D\\Plot_00002.txt) do @echo %~sI\""},
                                          start.root.path(), {"WINEDEBUG=-all"});
  std::string shortPath = shortName.out.substr(0, shortName.out.find_first_of("\r\n"));
  ASSERT_NE(shortPath.find('~'), std::string::npos) << "no short name: " << shortName.out << shortName.err;
  struct WindowsCase {
    const char* name;
    std::string arguments;
    std::string input;
  };
  const std::vector<WindowsCase> windowsCases = {
      {"a hard link as -o", "-o hart.txt D", "Plot_00001.txt"},
      {"the \\\\?\\ form as --log", "-o T.txt --log '\\\\?\\" + windowsPath(start.root / "D/Plot_00003.txt") + "' D",
       "Plot_00003.txt"},
      {"the short 8.3 name as --report", "-o T.txt --report '" + shortPath + "' D", "Plot_00002.txt"},
      {"through a linked folder as --trees", "-o T.txt --trees 'zu-D\\Plot_00001.txt' D", "Plot_00001.txt"},
  };
  for (const WindowsCase& c : windowsCases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> before = snapshot(start.root.path());
    RunResult run = runWindows(c.arguments, start.root.path());
    EXPECT_EQ(run.exitStatus, 2) << run.err;
    EXPECT_TRUE(contains(run.err, "Fehler im Aufruf")) << run.err;
    EXPECT_TRUE(contains(run.err, c.input)) << run.err;
    EXPECT_EQ(snapshot(start.root.path()), before);
  }
  const std::string input = readFile(start.root / "D/Plot_00001.txt");
  RunResult stream = runWindows("-o T.txt --log 'D\\Plot_00001.txt::$DATA' D", start.root.path());
  EXPECT_EQ(readFile(start.root / "D/Plot_00001.txt"), input) << stream.err;
}

// A read-only file (attrib +R) is not replaced, whoever runs the program; a
// stale temporary file of an ended process goes with a note.
TEST(WineOutputIdentity, AReadOnlyFileIsKeptAndStaleTemporaryFilesGo) {
  std::string why = wineMissing();
  if (!why.empty()) GTEST_SKIP() << why;
  Start start;
  writeFile(start.root / "aus/ro.txt", "schreibgesch\u00FCtzt");
  RunResult attrib = runProgramWithEnv("/bin/sh", {"-c", "wine cmd /c 'attrib +R aus\\ro.txt'"}, start.root.path(),
                                       {"WINEDEBUG=-all"});
  ASSERT_EQ(attrib.exitStatus, 0) << attrib.err;
  std::map<std::string, std::string> before = snapshot(start.root.path());
  RunResult readOnly = runWindows("-o T.txt --log 'aus\\ro.txt' D", start.root.path());
  EXPECT_EQ(readOnly.exitStatus, 1) << readOnly.err;
  EXPECT_TRUE(contains(readOnly.err, "Protokoll")) << readOnly.err;
  EXPECT_EQ(snapshot(start.root.path()), before);

  // Process ids under Windows and Wine are multiples of 4: 99999 runs nothing.
  const std::string stale = start.root / "aus/l.txt.tmp-99999-0";
  writeFile(stale, "halb");
  RunResult run = runWindows("-o T.txt --log 'aus\\l.txt' D", start.root.path());
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_FALSE(fileExists(stale));
  EXPECT_TRUE(contains(run.err, "Zwischendatei")) << run.err;
}

}  // namespace
