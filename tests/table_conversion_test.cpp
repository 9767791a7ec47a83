// End-to-end: biomasse --convert-table over an archive of runs (the
// program's own, one row as the earlier program wrote its numbers, a run
// killed in the middle of a row), read back by pandas as a user would.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

using namespace e2e;

namespace {

constexpr int TimeoutMs = 120000;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A python3 with pandas, or "" (script/test installs it).
std::string pandasPython() {
  for (std::string candidate : {std::string("/usr/bin/python3"), findOnPath("python3")}) {
    if (candidate.empty()) continue;
    if (runProgram(candidate, {"-c", "import pandas"}).exitStatus == 0) return candidate;
  }
  return "";
}

// A row of the earlier program: its plot name in Windows-1252 and its C
// library's spellings of the non-finite values, the rest zero.
std::string earlierProgramRow(const std::string& header) {
  std::vector<std::string> names = splitFields(header.substr(0, header.size() - 2));
  std::string row = "L\xE4rche_1\t4";
  for (size_t i = 2; i < names.size(); ++i) {
    row += '\t';
    const std::string& name = names[i];
    if (name == "Gesamt 1ha") {
      row += "Gesamt";
    } else if (name == "Art") {
      row += splitFields(
          "Fichte\tTanne\tKiefer\tL\xE4rche\tBuche\tEiche\tDouglasie\tEdellaubholz\tLaubholz")[(i - 12) / 10];
    } else if (name == "Time (sec)") {
      row += "Time (sek):";
    } else if (name == "G t/ha") {
      row += "1.#INF";
    } else if (name == "G Ag t/ha") {
      row += "-1.#IND";
    } else if (name == "G Bg t/ha") {
      row += "1.23457e+003";
    } else {
      row += "0";
    }
  }
  return row + "\t\r\n";
}

TEST(TableConversion, ArchiveOfRunsReadsIntoOneTableWithRunNumbersAndTheTornLineReported) {
  std::string python = pandasPython();
  if (python.empty()) GTEST_SKIP() << "pandas is not installed (script/test installs python3-pandas)";
  PlotDir dir(3, smallPlots());
  ASSERT_EQ(runBiomasse({"--display", "none", "-q", dir.data}).exitStatus, 0);
  ASSERT_EQ(runBiomasse({"--display", "none", "-q", dir.data}).exitStatus, 0);
  const std::string tablePath = dir.data + "/Zdatei_schreiben.txt";
  std::string table = dir.table();
  std::string header = table.substr(0, table.find("\r\n") + 2);
  std::string firstRow = table.substr(header.size(), table.find("\r\n", header.size()) + 2 - header.size());
  // A third run in the earlier program's numbers, killed in its second row:
  // the next header was then appended to the torn row.
  table += header + earlierProgramRow(header) + firstRow.substr(0, 30) + header + firstRow.substr(0, 50);
  writeFile(tablePath, table);
  const int tornLine = 1 + 33 + 1 + 33 + 1 + 1 + 1;  // the second row of the third run
  const int lastLine = tornLine + 1;

  std::string csv = dir.root / "alt.csv";
  RunResult converted = runBiomasse({"--convert-table", tablePath, "-o", csv});
  ASSERT_EQ(converted.exitStatus, 0) << converted.err;
  EXPECT_TRUE(contains(converted.err, "Zeile " + std::to_string(tornLine) + ": abgerissene Zeile")) << converted.err;
  EXPECT_TRUE(contains(converted.err, "Zeile " + std::to_string(lastLine) + ": abgerissene Zeile")) << converted.err;
  EXPECT_TRUE(contains(converted.err, "67 Zeilen aus 4 L\u00E4ufen")) << converted.err;

  // pandas as the documentation reads it (float_precision="round_trip"): every value column numeric, the non-finite
  // values as such, the runs numbered, and each value the table's text.
  std::string script = R"(
import math, sys, pandas
df = pandas.read_csv(sys.argv[1], float_precision="round_trip")
assert df.shape == (67, 95), df.shape
assert list(df.columns[:4]) == ["Lauf", "Zeile", "Plot_Name", "Periode"], list(df.columns[:4])
assert df.columns[-1] == "Laufzeit_s"
assert all(t.kind in "if" for t in df.dtypes[4:]), set(map(str, df.dtypes[4:]))
assert df["Lauf"].value_counts().to_dict() == {1: 33, 2: 33, 3: 1}, df["Lauf"].value_counts().to_dict()
last = df.iloc[-1]
assert last["Plot_Name"] == "L\u00e4rche_1" and last["Periode"] == 4, (last["Plot_Name"], last["Periode"])
assert math.isinf(last["G_t"]) and last["G_t"] > 0 and math.isnan(last["G_Ag_t"]) and last["G_Bg_t"] == 1234.57
rows = [l.split("\t") for l in open(sys.argv[2], encoding="cp1252", newline="").read().split("\r\n")]
rows = [r for r in rows if len(r) == 105 and r[0] != "Plot Name"][:66]
for i, r in enumerate(rows):
    table = [float(r[f]) for f in range(3, 102) if (f - 2) % 10 != 0] + [float(r[103])]
    got = list(df.iloc[i, 4:])
    assert got == table, (i, [(a, b) for a, b in zip(got, table) if a != b][:3])
print("ok")
)";
  RunResult read = runProgram(python, {"-c", script, csv, tablePath});
  EXPECT_EQ(read.exitStatus, 0) << read.err;
  EXPECT_EQ(read.out, "ok\n") << read.err;
}

TEST(TableConversion, AFailedConversionLeavesTheEarlierFileAsItWas) {
  ScratchDir dir;
  writeFile(dir / "alt.csv", "earlier\r\n");
  writeFile(dir / "plot.txt", "     1  1  1   20.5 18.2 0 0\r\n");
  struct Case {
    std::string table;
    std::string message;
  };
  for (const Case& c : {Case{dir / "missing.txt", "kann nicht gelesen werden"},
                        Case{dir / "plot.txt", "ist keine Ergebnistabelle"}, Case{dir.path(), "kann nicht gelesen"}}) {
    RunResult converted = runBiomasse({"--convert-table", c.table, "-o", dir / "alt.csv"});
    EXPECT_EQ(converted.exitStatus, 1) << c.table;
    EXPECT_TRUE(contains(converted.err, c.message)) << converted.err;
    EXPECT_EQ(readFile(dir / "alt.csv"), "earlier\r\n") << c.table;
    EXPECT_TRUE(temporaryFilesOf(dir / "alt.csv").empty()) << c.table;
  }
  RunResult usage = runBiomasse({"--convert-table", dir / "plot.txt"});
  EXPECT_EQ(usage.exitStatus, 2);
  EXPECT_TRUE(contains(usage.err, "-o DATEI")) << usage.err;
}

}  // namespace
