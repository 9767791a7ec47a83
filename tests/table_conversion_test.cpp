// End-to-end: biomasse --convert-table over an archive of runs (the
// program's own, one row as the earlier program wrote its numbers, a run
// killed in the middle of a row), read back by pandas as a user would.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>

#include "e2e_support.h"

using namespace e2e;

namespace {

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
  // To standard output: nothing at all when the table is none.
  RunResult toOutput = runBiomasse({"--convert-table", dir / "plot.txt", "-o", "-"});
  EXPECT_EQ(toOutput.exitStatus, 1);
  EXPECT_EQ(toOutput.out, "") << "nothing half-written on standard output";
  RunResult usage = runBiomasse({"--convert-table", dir / "plot.txt"});
  EXPECT_EQ(usage.exitStatus, 2);
  EXPECT_TRUE(contains(usage.err, "-o DATEI")) << usage.err;
}

// The table with CR only, and with every line end mixed, converts as the
// CR LF table does; with --csv-dialect semikolon pandas reads it with
// sep=";" and decimal="," to the same numbers as the standard CSV.
TEST(TableConversion, AnyLineEndsAndTheSemicolonDialectGiveTheSameTable) {
  std::string python = pandasPython();
  if (python.empty()) GTEST_SKIP() << "pandas is not installed (script/test installs python3-pandas)";
  PlotDir dir(3, smallPlots());
  ASSERT_EQ(runBiomasse({"--display", "none", "-q", dir.data}).exitStatus, 0);
  ASSERT_EQ(runBiomasse({"--display", "none", "-q", dir.data}).exitStatus, 0);
  const std::string table = dir.table();
  std::string crOnly, mixed;
  const char* ends[] = {"\r", "\n", "\r\n"};
  size_t line = 0;
  for (size_t at = 0; at < table.size();) {
    size_t end = table.find("\r\n", at);
    crOnly += table.substr(at, end - at) + "\r";
    mixed += table.substr(at, end - at) + ends[line++ % 3];
    at = end + 2;
  }
  writeFile(dir.root / "cr.txt", crOnly);
  writeFile(dir.root / "mixed.txt", mixed);
  RunResult standard = runBiomasse({"--convert-table", dir.data + "/Zdatei_schreiben.txt", "-o", dir.root / "s.csv"});
  ASSERT_EQ(standard.exitStatus, 0) << standard.err;
  for (const char* name : {"cr", "mixed"}) {
    RunResult converted = runBiomasse(
        {"--convert-table", dir.root / (std::string(name) + ".txt"), "-o", dir.root / (std::string(name) + ".csv")});
    ASSERT_EQ(converted.exitStatus, 0) << name << ": " << converted.err;
    EXPECT_TRUE(contains(converted.err, "Fertig: 66 Zeilen aus 2 L\u00E4ufen")) << name << ": " << converted.err;
    EXPECT_FALSE(contains(converted.err, "nicht \u00FCbernommen")) << name << ": " << converted.err;
    EXPECT_EQ(readFile(dir.root / (std::string(name) + ".csv")), readFile(dir.root / "s.csv")) << name;
  }
  RunResult toOutput = runBiomasse({"--convert-table", dir.root / "cr.txt", "-o", "-", "-q"});
  EXPECT_EQ(toOutput.exitStatus, 0) << toOutput.err;
  EXPECT_EQ(toOutput.out, readFile(dir.root / "s.csv")) << "standard output, from the second reading";
  RunResult semicolon = runBiomasse(
      {"--convert-table", dir.root / "mixed.txt", "-o", dir.root / "semi.csv", "--csv-dialect", "semikolon", "-q"});
  ASSERT_EQ(semicolon.exitStatus, 0) << semicolon.err;
  EXPECT_EQ(semicolon.err, "");
  std::string semi = readFile(dir.root / "semi.csv");
  EXPECT_TRUE(semi.starts_with("\xEF\xBB\xBFLauf;Zeile;Plot_Name;Periode;")) << semi.substr(0, 80);
  std::string script = R"(
import sys, pandas
semi = pandas.read_csv(sys.argv[1], sep=";", decimal=",", encoding="utf-8-sig")
std = pandas.read_csv(sys.argv[2])
assert semi.shape == (66, 95), semi.shape
assert list(semi.columns) == list(std.columns)
assert all(t.kind in "if" for t in semi.dtypes[4:]), set(map(str, semi.dtypes[4:]))
assert semi.drop(columns="Laufzeit_s").equals(std.drop(columns="Laufzeit_s"))
assert (semi["Laufzeit_s"] == std["Laufzeit_s"]).all()
assert (semi.iloc[:, 4:94] != 0).any().any()
print("ok")
)";
  RunResult read = runProgram(python, {"-c", script, dir.root / "semi.csv", dir.root / "s.csv"});
  EXPECT_EQ(read.exitStatus, 0) << read.err;
  EXPECT_EQ(read.out, "ok\n") << read.err;
}

// An option that --convert-table would pass over is a usage error naming
// it, and nothing is written.
TEST(TableConversion, AnOptionTheConversionIgnoresIsAUsageError) {
  PlotDir dir(1, smallPlots());
  ASSERT_EQ(runBiomasse({"--display", "none", "-q", dir.data}).exitStatus, 0);
  const std::string table = dir.data + "/Zdatei_schreiben.txt";
  const std::vector<std::vector<std::string>> cases = {
      {"--flaeche", "0,25"},
      {"--flaechen", "f.csv"},
      {"--trees", "b.csv"},
      {"--format", "csv"},
      {"-n", "3"},
      {"--max-files", "3"},
      {"--precision", "double"},
      {"-j", "2"},
      {"--log", "l.txt"},
      {"--report", "r.html"},
      {"--carbon-fraction", "0.47"},
      {"--display", "none"},
      {"--close-when-done"},
      {dir.data},
  };
  for (const std::vector<std::string>& option : cases) {
    std::vector<std::string> args = {"--convert-table", table, "-o", dir.root / "alt.csv"};
    args.insert(args.end(), option.begin(), option.end());
    RunResult result = runBiomasse(args);
    EXPECT_EQ(result.exitStatus, 2) << option[0] << ": " << result.err;
    std::string named = option[0] == dir.data        ? "DATA_DIR"
                        : option[0] == "-n"          ? "--max-files (-n)"
                        : option[0] == "-j"          ? "--jobs (-j)"
                        : option[0] == "--max-files" ? "--max-files (-n)"
                                                     : option[0];
    EXPECT_TRUE(contains(result.err, "Fehler im Aufruf: " + named + " gilt nicht f\u00FCr --convert-table"))
        << result.err;
    EXPECT_FALSE(fileExists(dir.root / "alt.csv")) << option[0];
  }
  // What it takes: the dialect, quiet, the output.
  RunResult taken = runBiomasse(
      {"--convert-table", table, "-q", "--csv-dialect", "standard", "-o", dir.root / "alt.csv"});
  EXPECT_EQ(taken.exitStatus, 0) << taken.err;
  RunResult help = runBiomasse({"--help"});
  EXPECT_TRUE(contains(help.out, "--csv-dialect")) << help.out;
}

// Under a limit of the address space the readers stay within it: a table
// with a 2 GB sparse tail converts (the tail's line reported, not taken), an
// area table with a 1 GB line stops the run as a usage error naming the
// line; and where memory does run out (smaller limits), the conversion ends
// with status 1 and its message, never with an abort, and leaves no
// temporary file.
TEST(TableConversion, BoundedMemoryUnderAnAddressSpaceLimit) {
  if (ProgramHasAddressSanitizer) GTEST_SKIP() << "AddressSanitizer cannot start under ulimit -v";
  PlotDir dir(2, smallPlots());
  ASSERT_EQ(runBiomasse({"--display", "none", "-q", dir.data}).exitStatus, 0);
  const std::string table = dir.data + "/Zdatei_schreiben.txt";
  ScratchDir work;
  const std::string big = work / "gross.txt";
  writeFile(big, dir.table());
  ASSERT_EQ(::truncate(big.c_str(), off_t{2} << 30), 0);
  auto limited = [&](int64_t kib, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"-c", "ulimit -v " + std::to_string(kib) + "; exec \"$0\" \"$@\"", BIOMASSE_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram("/bin/sh", all, work.path());
  };
  RunResult converted = limited(1500000, {"--convert-table", big, "-o", "s.csv"});
  EXPECT_EQ(converted.exitStatus, 0) << converted.err;
  EXPECT_TRUE(contains(converted.err, "Zeile 24: l\u00E4nger als 1 MiB")) << converted.err;
  EXPECT_TRUE(contains(converted.err, "22 Zeilen aus 1 Lauf")) << converted.err;
  EXPECT_TRUE(temporaryFilesOf(work / "s.csv").empty());

  const std::string areas = work / "flaechen.csv";
  ASSERT_TRUE(writeLargeFile(areas, "Datei;ha\r\nPlot_00001.txt;0,25\r\n", uint64_t{1} << 30, '7', "\r\n"));
  RunResult run = limited(1500000,
                          {"--display", "none", "--flaechen", areas, "--format", "csv", "-o", "t.csv", dir.data});
  EXPECT_EQ(run.exitStatus, 2) << run.err;
  EXPECT_TRUE(contains(run.err, "Zeile 3: die Zeile ist l\u00E4nger als 1 MiB")) << run.err;
  EXPECT_LT(run.err.size(), 2000u) << "the line is not echoed whole";
  EXPECT_FALSE(fileExists(work / "t.csv"));

  // The smallest limit the program starts under, then a sweep above it.
  int64_t floor = 0;
  for (int64_t kib = 4096; kib <= 262144 && floor == 0; kib += 4096) {
    if (limited(kib, {"--version"}).exitStatus == 0) floor = kib;
  }
  ASSERT_GT(floor, 0);
  int outOfMemory = 0;
  for (int64_t kib = floor; kib <= floor + 16384; kib += 256) {
    RunResult result = limited(kib, {"--convert-table", table, "-o", "c.csv"});
    EXPECT_TRUE(result.exitStatus == 0 || result.exitStatus == 1)
        << kib << " KiB: " << result.exitStatus << " " << result.err;
    if (result.exitStatus == 1 && contains(result.err, "fehlt Arbeitsspeicher")) ++outOfMemory;
    EXPECT_TRUE(temporaryFilesOf(work / "c.csv").empty()) << kib << " KiB";
  }
  EXPECT_GT(outOfMemory, 0) << "no limit made the conversion run out of memory";
}

}  // namespace
