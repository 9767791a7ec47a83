// The outputs opened where a German user opens them: LibreOffice Calc in the
// locale de_DE, with the import settings the documentation gives
// (docs/usage.md, docs/windows.md, LIESMICH). The checks themselves are
// tests/readers/open_legacy_in_libreoffice.py.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "e2e_support.h"
#include "plotgen.h"
#include "test_support.h"

using namespace e2e;

namespace {

bool readersRequired() {
  const char* required = std::getenv("BIOMASSE_REQUIRE_READERS");
  return required && std::string(required) == "1";
}

struct Calc {
  std::string soffice = findOnPath("soffice");
  std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : findOnPath("python3");
  bool missing() const { return soffice.empty() || python.empty(); }
  // "ok ..." or the problems; FILTER replaces the documented settings.
  RunResult open(const std::string& mode, const std::string& file, const std::string& work,
                 const std::string& filter = "") const {
    makeDir(work);
    std::vector<std::string> args = {std::string(BIOMASSE_TESTS_DIR) + "/readers/open_legacy_in_libreoffice.py",
                                     soffice, mode, file, work};
    if (!filter.empty()) args.push_back(filter);
    return runProgram(python, args);
  }
};

#define SKIP_WITHOUT_CALC(calc)                                                                      \
  if ((calc).missing()) {                                                                            \
    if (readersRequired()) FAIL() << "LibreOffice is missing (script/bootstrap --test installs it)"; \
    GTEST_SKIP() << "LibreOffice is not installed (libreoffice-calc-nogui)";                         \
  }

// The legacy table of three runs (generated plots with large and small
// totals, the examples): with the import language English (USA) every value
// cell is a number equal to the text's value; with the German default many
// arrive as text or as wrong numbers ("11.703" as 11703), which is why the
// documentation names the language.
TEST(GermanSpreadsheet, TheLegacyTableReadsRightWithTheImportLanguageEnglish) {
  Calc calc;
  SKIP_WITHOUT_CALC(calc);
  ScratchDir dir;
  makeDir(dir / "Data");
  ASSERT_TRUE(plotgen::writePlots(dir / "Data", 40, 29));
  writeFile(dir / "Data/Z_leer.txt", treeLine(1, 1, 20, 0));  // a height of 0: no finite biomass
  for (int run = 0; run < 3; ++run) {
    RunResult result = runBiomasse({"--display", "none", "-o", dir / "Zdatei_schreiben.txt", dir / "Data"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
  }
  RunResult opened = calc.open("legacy", dir / "Zdatei_schreiben.txt", dir / "calc");
  EXPECT_EQ(opened.exitStatus, 0) << opened.out << opened.err;
  EXPECT_EQ(opened.out.rfind("ok ", 0), 0u) << opened.out;

  RunResult german = calc.open("legacy", dir / "Zdatei_schreiben.txt", dir / "calc-de", "CSV:9,34,1,1");
  EXPECT_EQ(german.exitStatus, 1) << "the German default reads the table wrong: " << german.out;
}

// zaehlt of the semicolon dialect's per-tree file arrives as a truth value.
TEST(GermanSpreadsheet, ZaehltOfTheSemicolonDialectArrivesAsATruthValue) {
  Calc calc;
  SKIP_WITHOUT_CALC(calc);
  ScratchDir dir;
  makeDir(dir / "Data");
  // A species code outside 1 to 9 does not count.
  writeFile(dir / "Data/P.txt", treeLine(1, 1, 30, 25) + treeLine(1, 0, 20, 18) + treeLine(2, 5, 35, 27));
  RunResult result = runBiomasse({"--display", "none", "--csv-dialect", "semikolon", "--trees", dir / "baeume.csv",
                                  "-o", dir / "t.txt", dir / "Data"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const std::string trees = readFile(dir / "baeume.csv");
  ASSERT_TRUE(trees.find(";WAHR;") != std::string::npos && trees.find(";FALSCH;") != std::string::npos) << trees;
  RunResult opened = calc.open("trees", dir / "baeume.csv", dir / "calc");
  EXPECT_EQ(opened.exitStatus, 0) << opened.out << opened.err;
  EXPECT_EQ(opened.out.rfind("ok 3 values", 0), 0u) << opened.out;
}

}  // namespace
