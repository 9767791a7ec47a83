// End-to-end: the analysis-ready outputs (--format csv and long, FILE.json,
// --trees) of runs over generated plots and a few odd files, read by the
// programs forest scientists read them with: R's read.csv and pandas'
// read_csv, with their defaults (pandas with float_precision="round_trip",
// without which it is not exact). R and pandas are test tools that
// script/test installs; without them these tests are skipped, unless
// BIOMASSE_REQUIRE_READERS=1 (script/test sets it) makes that a failure.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "e2e_support.h"
#include "output/number_format.h"
#include "plotgen.h"

#ifndef BIOMASSE_TESTS_DIR
// Used when the build defines no path; the reader scripts are then looked up relative to the
// working directory of the test.
#define BIOMASSE_TESTS_DIR "tests"
#endif

using namespace e2e;

namespace {

// Rows the tables hold for a file, numbered 1 to 11. A tree line of period 12 therefore has no
// row, which Y_Reihenfolge.txt below tries out.
constexpr int Periods = 11;
constexpr int Values = 90;  // per row: ten groups of nine
// Bounds both waits of the interruption test, the one for the first sign of writing and the one
// for the program's end, so that a hanging run fails instead of blocking the suite.
constexpr int TimeoutMs = 120000;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Latin-1 codes equal the Unicode code points, so a byte from 0x80 up becomes exactly two UTF-8
// bytes: 0xE4 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x24 = 0xA4. The legacy table holds Latin-1 and the
// CSV files UTF-8; plot names pass through here before they are compared.
std::string latin1ToUtf8(const std::string& text) {
  std::string out;
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return out;
}

// The column name the README documents for a header text of the table:
// "/ha" dropped, umlauts spelt out, runs of anything else one underscore.
std::string documentedName(const std::string& latin1) {
  std::string name;
  // Remembers that characters were dropped since the last one kept. The underscore is written when
  // the next kept character arrives, so a run of them gives one underscore and a run at the end
  // gives none: a text "Fi Ag [t/ha]" would become "Fi_Ag_t".
  bool gap = false;
  for (size_t i = 0; i < latin1.size(); ++i) {
    if (latin1.compare(i, 3, "/ha") == 0) {
      // Two here and one from the loop's ++i skip the three characters. gap stays as it was, so
      // "/ha" itself leaves no underscore behind.
      i += 2;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(latin1[i]);
    // Of the bytes above 0x7F just 0xE4 is spelt out. The test for c < 0x80 keeps the result
    // independent of the locale, in which isalnum() might accept further Latin-1 letters; those
    // count as a gap. isalnum() needs the unsigned value, as a negative char is outside its
    // domain.
    std::string piece = c == 0xE4 ? "ae" : std::isalnum(c) && c < 0x80 ? std::string(1, latin1[i]) : "";
    if (piece.empty()) {
      gap = true;
      continue;
    }
    if (gap && !name.empty()) name += '_';
    gap = false;
    name += piece;
  }
  return name;
}

// The value columns of the legacy table: header position and documented name.
struct ValueColumns {
  std::vector<size_t> positions;
  std::vector<std::string> names;
};

// headerLine must still carry its two-character line end, which is cut off before splitting;
// without one the last header text would lose two characters of its own. positions and names grow
// together, so index c means the same column in both.
ValueColumns valueColumnsOf(const std::string& headerLine) {
  std::vector<std::string> header = splitFields(headerLine.substr(0, headerLine.size() - 2));
  ValueColumns columns;
  for (size_t i = 3; i < header.size(); ++i) {
    // Fields without a mass per hectare are passed over, so positions has gaps where names has
    // none. The legacy table gives a group ten fields, of which nine are kept: ten groups make the
    // 90 of Values, which the wide table's test asserts.
    if (header[i].find("t/ha") == std::string::npos) continue;
    // A row's value at field f stands under header field f.
    columns.positions.push_back(i);
    columns.names.push_back(documentedName(header[i]));
  }
  return columns;
}

// Exactly "1" makes a missing reader a failure; unset, empty or any other text leaves the tests to
// be skipped.
bool readersRequired() {
  const char* required = std::getenv("BIOMASSE_REQUIRE_READERS");
  return required && std::string(required) == "1";
}

// A python3 that has pandas: Debian's first (a python of one's own on PATH
// often lacks it), then the one on PATH.
std::string pandasPython() {
  for (std::string candidate : {std::string("/usr/bin/python3"), findOnPath("python3")}) {
    if (candidate.empty() || access(candidate.c_str(), X_OK) != 0) continue;
    // The import is really tried, since an interpreter that exists and may be executed can still
    // lack pandas. When no candidate passes, the empty string returned is what REQUIRE_READER
    // takes for a missing reader.
    if (runProgram(candidate, {"-c", "import pandas"}).exitStatus == 0) return candidate;
  }
  return "";
}

// No import is tried here, so a python3 without pandas is accepted too, unlike in pandasPython().
// An empty result means that there is none at all.
std::string anyPython() {
  if (access("/usr/bin/python3", X_OK) == 0) return "/usr/bin/python3";
  return findOnPath("python3");
}

// What a reader made of a CSV file (see tests/readers/).
struct ReaderResult {
  // The values stay text, row by row, so that a test can choose between comparing the text and
  // comparing the double it stands for. rows is the count the reader itself reports, apart from
  // the number of value lines that arrived in values; the tests check both.
  std::vector<std::string> names, types;
  size_t rows = 0;
  std::vector<std::vector<std::string>> values;
};

// Expects a line of names, a line of types, a line with the row count, then one line per row. The
// first three begin with a field of their own that is no data: it is erased from names and types,
// and the count is taken from field 1. Value lines have no such field, so values[r][c] belongs to
// names[c].
ReaderResult parseReaderOutput(const std::string& out) {
  ReaderResult result;
  std::vector<std::string> lines;
  for (size_t start = 0; start < out.size();) {
    size_t end = out.find('\n', start);
    // A last line without a newline still counts; start then moves past the end and stops the
    // loop.
    if (end == std::string::npos) end = out.size();
    lines.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  auto fields = [](const std::string& line) { return splitFields(line); };
  // A reader that failed early prints too little. The empty result lets the caller's comparisons
  // fail with a message, where indexing the missing lines would be undefined behaviour.
  if (lines.size() < 3) return result;
  result.names = fields(lines[0]);
  result.types = fields(lines[1]);
  result.names.erase(result.names.begin());
  result.types.erase(result.types.begin());
  result.rows = static_cast<size_t>(std::atoll(fields(lines[2])[1].c_str()));
  for (size_t i = 3; i < lines.size(); ++i) result.values.push_back(fields(lines[i]));
  return result;
}

// One program with its script and the names it uses for column types. The same test body can so
// run over R and pandas and compare types with the members numeric, integer and text instead of
// with fixed words.
struct Reader {
  std::string name;     // "R" or "pandas"
  std::string program;  // "" when missing
  std::vector<std::string> args;
  std::string numeric, integer, text;  // the type names the reader gives

  ReaderResult read(const std::string& csv) const {
    // A copy, so that the CSV path does not pile up in args when a test reads several files with
    // one Reader.
    std::vector<std::string> all = args;
    all.push_back(csv);
    // The expected names contain an umlaut in UTF-8, and R follows the locale when it reads and
    // prints text; a C locale inherited from the environment could change those bytes. A failed
    // run is a non-fatal failure here, so the output that did arrive is still parsed.
    RunResult run = runProgramWithEnv(program, all, "", {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"});
    EXPECT_EQ(run.exitStatus, 0) << name << ": " << run.err;
    return parseReaderOutput(run.out);
  }
};

// Looks the programs up anew at each call, which includes starting python to try the import. The
// order matters: REQUIRE_READER leaves the test at the first reader that is missing, so without R
// the pandas part is not reached either.
std::vector<Reader> readers() {
  std::string scripts = std::string(BIOMASSE_TESTS_DIR) + "/readers/";
  return {
      {"R", findOnPath("Rscript"), {"--vanilla", scripts + "read_with_r.R"}, "numeric", "integer", "character"},
      {"pandas", pandasPython(), {scripts + "read_with_pandas.py"}, "float64", "int64", "object"},
  };
}

// Skips (or, where the readers are required, fails) when one is missing.
#define REQUIRE_READER(reader)                                                                               \
  if ((reader).program.empty()) {                                                                            \
    if (readersRequired()) FAIL() << (reader).name << " is missing (script/test installs it)";               \
    GTEST_SKIP() << (reader).name << " is not installed (script/test installs r-base-core, python3-pandas)"; \
  }

// Generated plots and odd files: totals that are infinite or NaN, a file
// name with a comma and an umlaut, lines out of order and of an unknown
// species, a file without tree lines. The same data as legacy table and as
// wide and long CSV files.
struct AnalysisRun {
  // Must stay the first member: the initializers of the paths below use it, and members are
  // initialized in the order of their declaration. Being first it is also destroyed last.
  ScratchDir root;
  std::string data = root / "Data";
  std::string legacy = root / "tabelle.txt";
  std::string wide = root / "breit.csv";
  std::string tidy = root / "lang.csv";
  RunResult legacyRun, wideRun, longRun;
  int files = 0;

  // Makes the input and runs the program three times on it, once per format. extra goes to all
  // three runs, behind the format and before "Data"; with "--trees baeume.csv" the three thus
  // write the same tree file one after the other, and the tests see the last one's.
  explicit AnalysisRun(const std::vector<std::string>& extra = {}) {
    makeDir(data);
    plotgen::PlotOptions options;
    options.minTrees = 10;
    options.maxTrees = 40;
    // gtest's fatal assertions return from the function, which a constructor does not allow. So a
    // failure is recorded here, and each test asserts ok() before it uses the files.
    if (!plotgen::writePlots(data, 12, 5, options)) ADD_FAILURE() << "cannot write plots";
    // The arguments are period, species, diameter and height, then the Fst and Toth flags. Heights
    // of 0 and a diameter of -4 are the odd values meant to drive totals to infinity or NaN;
    // several tests require that such totals occur, so changing these lines can make them fail.
    writeFile(data + "/Z_Grenzfall.txt",
              treeLine(1, 1, 20, 0) + treeLine(3, 5, -4, 20) + treeLine(5, 1, 20, 0, 0, 1) + treeLine(11, 2, 30, 25));
    // The comma forces the CSV writer to quote the name, and the umlaut shows whether it comes out
    // as UTF-8; the wide table's test looks for exactly this name in the first column.
    writeFile(data + "/Fl\u00E4che,Nord.txt", treeLine(1, 4, 31.5, 22) + treeLine(2, 4, 32, 23));
    // Six lines, one purpose each: the third goes back to period 1 after period 3, the fourth has
    // species 0, the fifth sets the Fst flag and the sixth lies in period 12. The per-tree test
    // addresses them by position, so a line added or moved here changes its indices.
    writeFile(data + "/Y_Reihenfolge.txt", treeLine(1, 1, 20, 18) + treeLine(3, 2, 25, 20) + treeLine(1, 3, 22, 19) +
                                               treeLine(3, 0, 25, 20) + treeLine(4, 9, 28, 24, 1, 0) +
                                               treeLine(12, 1, 20, 20));
    writeFile(data + "/README.txt", "Baumlisten des Versuchs\r\n");
    // 12 generated plots, the three odd files above and README.txt. The CSV tables have rows for
    // 15 of them, the legacy table for all 16.
    files = 16;
    auto run = [&](std::vector<std::string> args) {
      // The working directory of the run is root, so "Data" is given as a relative name while the
      // tables have absolute paths. Three threads are asked for, so the comparisons of row order
      // below also cover a parallel run.
      args.insert(args.begin(), {"--display", "none", "-j", "3"});
      args.insert(args.end(), extra.begin(), extra.end());
      args.push_back("Data");
      return runBiomasse(args, root.path());
    };
    legacyRun = run({"-o", legacy});
    wideRun = run({"--format", "csv", "-o", wide});
    longRun = run({"--format", "long", "-o", tidy});
  }

  // To be asserted first in a test: the tables are read without further checks, and errors() gives
  // the messages of all three runs for the report.
  bool ok() const { return legacyRun.exitStatus == 0 && wideRun.exitStatus == 0 && longRun.exitStatus == 0; }
  std::string errors() const { return legacyRun.err + wideRun.err + longRun.err; }

  std::vector<std::vector<std::string>> legacyRows() const {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : splitLines(readFile(legacy))) {
      // The header is recognized by its text, not by its place; whatever else the file holds
      // counts as a row. The wide table's test checks that this leaves 16 * 11 = 176 rows.
      if (line.rfind("Plot Name\t", 0) == 0) continue;
      rows.push_back(splitFields(line.substr(0, line.size() - 2)));
    }
    return rows;
  }
  // The legacy rows of the files with tree lines: the rows the CSV tables
  // have, in the same order (README.txt has its eleven rows of zeros only in
  // the legacy table).
  std::vector<std::vector<std::string>> plotRows() const {
    std::vector<std::vector<std::string>> rows;
    // The rows belong to a temporary that lives until the loop ends and that nobody else sees, so
    // they are moved out instead of copied.
    for (std::vector<std::string>& row : legacyRows()) {
      if (row[0] != "README.txt") rows.push_back(std::move(row));
    }
    return rows;
  }
  static constexpr int Plots = 15;  // files with tree lines
  std::string legacyHeader() const { return splitLines(readFile(legacy)).front(); }
};

// The value a reader read, written as the legacy table writes it, equals the
// table's field; a NaN (whose sign no reader keeps) stands against any of
// the table's NaN texts.
void expectLegacyField(const std::string& readText, const std::string& field, const std::string& where) {
  double value = std::strtod(readText.c_str(), nullptr);
  if (std::isnan(value)) {
    EXPECT_TRUE(contains(field, "#IND") || contains(field, "#QNAN")) << where << ": " << field;
  } else {
    // Formatting the value again rounds it to the table's few digits, so a reader that is off in
    // the last place of the double still passes as long as the field shows the same text.
    EXPECT_EQ(biomasse::formatNumber(value), field) << where << ": read " << readText;
  }
}

// pandas, with float_precision="round_trip" as the documentation says, reads
// every value as the very double the file's text stands for (its default
// parser is off by up to hundreds of units in the last place). R's read.csv is
// not correctly rounded, so only the legacy text is asked of it above.
void expectExactValues(const ReaderResult& read, const std::string& csvPath, size_t firstValue) {
  // The file's first record is the header, which the reader has turned into names; hence file[r +
  // 1] stands against read.values[r]. firstValue is the column where the numbers begin: 3 in the
  // wide table, 7 in the long one.
  std::vector<std::vector<std::string>> file = parseCsv(readFile(csvPath));
  ASSERT_EQ(file.size(), read.values.size() + 1);
  size_t differ = 0;
  for (size_t r = 0; r < read.values.size(); ++r) {
    for (size_t c = firstValue; c < read.values[r].size(); ++c) {
      double got = std::strtod(read.values[r][c].c_str(), nullptr);
      double written = std::strtod(file[r + 1][c].c_str(), nullptr);
      // Equal bits are asked for, which == would not do: it takes 0.0 and -0.0 for the same. NaN
      // needs its own branch, as its sign and payload do not survive the way through text.
      bool same = std::isnan(got) ? std::isnan(written)
                                  : std::bit_cast<uint64_t>(got) == std::bit_cast<uint64_t>(written);
      // differ rises for each unequal value, but just the first three are reported one by one; a
      // reader that gets a whole table wrong then gives three messages and the total below.
      if (!same && differ++ < 3)
        ADD_FAILURE() << "row " << r << ", column " << c << ": " << file[r + 1][c] << " read as " << read.values[r][c];
    }
  }
  EXPECT_EQ(differ, 0u) << "values pandas reads otherwise than the file writes them";
}

// Uses the legacy table as the reference: names are derived from its header, and each number read
// must give its field's text again when formatted. The rows are matched by index alone, so the
// test also holds the CSV to the legacy table's order of files and periods.
TEST(AnalysisOutputs, RAndPandasReadTheWideTableAsNumbers) {
  AnalysisRun run;
  ASSERT_TRUE(run.ok()) << run.errors();
  ASSERT_EQ(run.legacyRows().size(), static_cast<size_t>(run.files * Periods));
  std::vector<std::vector<std::string>> legacy = run.plotRows();
  ASSERT_EQ(legacy.size(), static_cast<size_t>(AnalysisRun::Plots * Periods));
  ValueColumns columns = valueColumnsOf(run.legacyHeader());
  ASSERT_EQ(columns.names.size(), static_cast<size_t>(Values));
  std::vector<std::string> expectedNames = {"Datei", "Plot_Name", "Periode"};
  expectedNames.insert(expectedNames.end(), columns.names.begin(), columns.names.end());
  EXPECT_EQ(expectedNames[3], "G_t");
  // Two names are spelt out because the others come from documentedName(), whose own mistakes
  // would otherwise go unnoticed. 3 + 9 + 4 = 16 passes the three key columns and the nine values
  // of G and lands on the fifth value of the next group.
  EXPECT_EQ(expectedNames[3 + 9 + 4], "Fi_Toth_Ag_t");

  for (const Reader& reader : readers()) {
    SCOPED_TRACE(reader.name);
    REQUIRE_READER(reader);
    ReaderResult read = reader.read(run.wide);
    EXPECT_EQ(read.names, expectedNames);
    ASSERT_EQ(read.types.size(), expectedNames.size());
    EXPECT_EQ(read.types[0], reader.text);
    EXPECT_EQ(read.types[1], reader.text);
    EXPECT_EQ(read.types[2], reader.integer);
    for (size_t c = 3; c < read.types.size(); ++c) EXPECT_EQ(read.types[c], reader.numeric) << read.names[c];
    EXPECT_EQ(read.rows, legacy.size());
    // Fatal, unlike the check of the reported count before it: the loop indexes values with r up
    // to legacy.size().
    ASSERT_EQ(read.values.size(), legacy.size());
    std::set<std::string> names;
    for (size_t r = 0; r < legacy.size(); ++r) {
      ASSERT_EQ(read.values[r].size(), expectedNames.size()) << "row " << r;
      names.insert(read.values[r][0]);
      EXPECT_EQ(read.values[r][1], latin1ToUtf8(legacy[r][0])) << "the plot name of the table";
      EXPECT_EQ(read.values[r][2], legacy[r][1]);
      for (size_t c = 0; c < columns.positions.size(); ++c) {
        // The CSV's numbers stand without gaps from column 3 on, while the legacy fields have
        // others between them; columns.positions translates the one index into the other.
        expectLegacyField(read.values[r][3 + c], legacy[r][columns.positions[c]],
                          "row " + std::to_string(r) + ", " + columns.names[c]);
      }
    }
    EXPECT_EQ(names.count("Fl\u00E4che,Nord.txt"), 1u) << "the name with a comma, in UTF-8";
    EXPECT_EQ(names.count("README.txt"), 0u) << "a file without tree lines is no plot";
    // The set folds a file's eleven rows into one name, so 165 rows leave 15 names.
    EXPECT_EQ(names.size(), static_cast<size_t>(AnalysisRun::Plots));
    if (reader.name == "pandas") expectExactValues(read, run.wide, 3);
  }
}

// The spreadsheet dialect, read as the documentation says (read.csv2,
// pandas with sep and decimal), gives R and pandas the very values of the
// standard dialect; what no spreadsheet can show as a number is missing.
TEST(AnalysisOutputs, RAndPandasReadTheSemicolonDialectAsTheStandardOne) {
  AnalysisRun run;
  ASSERT_TRUE(run.ok()) << run.errors();
  std::string excel = run.root / "excel.csv";
  RunResult semicolons = runBiomasse(
      {"--display", "none", "--format", "csv", "--csv-dialect", "semikolon", "-o", excel, "Data"}, run.root.path());
  ASSERT_EQ(semicolons.exitStatus, 0) << semicolons.err;
  for (const Reader& reader : readers()) {
    SCOPED_TRACE(reader.name);
    REQUIRE_READER(reader);
    ReaderResult standard = reader.read(run.wide);
    // The script takes the dialect as an argument after the path, whereas read() puts the path
    // last; so the arguments are completed on a copy and the program is started directly.
    Reader spreadsheet = reader;
    spreadsheet.args.push_back(excel);
    spreadsheet.args.push_back("semikolon");
    RunResult out = runProgramWithEnv(spreadsheet.program, spreadsheet.args, "", {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"});
    ASSERT_EQ(out.exitStatus, 0) << out.err;
    ReaderResult read = parseReaderOutput(out.out);
    EXPECT_EQ(read.names, standard.names) << "no byte-order mark in the first name";
    EXPECT_EQ(read.types, standard.types);
    ASSERT_EQ(read.values.size(), standard.values.size());
    int missing = 0;
    for (size_t r = 0; r < read.values.size(); ++r) {
      ASSERT_EQ(read.values[r].size(), standard.values[r].size());
      for (size_t c = 0; c < read.values[r].size(); ++c) {
        const std::string& value = standard.values[r][c];
        // The standard dialect decides what must be missing: where its value is infinite or NaN,
        // the spreadsheet dialect has to give R's "NA" or pandas' "nan". Columns 0 to 2 are names
        // and the period and are compared as text, since strtod() could take a plot name for a
        // number.
        if (c >= 3 && !std::isfinite(std::strtod(value.c_str(), nullptr))) {
          EXPECT_TRUE(read.values[r][c] == "NA" || read.values[r][c] == "nan") << read.values[r][c];
          ++missing;
          continue;
        }
        EXPECT_EQ(read.values[r][c], value) << "row " << r << ", " << read.names[c];
      }
    }
    // Shows that the branch for missing values was really taken; without such totals in the input
    // the test would pass without having tried it.
    EXPECT_GT(missing, 0) << "the odd files' infinite and NaN totals";
  }
}

// The lines docs/r-and-pandas.md shows make the long table's groups an
// ordered factor (R) or Categorical (pandas) in the order of the codes.
TEST(AnalysisOutputs, GroupsBecomeOrderedInTheOrderOfTheCodes) {
  AnalysisRun run;
  ASSERT_TRUE(run.ok()) << run.errors();
  // The groups by code, 0 for the total and 1 to 9 for the species. Sorting by the alphabet would
  // put Buche first, so this order can come out only if the script has set the levels. The scripts
  // print the list twice, first the levels and then the sorted groups, with "--" between.
  const std::string order =
      "Gesamt\nFichte\nTanne\nKiefer\nL\u00E4rche\nBuche\nEiche\nDouglasie\nEdellaubholz\nLaubholz\n";
  std::string scripts = std::string(BIOMASSE_TESTS_DIR) + "/readers/";
  for (const Reader& reader : readers()) {
    SCOPED_TRACE(reader.name);
    REQUIRE_READER(reader);
    std::vector<std::string> args = {scripts + "ordered_groups.py"};
    if (reader.name == "R") args = {"--vanilla", scripts + "ordered_groups.R"};
    args.push_back(run.tidy);
    RunResult out = runProgramWithEnv(reader.program, args, "", {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"});
    ASSERT_EQ(out.exitStatus, 0) << out.err;
    EXPECT_EQ(out.out, order + "--\n" + order) << "the levels, and the groups as sorting puts them";
  }
}

// The long table splits a legacy row into 90 rows, in the order of the columns. Row r therefore
// belongs to legacy row r / 90 and value column r % 90: r = 200 is column 20 of row 2. In all 15 *
// 11 * 90 = 14850 rows are expected.
TEST(AnalysisOutputs, RAndPandasReadTheLongTableAsNumbers) {
  AnalysisRun run;
  ASSERT_TRUE(run.ok()) << run.errors();
  std::vector<std::vector<std::string>> legacy = run.plotRows();
  ValueColumns columns = valueColumnsOf(run.legacyHeader());
  std::map<std::string, size_t> positionOf;
  for (size_t c = 0; c < columns.names.size(); ++c) positionOf[columns.names[c]] = columns.positions[c];
  const std::vector<std::string> expectedNames = {"Datei",  "Plot_Name", "Periode", "Gruppe",
                                                  "Baeume", "Teil",      "Spalte",  "Wert_t"};
  for (const Reader& reader : readers()) {
    SCOPED_TRACE(reader.name);
    REQUIRE_READER(reader);
    ReaderResult read = reader.read(run.tidy);
    EXPECT_EQ(read.names, expectedNames);
    EXPECT_EQ(read.types, (std::vector<std::string>{reader.text, reader.text, reader.integer, reader.text, reader.text,
                                                    reader.text, reader.text, reader.numeric}));
    ASSERT_EQ(read.rows, legacy.size() * Values);
    ASSERT_EQ(read.values.size(), read.rows);
    std::set<std::string> groups;
    for (size_t r = 0; r < read.rows; ++r) {
      const std::vector<std::string>& row = read.values[r];
      ASSERT_EQ(row.size(), expectedNames.size());
      const std::vector<std::string>& table = legacy[r / Values];
      EXPECT_EQ(row[2], table[1]);
      groups.insert(row[3]);
      // Asserted before the map is indexed below, because operator[] would add an unknown name
      // with position 0 and the value would be compared with the plot's name.
      ASSERT_EQ(positionOf.count(row[6]), 1u) << row[6];
      EXPECT_EQ(row[6], columns.names[r % Values]) << "in the order of the table's columns";
      expectLegacyField(row[7], table[positionOf[row[6]]], "long row " + std::to_string(r));
    }
    EXPECT_EQ(groups, (std::set<std::string>{"Gesamt", "Fichte", "Tanne", "Kiefer", "L\u00E4rche", "Buche", "Eiche",
                                             "Douglasie", "Edellaubholz", "Laubholz"}));
    if (reader.name == "pandas") expectExactValues(read, run.tidy, 7);
  }
}

// Compares the two CSV files as text, without R or pandas, so it also runs where they are missing.
// The program writes both from the same numbers, hence the fields must agree to the last character
// and not just in value.
TEST(AnalysisOutputs, LongValuesAreTheWideValues) {
  AnalysisRun run;
  ASSERT_TRUE(run.ok()) << run.errors();
  std::vector<std::vector<std::string>> wide = parseCsv(readFile(run.wide));
  std::vector<std::vector<std::string>> tidy = parseCsv(readFile(run.tidy));
  const size_t rows = static_cast<size_t>(AnalysisRun::Plots * Periods);
  ASSERT_EQ(wide.size(), 1 + rows);
  ASSERT_EQ(tidy.size(), 1 + rows * Values);
  std::map<std::string, size_t> column;
  for (size_t c = 0; c < wide[0].size(); ++c) column[wide[0][c]] = c;
  // File name and period together identify a wide row, so this test does not depend on the order
  // of the long rows. Counting starts at 1 to leave out the header.
  std::map<std::pair<std::string, std::string>, size_t> rowOf;
  for (size_t r = 1; r < wide.size(); ++r) rowOf[{wide[r][0], wide[r][2]}] = r;
  int nonFinite = 0;
  for (size_t r = 1; r < tidy.size(); ++r) {
    const std::vector<std::string>& row = tidy[r];
    ASSERT_EQ(row.size(), 8u);
    ASSERT_EQ(rowOf.count({row[0], row[2]}), 1u) << row[0];
    const std::vector<std::string>& wideRow = wide[rowOf[{row[0], row[2]}]];
    EXPECT_EQ(row[1], wideRow[1]);
    // at() throws for a column name the wide table lacks, which gtest reports as a failure;
    // operator[] would quietly give column 0.
    EXPECT_EQ(row[7], wideRow[column.at(row[6])]) << row[0] << " " << row[2] << " " << row[6];
    nonFinite += row[7] == "Inf" || row[7] == "-Inf" || row[7] == "NaN";
  }
  EXPECT_GT(nonFinite, 0) << "the run has values that are no finite numbers";
}

TEST(AnalysisOutputs, DescriptionBesideTheTableIsAValidTableSchema) {
  AnalysisRun run;
  ASSERT_TRUE(run.ok()) << run.errors();
  std::string python = anyPython();
  // Here a missing python3 is a failure and no reason to skip, whatever BIOMASSE_REQUIRE_READERS
  // says.
  ASSERT_FALSE(python.empty()) << "python3 is needed to check the description";
  std::string check = std::string(BIOMASSE_TESTS_DIR) + "/readers/check_description.py";
  for (const std::string& table : {run.wide, run.tidy}) {
    SCOPED_TRACE(table);
    ASSERT_TRUE(fileExists(table + ".json"));
    RunResult checked = runProgram(python, {check, table + ".json"});
    EXPECT_EQ(checked.exitStatus, 0) << checked.out << checked.err;
    std::string json = readFile(table + ".json");
    // The description names its table without the directory, so the pair can be moved together.
    // Cutting after the last '/' gives "breit.csv" and "lang.csv".
    std::string name = table.substr(table.rfind('/') + 1);
    EXPECT_TRUE(contains(json, "\"path\": \"" + name + "\"")) << json.substr(0, 400);
    // README.txt counts as processed although it has no rows in these tables, hence 16 and not 15.
    EXPECT_TRUE(contains(json, "\"filesProcessed\": 16"));
    EXPECT_TRUE(contains(json, "\"precision\": \"legacy\""));
    EXPECT_TRUE(contains(json, "\"unit\": \"t\""));
  }
  EXPECT_FALSE(fileExists(run.legacy + ".json")) << "the legacy table has no description";

  // The semicolon dialect and the values per hectare, described as written.
  for (std::string format : {"csv", "long"}) {
    std::string table = run.root / ("excel_" + format + ".csv");
    // The area takes a decimal comma, and giving one changes the unit from t to t/ha. The last
    // check of this loop includes the closing quote, so that "t/ha" does not pass for "t".
    RunResult written = runBiomasse({"--display", "none", "--format", format, "--csv-dialect", "semikolon", "--flaeche",
                                     "0,5", "-o", table, "Data"},
                                    run.root.path());
    ASSERT_EQ(written.exitStatus, 0) << written.err;
    RunResult checked = runProgram(python, {check, table + ".json"});
    EXPECT_EQ(checked.exitStatus, 0) << format << ": " << checked.out << checked.err;
    std::string json = readFile(table + ".json");
    EXPECT_TRUE(contains(json, "\"delimiter\": \";\""));
    EXPECT_TRUE(contains(json, "\"unit\": \"t/ha\""));
    EXPECT_FALSE(contains(json, "\"unit\": \"t\""));
  }
}

// The per-tree file of a double-precision run: its Ag and Bg, summed over
// the counted lines per file, period and species group, are the table's.
TEST(AnalysisOutputs, PerTreeSumsReproduceTheDoublePrecisionTable) {
  // Double precision is what makes exact comparison possible: the sums formed here from the tree
  // file must meet the table's values to the last bit, so both sides have to add the same doubles
  // in the same order.
  AnalysisRun run({"--precision", "double", "--trees", "baeume.csv"});
  ASSERT_TRUE(run.ok()) << run.errors();
  std::string treesPath = run.root / "baeume.csv";
  ASSERT_TRUE(fileExists(treesPath));
  std::vector<std::vector<std::string>> trees = parseCsv(readFile(treesPath));
  ASSERT_GT(trees.size(), 1u);
  EXPECT_EQ(trees[0], (std::vector<std::string>{"Datei", "Zeile", "Periode", "Baumart", "Gruppe", "Durchmesser_cm",
                                                "Hoehe_m", "Fst", "Toth", "zaehlt", "Grund", "Ag_kg", "Bg_kg"}));
  // Sums in file order, as the run adds them: [file][period][group 0-9][Ag, Bg].
  std::map<std::string, std::array<std::array<std::array<double, 2>, 10>, Periods>> sums;
  std::vector<std::string> fileOrder;
  std::map<std::string, std::vector<std::vector<std::string>>> rowsOfFile;
  for (size_t r = 1; r < trees.size(); ++r) {
    const std::vector<std::string>& row = trees[r];
    ASSERT_EQ(row.size(), 13u);
    // A name that differs from the last one opens a new file. If it already has sums, its rows
    // were torn apart by another file's, and the check reports that before the sums are reset to
    // zero.
    if (fileOrder.empty() || fileOrder.back() != row[0]) {
      EXPECT_EQ(sums.count(row[0]), 0u) << "the rows of one file stay together";
      fileOrder.push_back(row[0]);
      sums[row[0]] = {};
    }
    rowsOfFile[row[0]].push_back(row);
    int period = std::atoi(row[2].c_str());
    // Guards the index period - 1 into the eleven periods; atoi() gives 0 for text that is no
    // number, which fails here as well.
    ASSERT_TRUE(period >= 1 && period <= Periods);
    // A line that does not count must leave both masses empty. Passing it over also keeps the
    // index below in range, as a species outside 1 to 9 is one of the reasons for not counting.
    if (row[9] != "TRUE") {
      EXPECT_EQ(row[9], "FALSE");
      EXPECT_TRUE(row[11].empty() && row[12].empty());
      continue;
    }
    int species = std::atoi(row[3].c_str());
    double ag = std::strtod(row[11].c_str(), nullptr), bg = std::strtod(row[12].c_str(), nullptr);
    // A counted tree goes into group 0, the total, and into its species. The total is thus summed
    // tree by tree and not from the species' sums, which could round differently.
    for (int group : {0, species}) {
      auto& s = sums[row[0]][static_cast<size_t>(period - 1)][static_cast<size_t>(group)];
      s[0] += ag;
      s[1] += bg;
    }
  }
  EXPECT_EQ(sums.size(), 15u) << "every file with tree lines, README.txt has none";

  // The odd file: a line passed over after period 3, an unknown species.
  const auto& order = rowsOfFile["Y_Reihenfolge.txt"];
  // Five of the file's six lines: the one in period 12 does not appear at all, whereas those that
  // are merely not counted are listed with a reason.
  ASSERT_EQ(order.size(), 5u) << "period 12 is no row";
  EXPECT_EQ(order[2][1], "3");
  EXPECT_EQ(order[2][9], "FALSE");
  EXPECT_EQ(order[2][10], "hinter einer sp\u00E4teren Periode");
  EXPECT_EQ(order[3][10], "Baumartencode au\u00DFerhalb 1 bis 9");
  EXPECT_EQ(order[4][7], "1") << "the Fst flag as read";
  EXPECT_EQ(order[0][5], "20");
  EXPECT_EQ(order[0][6], "18");

  std::vector<std::vector<std::string>> wide = parseCsv(readFile(run.wide));
  std::map<std::string, size_t> column;
  for (size_t c = 0; c < wide[0].size(); ++c) column[wide[0][c]] = c;
  // Indexed by group code, in the same order as sums; together with "_Ag_t" or "_Bg_t" they give
  // the wide table's column names, such as "Fi_Bg_t" for g = 1 and part = 1.
  const char* const prefixes[10] = {"G", "Fi", "Ta", "Ki", "Lae", "Bu", "Ei", "Dgl", "ELbh", "Lbh"};
  std::vector<std::vector<std::string>> legacy = run.plotRows();
  size_t compared = 0;
  for (size_t r = 1; r < wide.size(); ++r) {
    const std::vector<std::string>& row = wide[r];
    if (!sums.count(row[0])) continue;
    size_t period = static_cast<size_t>(std::atoi(row[2].c_str()));
    for (size_t g = 0; g < 10; ++g) {
      for (size_t part = 0; part < 2; ++part) {
        std::string name = std::string(prefixes[g]) + (part == 0 ? "_Ag_t" : "_Bg_t");
        // The tree file is in kg, the table in t. The division comes after the summing, as
        // dividing each tree first could round differently.
        double expected = sums[row[0]][period - 1][g][part] / 1000.0;
        const std::string& text = row[column.at(name)];
        double value = std::strtod(text.c_str(), nullptr);
        if (std::isnan(expected)) {
          EXPECT_TRUE(std::isnan(value)) << row[0] << " " << name;
        } else {
          EXPECT_EQ(value, expected) << row[0] << " period " << period << " " << name;
        }
        // And the double-precision table's own field.
        EXPECT_EQ(biomasse::formatNumber(value).find('#') == std::string::npos,
                  legacy[r - 1][3 + 10 * g + 1 + part].find('#') == std::string::npos);
        if (std::isfinite(value)) {
          EXPECT_EQ(biomasse::formatNumber(expected), legacy[r - 1][3 + 10 * g + 1 + part]) << row[0] << " " << name;
        }
        ++compared;
      }
    }
  }
  // 15 files, 11 periods and 10 groups with two parts make 3300 comparisons; fewer would mean that
  // the check on sums above had passed over rows of the wide table.
  EXPECT_EQ(compared, 15u * Periods * 20);
}

TEST(AnalysisOutputs, StandardOutputUsageErrorsAndTheUnchangedDefault) {
  AnalysisRun run;
  ASSERT_TRUE(run.ok()) << run.errors();
  // Started without -j, while the file it is compared with came from a run with three threads: the
  // bytes must depend neither on the target nor on the number of threads.
  RunResult out = runBiomasse({"--display", "none", "--format", "csv", "-o", "-", "Data"}, run.root.path());
  EXPECT_EQ(out.exitStatus, 0) << out.err;
  EXPECT_EQ(out.out, readFile(run.wide)) << "the same bytes as into a file";
  EXPECT_FALSE(fileExists(run.root / "-.json"));

  for (const char* format : {"csv", "long"}) {
    // Without -o these formats are refused with exit status 2, and the message has to name both
    // the format given and the option that is missing.
    RunResult usage = runBiomasse({"--display", "none", "--format", format, "Data"}, run.root.path());
    EXPECT_EQ(usage.exitStatus, 2) << format;
    EXPECT_TRUE(contains(usage.err, std::string("--format ") + format)) << usage.err;
    EXPECT_TRUE(contains(usage.err, "-o")) << usage.err;
    EXPECT_FALSE(fileExists(run.data + "/Zdatei_schreiben.txt")) << "nothing written";
  }
  RunResult bogus = runBiomasse({"--display", "none", "--format", "xlsx", "-o", "x", "Data"}, run.root.path());
  EXPECT_EQ(bogus.exitStatus, 2);

  std::string legacyAgain = run.root / "wieder.txt";
  RunResult again = runBiomasse({"--display", "none", "-j", "3", "--format", "legacy", "-o", legacyAgain, "Data"},
                                run.root.path());
  ASSERT_EQ(again.exitStatus, 0) << again.err;
  // The time a run took differs from run to run, so the lines are compared without it.
  EXPECT_EQ(linesWithoutRunTime(readFile(legacyAgain)), linesWithoutRunTime(readFile(run.legacy)))
      << "--format legacy is the default";
}

// Outputs inside the data directory, from an earlier run, are no tree lists.
TEST(AnalysisOutputs, EarlierOutputsInTheDataDirectoryAreNotReadAsTreeLists) {
  ScratchDir root;
  makeDir(root / "Data");
  // Three plots, and both outputs go into the same directory. The second run must again report
  // three files; had it taken its own earlier tables for tree lists, the count and the tables
  // would change.
  ASSERT_TRUE(plotgen::writePlots(root / "Data", 3, 4));
  std::vector<std::string> args = {"--display",     "none",    "--format",        "long", "-o",
                                   "Data/lang.csv", "--trees", "Data/baeume.csv", "Data"};
  RunResult first = runBiomasse(args, root.path());
  ASSERT_EQ(first.exitStatus, 0) << first.err;
  std::string table = readFile(root / "Data/lang.csv"), trees = readFile(root / "Data/baeume.csv");
  RunResult second = runBiomasse(args, root.path());
  ASSERT_EQ(second.exitStatus, 0) << second.err;
  // Equal bytes after the second run show that the earlier outputs added no rows, not even rows of
  // zeros.
  EXPECT_EQ(readFile(root / "Data/lang.csv"), table);
  EXPECT_EQ(readFile(root / "Data/baeume.csv"), trees);
  EXPECT_TRUE(contains(second.err, "3 Dateien verarbeitet")) << second.err;
  EXPECT_TRUE(contains(second.err, "Die Ergebnistabelle (-o) \u201EData/lang.csv\u201C liegt im Datenverzeichnis"))
      << second.err;
  EXPECT_TRUE(contains(second.err, "Die Baumtabelle (--trees) \u201EData/baeume.csv\u201C liegt im Datenverzeichnis"))
      << second.err;
}

// A snapshot of the names in a directory. Compared before and after a run it reveals a temporary
// file left behind, and during a run it shows that writing has begun.
std::set<std::string> entriesOf(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

TEST(AnalysisOutputs, FailedAndInterruptedRunsLeaveTheEarlierCsvUntouched) {
  ScratchDir root;
  std::string data = root / "Data", out = root / "out";
  makeDir(data);
  makeDir(out);
  ASSERT_TRUE(plotgen::writePlots(data, 4, 9));
  std::string wide = out + "/breit.csv";
  RunResult first = runBiomasse({"--display", "none", "--format", "long", "-o", wide, "Data"}, root.path());
  ASSERT_EQ(first.exitStatus, 0) << first.err;
  const std::string earlier = readFile(wide), earlierJson = readFile(wide + ".json");
  // Taken after the first run, so it holds the table and its description; both later runs have to
  // leave exactly this set.
  const std::set<std::string> entries = entriesOf(out);
  // Far more plots than the first table was made from: the new one has to exceed the size limit
  // below and take long enough to be caught while it is written.
  ASSERT_TRUE(plotgen::writePlots(data, 600, 10));

  // A file-size limit far below the new table: the write fails.
  ProgramSetup setup;
  // Four times the earlier table: enough for small files, but well short of a table that covers
  // 600 plots instead of 4.
  setup.fileSizeLimit = static_cast<int64_t>(earlier.size()) * 4;
  RunResult failed = runProgramWithSetup(BIOMASSE_BINARY, {"--display", "none", "--format", "long", "-o", wide, "Data"},
                                         root.path(), setup);
  EXPECT_EQ(failed.exitStatus, 1) << failed.err;
  EXPECT_TRUE(contains(failed.err, "Fehler:")) << failed.err;
  EXPECT_EQ(readFile(wide), earlier);
  EXPECT_EQ(readFile(wide + ".json"), earlierJson);
  EXPECT_EQ(entriesOf(out), entries) << "no temporary file left behind";

  // SIGINT once the new table is being written.
  BackgroundProgram program(BIOMASSE_BINARY, {"-j", "1", "--display", "none", "--format", "long", "-o", wide, "Data"},
                            root.path(), {});
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  // A new name in the directory is the sign that the run has begun to write. The loop also ends
  // when the program is gone or the time is up, so neither can make it wait for ever.
  while (entriesOf(out) == entries && program.running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // A run that has already ended would leave nothing to interrupt, and the checks below would then
  // judge a finished table; so this stops the test with its own message.
  ASSERT_TRUE(program.running()) << "the run ended before the test could interrupt it";
  program.kill(SIGINT);
  RunResult interrupted;
  ASSERT_TRUE(program.wait(TimeoutMs, &interrupted));
  // 128 plus 2, the number of SIGINT, as shells report a program ended by that signal.
  EXPECT_EQ(interrupted.exitStatus, 130) << interrupted.err;
  EXPECT_EQ(readFile(wide), earlier);
  EXPECT_EQ(readFile(wide + ".json"), earlierJson);
  EXPECT_EQ(entriesOf(out), entries) << "no temporary file left behind";
}

}  // namespace
