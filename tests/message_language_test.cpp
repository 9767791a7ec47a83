// The system's reasons come in the user's language; nothing else of the
// locale changes what biomasse reads or writes.
#include <gtest/gtest.h>
#include <locale.h>

#include "e2e_support.h"
#include "plotgen.h"

using namespace e2e;

namespace {

// The environment of a user who works in German, and of one who does not.
const EnvChanges German = {"LANG=de_DE.UTF-8", "LC_ALL", "LC_MESSAGES", "LANGUAGE"};
const EnvChanges Plain = {"LC_ALL=C", "LANG", "LC_MESSAGES", "LANGUAGE"};

bool germanTranslationsInstalled() {
  locale_t german = newlocale(LC_MESSAGES_MASK, "de_DE.UTF-8", nullptr);
  if (!german) return false;
  freelocale(german);
  return fileExists("/usr/share/locale/de/LC_MESSAGES/libc.mo");
}

TEST(MessageLanguage, SystemReasonsComeInTheUsersLanguage) {
  if (!germanTranslationsInstalled()) {
    GTEST_SKIP() << "de_DE.UTF-8 or the C library's German texts are missing (script/bootstrap installs them)";
  }
  ScratchDir root;
  RunResult missing = runProgramWithEnv(BIOMASSE_BINARY, {"Fehlt"}, root.path(), German);
  EXPECT_EQ(missing.exitStatus, 1);
  EXPECT_NE(missing.err.find("/Fehlt) kann nicht gelesen werden: Datei oder Verzeichnis nicht gefunden."),
            std::string::npos)
      << missing.err;

  // A reason with umlauts stays UTF-8 although the character set of the
  // locale is not taken from the environment.
  makeDir(root / "Data");
  writeFile(root / "Data/Plot.txt", treeLine(1, 1, 24.3, 27.4));
  RunResult full = runProgramWithEnv(BIOMASSE_BINARY, {"-q", "-o", "/dev/full", "Data"}, root.path(), German);
  EXPECT_EQ(full.exitStatus, 1);
  EXPECT_NE(full.err.find("Auf dem Ger\u00E4t ist kein Speicherplatz mehr verf\u00FCgbar"), std::string::npos)
      << full.err;

  RunResult plain = runProgramWithEnv(BIOMASSE_BINARY, {"Fehlt"}, root.path(), Plain);
  EXPECT_NE(plain.err.find("No such file or directory"), std::string::npos) << plain.err;
}

TEST(MessageLanguage, AGermanLocaleLeavesTheTableByteForByte) {
  if (!germanTranslationsInstalled()) GTEST_SKIP() << "de_DE.UTF-8 is missing (script/bootstrap makes it)";
  ScratchDir root;
  makeDir(root / "Data");
  plotgen::PlotOptions options;
  options.minTrees = 5;
  options.maxTrees = 20;
  ASSERT_TRUE(plotgen::writePlots(root / "Data", 5, 3, options));
  std::vector<std::string> tables[2];
  const EnvChanges environments[2] = {{"LC_ALL=de_DE.UTF-8", "LANGUAGE"}, Plain};
  for (int i = 0; i < 2; ++i) {
    std::string table = root / ("table" + std::to_string(i) + ".txt");
    RunResult run = runProgramWithEnv(BIOMASSE_BINARY, {"-q", "-o", table, "Data"}, root.path(), environments[i]);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    tables[i] = linesWithoutRunTime(readFile(table));
  }
  ASSERT_EQ(tables[0].size(), 1u + 5 * 11);
  EXPECT_TRUE(tables[0] == tables[1]) << "the table depends on the locale";
  EXPECT_NE(tables[0][1].find('.'), std::string::npos) << "numbers keep their decimal point: " << tables[0][1];
  EXPECT_EQ(tables[0][1].find(','), std::string::npos) << tables[0][1];
}

}  // namespace
