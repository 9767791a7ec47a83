// biomasse._core: the compiled half of the Python package. Thin conversions
// between Python's types and the program's own code; every rule lives in the
// program's libraries, every text in run/messages. The functions return
// plain values (dicts of arrays, texts for warnings, a failure's kind and
// message); the package's Python code raises the warnings and errors, so
// that no Python exception is made here but KeyboardInterrupt (a signal
// while the work runs) and MemoryError (std::bad_alloc, which pybind11
// translates). Texts are given to Python as str from UTF-8.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "biomass/species_group.h"
#include "build_info.h"
#include "frame_columns.h"
#include "output/result_table_csv.h"
#include "output/result_table_reader.h"
#include "output/wide_csv.h"
#include "platform/system.h"
#include "platform/text_encoding.h"
#include "polled_work.h"
#include "run/messages.h"
#include "tree_arrays.h"

namespace py = pybind11;
using namespace biomasse;
using namespace biomasse::python;

namespace {

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

// {"kind": "usage" | "input" | ..., "message": text} of a failure.
py::dict failure(const char* kind, const std::string& message) {
  py::dict result;
  result["kind"] = kind;
  result["message"] = utf8Str(message);
  return result;
}

// The texts of a message without the prefix the terminal shows.
std::string withoutPrefix(std::string text) {
  for (const char* prefix : {"Fehler: ", "Warnung: "}) {
    const std::string p = prefix;
    if (text.rfind(p, 0) == 0) return text.substr(p.size());
  }
  return text;
}

bool precisionOf(const std::string& name, Precision* precision) {
  if (name == "legacy") *precision = Precision::Legacy;
  if (name == "double") *precision = Precision::Double;
  return name == "legacy" || name == "double";
}

// tree_biomass over three arrays of one length: (ag, bg, warning or "") or
// a failure.
py::object treeBiomass(const Doubles& species, const Doubles& diameter, const Doubles& height,
                       const std::string& precisionName) {
  Precision precision = Precision::Legacy;
  if (!precisionOf(precisionName, &precision)) {
    return failure("usage", messages::pythonBadArgument("precision", messages::usageOneOf({"\"legacy\"", "\"double\""}),
                                                        py::repr(py::str(precisionName))));
  }
  const py::ssize_t n = species.size();
  if (diameter.size() != n || height.size() != n) throw std::invalid_argument("arrays of different lengths");
  py::array_t<double> ag(n), bg(n);
  TreeArrayCounts counts;
  {
    const double* s = species.data();
    const double* d = diameter.data();
    const double* h = height.data();
    double* a = ag.mutable_data();
    double* b = bg.mutable_data();
    py::gil_scoped_release released;
    counts = computeTreeArrays(precision, s, d, h, n, a, b);
  }
  std::string warning = messages::pythonTreesWithoutValues(counts.invalidSpecies, counts.missing, counts.firstWithout,
                                                           counts.nonFinite, counts.firstNonFinite);
  return py::make_tuple(ag, bg, utf8Str(warning));
}

py::dict speciesGroups() {
  FrameColumns columns(SpeciesGroupCount);
  int64_t* code = columns.addIntegerColumn("code");
  TextColumn* name = columns.addTextColumn("name");
  TextColumn* abbreviation = columns.addTextColumn("abbreviation");
  for (size_t i = 0; i < SpeciesGroups.size(); ++i) {
    code[i] = SpeciesGroups[i].code;
    name->texts.push_back(windows1252ToUtf8(SpeciesGroups[i].rowLabel));
    name->rows[i] = static_cast<uint32_t>(i);
    abbreviation->texts.push_back(windows1252ToUtf8(SpeciesGroups[i].prefix));
    abbreviation->rows[i] = static_cast<uint32_t>(i);
  }
  columns.setOrder({"code", "name", "abbreviation"});
  return columns.toPython();
}

// The rows a result table's reader hands out, and the lines it does not take.
class KeptRows : public TableReaderSink {
 public:
  void row(const TableRow& row) override { rows.push_back(row); }
  void issue(const TableLineIssue& issue) override { issues.push_back(issue); }
  std::vector<TableRow> rows;
  std::vector<TableLineIssue> issues;
};

// read_result_table: {"frame": columns, "warnings": [...], "not_taken":
// (lines, reasons), "runs": n} or a failure.
py::dict readResultTable(const std::string& path) {
  KeptRows kept;
  std::string failed;
  int runs = 0;
  std::atomic<bool> stop{false};
  runPolled(
      [&] {
        std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
        std::string error;
        FailureKind kind = FailureKind::File;
        std::unique_ptr<ReadableFile> file = fs->openForReading(path, &error, &kind);
        if (!file) {
          failed = messages::tableUnreadable(path, error.empty() ? messages::notRegularFile() : error);
          return;
        }
        ResultTableReader reader(kept);
        std::vector<char> buffer(256 * 1024);
        while (!stop.load()) {
          int64_t got = file->read(buffer.data(), buffer.size(), &error, &kind);
          if (got < 0) {
            failed = messages::tableUnreadable(path, error);
            return;
          }
          if (got == 0) break;
          reader.add(std::string_view(buffer.data(), static_cast<size_t>(got)));
        }
        reader.finish();
        runs = reader.runs();
        if (runs == 0) failed = messages::noResultTable(path);
      },
      stop);
  if (!failed.empty()) return failure("input", withoutPrefix(failed));

  const std::vector<CsvColumn>& all = resultTableCsvColumns();
  const auto n = static_cast<int64_t>(kept.rows.size());
  FrameColumns columns(n);
  std::vector<std::string> order, floatNames;
  for (const CsvColumn& column : all) {
    order.push_back(column.name);
    if (column.type == "number") floatNames.push_back(column.name);
  }
  columns.setFloatColumns(floatNames);
  int64_t* run = columns.addIntegerColumn("Lauf");
  int64_t* line = columns.addIntegerColumn("Zeile");
  TextColumn* plot = columns.addTextColumn("Plot_Name");
  int64_t* period = columns.addIntegerColumn("Periode");
  for (int64_t i = 0; i < n; ++i) {
    const TableRow& row = kept.rows[static_cast<size_t>(i)];
    run[i] = row.run;
    line[i] = row.lineNumber;
    period[i] = row.period;
    std::string name = csvPlotName(row.plotName);
    if (plot->texts.empty() || plot->texts.back() != name) plot->texts.push_back(std::move(name));
    plot->rows[static_cast<size_t>(i)] = static_cast<uint32_t>(plot->texts.size() - 1);
    size_t c = 0;
    for (int group = 0; group < GroupCount; ++group) {
      for (int kind = 0; kind < KindCount; ++kind) columns.floatColumn(c++)[i] = row.tonnes.values[group][kind];
    }
    columns.floatColumn(c)[i] = row.runtimeSeconds;
  }
  columns.setOrder(order);
  kept.rows.clear();
  kept.rows.shrink_to_fit();

  py::dict result;
  result["frame"] = columns.toPython();
  py::list lines, reasons, warnings;
  for (const TableLineIssue& issue : kept.issues) {
    std::string text = withoutPrefix(messages::tableLineNotTaken(path, issue));
    warnings.append(utf8Str(text));
    // A header the run does not take is no row left out.
    if (issue.problem == TableLineProblem::Header) continue;
    lines.append(issue.lineNumber);
    reasons.append(utf8Str(text));
  }
  result["warnings"] = warnings;
  result["not_taken"] = py::make_tuple(lines, reasons);
  result["runs"] = runs;
  return result;
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The compiled half of the package biomasse; use the functions of biomasse.";
  m.attr("version") = build::Version;
  m.def("tree_biomass", &treeBiomass, py::arg("species"), py::arg("diameter"), py::arg("height"), py::arg("precision"));
  m.def("species_groups", &speciesGroups);
  m.def("read_result_table", &readResultTable, py::arg("path"));
  m.def("more_lines_not_taken",
        [](int64_t lines) { return utf8Str(withoutPrefix(messages::moreTableLinesNotTaken(lines))); });
}
