// Every output of two fixed data sets, byte for byte against the outputs
// stored in tests/expected/: the bundled examples (examples/Data) and
// tests/data/edge_cases, whose files hold what a run must get right beyond
// ordinary trees (every species group with every combination of the flags,
// fields without tenths, diameters and heights of 0 and below, species codes
// outside 1 to 9, periods 0, -1 and 12, lines after a later period, a file
// without tree lines, one without its last line end, a plot name outside
// ASCII). For each precision, in a copy of the data run in its own
// directory: the legacy table with the per-tree file, the log and the
// report; the CSV table with its description; the long table with its
// description. A wrong species mapping, period rule, equation, sum or number
// format shows here as a changed line.
//
// What changes from run to run is masked before comparing, in the stored
// files too: the run time of each table row (left empty), the start time in
// the descriptions and the report, the run's directory (@LAUFVERZEICHNIS@),
// the program's version (@VERSION@) and the report's seconds.
//
// BIOMASSE_UPDATE_EXPECTED=1 (script/update-expected) writes the masked
// outputs into tests/expected/ instead of comparing, so that a deliberate
// change of the outputs is a diff to review and commit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "build_info.h"
#include "e2e_support.h"

using namespace e2e;

namespace {

const std::string ExpectedRoot = std::string(BIOMASSE_TESTS_DIR) + "/expected";

bool updating() {
  const char* update = std::getenv("BIOMASSE_UPDATE_EXPECTED");
  return update != nullptr && std::string(update) == "1";
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A legacy table with each row's run time (field 104) left empty; the line
// ends stay as they are.
std::string withoutRunTimes(const std::string& table) {
  std::string masked;
  for (const std::string& line : splitLines(table)) {
    if (occurrences(line, "\t") != 104) {  // the header
      masked += line;
      continue;
    }
    size_t start = 0;
    for (int tab = 0; tab < 103; ++tab) start = line.find('\t', start) + 1;
    masked += line.substr(0, start) + line.substr(line.find('\t', start));
  }
  return masked;
}

// What every output has masked: the run's directory and the version.
std::string masked(std::string text, const std::string& runDir) {
  text = replaceAll(text, runDir, "@LAUFVERZEICHNIS@");
  const std::string version = biomasse::build::Version;
  text = replaceAll(text, "\"version\": \"" + version + "\"", "\"version\": \"@VERSION@\"");
  text = replaceAll(text, "biomasse " + version, "biomasse @VERSION@");
  return text;
}

std::string maskedDescription(const std::string& json) {
  static const std::regex started("\"started\": \"[^\"]*\"");
  return std::regex_replace(json, started, "\"started\": \"@ZEIT@\"");
}

std::string maskedReport(const std::string& html) {
  static const std::regex dateTime("[0-9]{2}\\.[0-9]{2}\\.[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}");
  static const std::regex seconds("(data-key=\"seconds\" data-value=\")[^\"]*(\">)[^<]*(</td>)");
  return std::regex_replace(std::regex_replace(html, dateTime, "@ZEIT@"), seconds, "$1@SEKUNDEN@$2@SEKUNDEN@$3");
}

struct Output {
  std::string file;                         // in the run's out/ directory and in tests/expected/SET/PRECISION/
  std::string (*mask)(const std::string&);  // beyond masked()
};

std::string unchanged(const std::string& text) { return text; }

const Output Outputs[] = {
    {"Zdatei_schreiben.txt", withoutRunTimes},
    {"baeume.csv", unchanged},
    {"hinweise.txt", unchanged},
    {"bericht.html", maskedReport},
    {"biomasse.csv", unchanged},
    {"biomasse.csv.json", maskedDescription},
    {"biomasse-lang.csv", unchanged},
    {"biomasse-lang.csv.json", maskedDescription},
};

// Where two texts part: the first differing line of each, with its number.
std::string firstDifference(const std::string& expected, const std::string& actual) {
  const std::vector<std::string> a = splitLines(expected), b = splitLines(actual);
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string left = i < a.size() ? a[i] : "(Ende)", right = i < b.size() ? b[i] : "(Ende)";
    if (left != right) {
      return "line " + std::to_string(i + 1) + "\n  expected: " + left.substr(0, 300) +
             "\n  actual:   " + right.substr(0, 300);
    }
  }
  return "no line differs";
}

// Runs the three runs of one precision over a copy of a data set (made by
// copy into its argument), masks the outputs and compares them with (or, when
// updating, writes them to) the stored ones.
void checkOutputs(const std::string& set, const std::function<void(const std::string&)>& copy,
                  const std::string& precision) {
  SCOPED_TRACE(set + ", " + precision);
  ScratchDir run;
  copy(run / "Data");
  makeDir(run / "out");
  const std::vector<std::string> common = {"-q", "--display", "none", "--precision", precision};
  const std::vector<std::vector<std::string>> runs = {
      {"-o", "out/Zdatei_schreiben.txt", "--trees", "out/baeume.csv", "--log", "out/hinweise.txt", "--report",
       "out/bericht.html"},
      {"--format", "csv", "-o", "out/biomasse.csv"},
      {"--format", "long", "-o", "out/biomasse-lang.csv"},
  };
  for (const std::vector<std::string>& options : runs) {
    std::vector<std::string> args = common;
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("Data");
    const RunResult result = runBiomasse(args, run.path());
    ASSERT_EQ(result.exitStatus, 0) << result.err;
  }
  const std::string expectedDir = ExpectedRoot + "/" + set + "/" + precision;
  if (updating()) std::filesystem::create_directories(expectedDir);
  for (const Output& output : Outputs) {
    SCOPED_TRACE(output.file);
    const std::string produced = run / ("out/" + output.file);
    ASSERT_TRUE(fileExists(produced)) << "not written";
    const std::string actual = output.mask(masked(readFile(produced), run.path()));
    const std::string stored = expectedDir + "/" + output.file;
    if (updating()) {
      writeFile(stored, actual);
      continue;
    }
    ASSERT_TRUE(fileExists(stored)) << stored << " is missing: script/update-expected writes it";
    const std::string expected = readFile(stored);
    EXPECT_TRUE(actual == expected) << stored << " differs at " << firstDifference(expected, actual)
                                    << "\n(a deliberate change: script/update-expected, then review the diff)";
  }
}

TEST(ExpectedOutputs, TheExamplesGiveTheStoredOutputs) {
  for (const char* precision : {"legacy", "double"}) {
    checkOutputs("examples", copyExamplePlots, precision);
  }
}

TEST(ExpectedOutputs, TheEdgeCasesGiveTheStoredOutputs) {
  for (const char* precision : {"legacy", "double"}) {
    checkOutputs(
        "edge_cases",
        [](const std::string& dir) {
          std::filesystem::copy(std::string(BIOMASSE_TESTS_DIR) + "/data/edge_cases", dir,
                                std::filesystem::copy_options::recursive);
        },
        precision);
  }
}

}  // namespace
