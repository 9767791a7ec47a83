// The numbers do not depend on the processor: the same binary writes the same
// table, CSV, long table and per-tree file, byte for byte, when glibc is told
// to act as on a processor without FMA and AVX2 (whose own exp, log and pow
// then take other code paths and round differently in the last place). Both
// precisions.
#include <gtest/gtest.h>

#include "e2e_support.h"
#include "plotgen.h"

using namespace e2e;

namespace {

TEST(SameNumbers, EveryOutputEqualsWithoutTheProcessorsFmaAndAvx2) {
  ScratchDir root;
  const std::string data = root / "Data";
  makeDir(data);
  plotgen::PlotOptions options;
  options.minTrees = 150;
  options.maxTrees = 250;
  ASSERT_TRUE(plotgen::writePlots(data, 200, 7, options));
  const EnvChanges withoutFmaAndAvx2 = {"GLIBC_TUNABLES=glibc.cpu.hwcaps=-FMA,-AVX2"};
  for (const char* precision : {"legacy", "double"}) {
    for (const char* format : {"legacy", "csv", "long"}) {
      SCOPED_TRACE(std::string(precision) + ", " + format);
      // One run with the processor's own paths, one without; the csv run
      // writes the per-tree file too, with every digit of every tree.
      std::string outputs[2], trees[2];
      for (int run = 0; run < 2; ++run) {
        const std::string stem = root / (std::string(run == 0 ? "plain-" : "without-") + precision + "-" + format);
        std::vector<std::string> args = {"-q",       "--display", "none", "--precision", precision,
                                         "--format", format,      "-o",   stem + ".out"};
        if (std::string(format) == "csv") args.insert(args.end(), {"--trees", stem + ".trees.csv"});
        args.push_back(data);
        RunResult result = runProgramWithEnv(BIOMASSE_BINARY, args, "", run == 0 ? EnvChanges{} : withoutFmaAndAvx2);
        ASSERT_EQ(result.exitStatus, 0) << result.err;
        outputs[run] = readFile(stem + ".out");
        if (std::string(format) == "csv") trees[run] = readFile(stem + ".trees.csv");
      }
      if (std::string(format) == "legacy") {
        const std::vector<std::string> a = linesWithoutRunTime(outputs[0]);
        ASSERT_EQ(a.size(), 1u + 200 * 11);
        EXPECT_TRUE(a == linesWithoutRunTime(outputs[1])) << "the tables differ";
      } else {
        ASSERT_FALSE(outputs[0].empty());
        EXPECT_TRUE(outputs[0] == outputs[1]) << "the " << format << " files differ";
      }
      EXPECT_TRUE(trees[0] == trees[1]) << "the per-tree files differ";
    }
  }
}

}  // namespace
