#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/system.h"
#include "test_support.h"

namespace biomasse {
using testsupport::ScratchDir;
using testsupport::writeFile;
namespace {

// Sets an environment variable for the scope, then restores it.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

bool isDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The protocol's fallback folder: $XDG_STATE_HOME/biomasse when that is an
// absolute path, else ~/.local/state/biomasse, made with the levels missing.
TEST(UserStateDirectory, FollowsXdgStateHomeElseHomeAndMakesTheFolder) {
  ScratchDir dir;
  const std::string home = dir.path() + "/home";
  ScopedVariable homeVariable("HOME", home.c_str());
  struct Case {
    const char* state;
    std::string expected;
  };
  const Case cases[] = {
      {nullptr, home + "/.local/state/biomasse"},
      {"relativ/state", home + "/.local/state/biomasse"},  // not absolute: not taken
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state ? c.state : "unset");
    ScopedVariable state("XDG_STATE_HOME", c.state);
    std::string error;
    EXPECT_EQ(userStateDirectory(&error), c.expected);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(isDirectory(c.expected));
  }
  const std::string state = dir.path() + "/zustand";
  ScopedVariable stateVariable("XDG_STATE_HOME", state.c_str());
  std::string error;
  EXPECT_EQ(userStateDirectory(&error), state + "/biomasse");
  EXPECT_TRUE(isDirectory(state + "/biomasse"));
  // A file where the folder should be: the reason, no folder.
  const std::string blocked = dir.path() + "/blockiert";
  ScopedVariable blockedVariable("XDG_STATE_HOME", blocked.c_str());
  writeFile(blocked, "");
  error.clear();
  userStateDirectory(&error);
  EXPECT_NE(error, "");
}

}  // namespace
}  // namespace biomasse
