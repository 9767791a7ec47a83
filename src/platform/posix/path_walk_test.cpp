// The way to an output walked as the kernel walks it: one table of paths in a
// scratch tree, each with the kind found and the file or folder it reaches.
#include "platform/posix/path_walk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace biomasse::posix {
namespace {

FileIdentity identityOf(const std::string& path) {
  struct stat st = {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), true};
}

TEST(PathWalk, EachWayReachesWhatTheKernelWouldOpen) {
  testsupport::ScratchDir scratch;
  const std::string root = scratch.path();
  namespace fs = std::filesystem;
  fs::create_directories(root + "/d/unter");
  fs::create_directory(root + "/x");
  testsupport::writeFile(root + "/d/f.txt", "f");
  fs::create_symlink("d/f.txt", root + "/l1");
  fs::create_symlink("l1", root + "/l2");
  fs::create_symlink(root + "/d", root + "/abs");
  fs::create_symlink("../d/unter", root + "/x/lnk");
  fs::create_symlink("d/neu.txt", root + "/dangling");
  fs::create_symlink("la", root + "/lb");
  fs::create_symlink("lb", root + "/la");
  fs::create_directory(root + "/tmp");
  chmod((root + "/tmp").c_str(), 01777);
  fs::create_symlink(root + "/d/f.txt", root + "/tmp/own");
  fs::create_symlink(root + "/d/neu.txt", root + "/tmp/own-dangling");
  fs::create_symlink(root + "/d/f.txt", root + "/tmp/foreign");
  const bool foreign = lchown((root + "/tmp/foreign").c_str(), 65534, 65534) == 0;
  const int open = ::open((root + "/d/f.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(open, 0);

  struct Case {
    std::string path;
    OutputKind kind;
    std::string reaches;  // File, Directory: what is there; New: the folder; "" nothing to compare
    std::string name = "";
  };
  const std::vector<Case> cases = {
      {root + "/d/f.txt", OutputKind::File, root + "/d/f.txt", "f.txt"},
      {root + "/l2", OutputKind::File, root + "/d/f.txt", "f.txt"},
      {root + "/abs/f.txt", OutputKind::File, root + "/d/f.txt", "f.txt"},
      {root + "/x/lnk/../f.txt", OutputKind::File, root + "/d/f.txt", "f.txt"},  // ".." from where the link led
      {root + "/x/lnk/../neu.txt", OutputKind::New, root + "/d", "neu.txt"},
      {root + "/dangling", OutputKind::New, root + "/d", "neu.txt"},
      {root + "/d/", OutputKind::Directory, root + "/d"},
      {root + "/d/f.txt/", OutputKind::Unreachable, ""},
      {root + "/fehlt/neu.txt", OutputKind::Unreachable, ""},
      {root + "/la", OutputKind::Loop, ""},
      {root + "/tmp/own", OutputKind::File, root + "/d/f.txt", "f.txt"},
      {root + "/tmp/own-dangling", OutputKind::SharedLink, ""},
      {"/proc/self/fd/" + std::to_string(open), OutputKind::File, root + "/d/f.txt", "f.txt"},
      {"/dev/null", OutputKind::Special, "/dev/null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    WalkedPath walked = walkOutputPath(c.path);
    EXPECT_EQ(static_cast<int>(walked.place.kind), static_cast<int>(c.kind)) << walked.place.reason;
    if (c.kind == OutputKind::New) {
      EXPECT_EQ(walked.place.folder, identityOf(c.reaches));
    } else if (!c.reaches.empty()) {
      EXPECT_EQ(walked.place.identity, identityOf(c.reaches));
    }
    EXPECT_EQ(walked.place.name, c.name);
    EXPECT_EQ(walked.folder >= 0, c.kind == OutputKind::File || c.kind == OutputKind::New);
  }
  if (foreign) {
    WalkedPath walked = walkOutputPath(root + "/tmp/foreign");
    EXPECT_EQ(static_cast<int>(walked.place.kind), static_cast<int>(OutputKind::SharedLink));
    EXPECT_EQ(walked.place.link, root + "/tmp/foreign");
    EXPECT_FALSE(walked.place.dangling);
  }
  ::close(open);
}

}  // namespace
}  // namespace biomasse::posix
