#include "platform/append_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/interrupt.h"

namespace biomasse {
namespace {

struct TempDir {
  std::string path;
  TempDir() {
    char pattern[] = "/tmp/append-file-test-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(AppendFile, SecondWriterFindsTheLockTakenUntilTheFirstCloses) {
  TempDir dir;
  std::string path = dir.path + "/tabelle.txt";
  std::string error;
  AppendFile first, second;
  ASSERT_TRUE(first.open(path, &error)) << error;
  ASSERT_TRUE(second.open(path, &error)) << error;
  EXPECT_EQ(first.lock(false, &error), LockStatus::Locked);
  EXPECT_EQ(second.lock(false, &error), LockStatus::Busy);
  ASSERT_TRUE(first.append("a\r\n", &error));
  ASSERT_TRUE(first.close(&error));
  EXPECT_EQ(second.lock(false, &error), LockStatus::Locked);
  ASSERT_TRUE(second.append("b\r\n", &error));
  EXPECT_EQ(contents(path), "a\r\nb\r\n");
}

TEST(AppendFile, WaitForTheLockEndsWhenTheRunIsInterrupted) {
  TempDir dir;
  std::string path = dir.path + "/tabelle.txt";
  std::string error;
  AppendFile holder, waiter;
  ASSERT_TRUE(holder.open(path, &error));
  ASSERT_TRUE(waiter.open(path, &error));
  ASSERT_EQ(holder.lock(false, &error), LockStatus::Locked);
  InterruptScope interrupts;
  std::thread signaller([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(getpid(), SIGTERM);
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(waiter.lock(true, &error), LockStatus::Interrupted);
  signaller.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(AppendFile, NothingToLockOnWhatIsNoRegularFile) {
  std::string error;
  for (const char* path : {"-", "/dev/null"}) {
    SCOPED_TRACE(path);
    AppendFile file;
    ASSERT_TRUE(file.open(path, &error)) << error;
    EXPECT_EQ(file.lock(false, &error), LockStatus::Locked);
    EXPECT_TRUE(file.stillAtPath(&error));
  }
}

TEST(AppendFile, StillAtPathTellsWhenThePathNoLongerNamesTheFile) {
  struct Case {
    const char* name;
    void (*change)(const std::string& path);
    bool stillThere;
  };
  const Case cases[] = {
      {"untouched", [](const std::string&) {}, true},
      {"removed", [](const std::string& path) { unlink(path.c_str()); }, false},
      {"renamed away", [](const std::string& path) { rename(path.c_str(), (path + ".alt").c_str()); }, false},
      {"replaced",
       [](const std::string& path) {
         std::ofstream(path + ".neu") << "x";
         rename((path + ".neu").c_str(), path.c_str());
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.path + "/tabelle.txt";
    std::string error;
    AppendFile file;
    ASSERT_TRUE(file.open(path, &error));
    c.change(path);
    EXPECT_EQ(file.stillAtPath(&error), c.stillThere);
    if (!c.stillThere) {
      EXPECT_FALSE(error.empty());
    }
  }
}

}  // namespace
}  // namespace biomasse
