// Loading a module: a real one built for the test (TEST_MODULE), and the
// ways a path can fail.
#include "platform/loadable_module.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace biomasse {
namespace {

TEST(LoadableModule, FindsTheFunctionOfARealModule) {
  void* function = nullptr;
  std::string reason;
  ASSERT_EQ(loadModuleFunction(TEST_MODULE, "biomasseTestModuleAnswer", &function, &reason), ModuleLoad::Loaded)
      << reason;
  EXPECT_EQ(reinterpret_cast<int (*)()>(function)(), 42);
  // Loading it again gives the same module, still loaded.
  void* again = nullptr;
  ASSERT_EQ(loadModuleFunction(TEST_MODULE, "biomasseTestModuleAnswer", &again, &reason), ModuleLoad::Loaded);
  EXPECT_EQ(again, function);
}

TEST(LoadableModule, TellsAMissingFileFromOneThatCannotBeLoaded) {
  testsupport::ScratchDir dir;
  testsupport::writeFile(dir / "kein-elf.so", "Das ist kein Programmcode.\n");
  testsupport::writeFile(dir / "datei", "");
  struct Case {
    std::string name;
    std::string path;
    const char* symbol;
    ModuleLoad expected;
    std::string inReason;  // part of the reason, where it matters
  };
  std::vector<Case> cases = {
      {"no file", dir / "fehlt.so", "f", ModuleLoad::Missing, ""},
      {"no directory", dir / "fehlt/modul.so", "f", ModuleLoad::Missing, ""},
      {"a file as directory", dir / "datei/modul.so", "f", ModuleLoad::Missing, ""},
      {"not a shared object", dir / "kein-elf.so", "f", ModuleLoad::Unusable, ""},
      {"no such function", TEST_MODULE, "biomasseNoSuchFunction", ModuleLoad::Unusable, "biomasseNoSuchFunction"},
      // Never searched for on the loader's paths or in the working directory.
      {"bare name", "libm.so.6", "cos", ModuleLoad::Unusable, ""},
      {"relative path", "./biomasse-window.so", "f", ModuleLoad::Unusable, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* function = nullptr;
    std::string reason;
    EXPECT_EQ(loadModuleFunction(c.path, c.symbol, &function, &reason), c.expected);
    if (c.expected == ModuleLoad::Unusable) {
      EXPECT_FALSE(reason.empty());
      EXPECT_NE(reason.find(c.inReason), std::string::npos) << reason;
      EXPECT_NE(reason.rfind(c.path + ":", 0), 0u) << "the path is the caller's to name: " << reason;
    }
  }
}

}  // namespace
}  // namespace biomasse
