// biomasse._core: the compiled half of the Python package. Thin conversions
// between Python's types and the program's own code: the run in memory and
// the argument checks are the embed layer's (src/embed), every rule lives in
// the program's libraries, every text in run/messages. The functions return
// plain values (dicts of arrays, texts for the warnings, a failure as
// {"kind", "message"}); the package's Python code raises the warnings and
// errors. The only exceptions made here are KeyboardInterrupt (a signal
// while the work runs) and MemoryError (std::bad_alloc, which pybind11
// translates). Texts are given to Python as str from UTF-8, paths taken as
// the file system's bytes.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "biomass/species_group.h"
#include "build_info.h"
#include "embed/arguments.h"
#include "embed/embedded_run.h"
#include "embed/value_table.h"
#include "frame_columns.h"
#include "output/result_table_csv.h"
#include "output/result_table_reader.h"
#include "output/table_description.h"
#include "output/wide_csv.h"
#include "platform/system.h"
#include "platform/text_encoding.h"
#include "run/messages.h"
#include "run/run_status.h"
#include "tree_arrays.h"

namespace py = pybind11;
using namespace biomasse;
using namespace biomasse::python;

namespace {

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

// {"kind": "usage" | "input" | "output" | "exhausted" | "memory", "message": text}.
py::dict failure(const std::string& kind, const std::string& message) {
  py::dict result;
  result["kind"] = kind;
  result["message"] = utf8Str(message);
  return result;
}

py::dict failureOf(const RunStatus& status) {
  if (status.kind == StatusKind::Exhausted && status.message == outOfMemoryStatus().message) {
    return failure("memory", status.message);
  }
  return failure(statusKindName(status.kind), status.message);
}

// Asked on the calling thread every 50 ms while the work runs on its own
// (the GIL released): whether a signal came. PyErr_CheckSignals runs the
// Python handler, Ctrl+C's raises KeyboardInterrupt; the exception stays set
// in this thread's state, the work is told to stop, and once it has,
// raiseIfSignalled() throws it.
class SignalPoll {
 public:
  bool operator()() {
    py::gil_scoped_acquire held;
    if (!signalled_ && PyErr_CheckSignals() != 0) signalled_ = true;
    return signalled_;
  }
  void raiseIfSignalled() const {
    if (signalled_) throw py::error_already_set();
  }

 private:
  bool signalled_ = false;
};

// Work on a thread of its own, the GIL released, until it is done or a
// signal stops it.
RunStatus whilePolling(const std::function<RunStatus(FlagInterrupts&)>& work) {
  FlagInterrupts interrupts;
  SignalPoll poll;
  RunStatus status;
  {
    py::gil_scoped_release released;
    status = runPolling([&] { return work(interrupts); }, std::ref(poll), interrupts);
  }
  poll.raiseIfSignalled();
  return status;
}

// tree_biomass over three arrays of one length: (ag, bg, warning or "") or
// a failure.
py::object treeBiomass(const Doubles& species, const Doubles& diameter, const Doubles& height,
                       const std::string& precisionName) {
  Precision precision = Precision::Legacy;
  std::string bad = checkPrecision("precision", precisionName, &precision);
  if (!bad.empty()) return failure("usage", bad);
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
    counts = computeTreeArrays(precision, s, d, h, n, a, b,
                               static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
  }
  std::string warning = messages::pythonTreesWithoutValues(counts.invalidSpecies, counts.missing, counts.firstWithout,
                                                           counts.nonFinite, counts.firstNonFinite);
  return py::make_tuple(ag, bg, utf8Str(warning));
}

py::dict speciesGroups() {
  FrameColumns columns(SpeciesGroupCount);
  int64_t* code = columns.addInteger64Column("code");
  PyObject** name = columns.addTextColumn("name");
  PyObject** abbreviation = columns.addTextColumn("abbreviation");
  for (size_t i = 0; i < SpeciesGroups.size(); ++i) {
    const auto row = static_cast<int64_t>(i);
    code[i] = SpeciesGroups[i].code;
    fillText(name, row, 1, utf8Str(windows1252ToUtf8(SpeciesGroups[i].rowLabel)));
    fillText(abbreviation, row, 1, utf8Str(windows1252ToUtf8(SpeciesGroups[i].prefix)));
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
  int runs = 0;
  RunStatus status = whilePolling([&](FlagInterrupts& interrupts) {
    std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
    std::string error;
    FailureKind kind = FailureKind::File;
    std::unique_ptr<ReadableFile> file = fs->openForReading(path, &error, &kind);
    if (!file)
      return RunStatus::input(messages::tableUnreadable(path, error.empty() ? messages::notRegularFile() : error));
    ResultTableReader reader(kept);
    std::vector<char> buffer(256 * 1024);
    while (!interrupts.isSet()) {
      int64_t got = file->read(buffer.data(), buffer.size(), &error, &kind);
      if (got < 0) return RunStatus::input(messages::tableUnreadable(path, error));
      if (got == 0) break;
      reader.add(std::string_view(buffer.data(), static_cast<size_t>(got)));
    }
    reader.finish();
    runs = reader.runs();
    if (runs == 0) return RunStatus::input(messages::noResultTable(path));
    return RunStatus{};
  });
  if (!status.ok()) return failureOf(status);

  const std::vector<CsvColumn>& all = resultTableCsvColumns();
  const auto n = static_cast<int64_t>(kept.rows.size());
  FrameColumns columns(n);
  std::vector<std::string> order, floatNames;
  for (const CsvColumn& column : all) {
    order.push_back(column.name);
    if (column.type == "number") floatNames.push_back(column.name);
  }
  columns.setFloatColumns(floatNames);
  int64_t* run = columns.addInteger64Column("Lauf");
  int64_t* line = columns.addInteger64Column("Zeile");
  PyObject** plot = columns.addTextColumn("Plot_Name");
  int64_t* period = columns.addInteger64Column("Periode");
  std::string lastName;
  py::str lastText;
  for (int64_t i = 0; i < n; ++i) {
    const TableRow& row = kept.rows[static_cast<size_t>(i)];
    run[i] = row.run;
    line[i] = row.lineNumber;
    period[i] = row.period;
    if (i == 0 || row.plotName != lastName) {
      lastName = row.plotName;
      lastText = utf8Str(csvPlotName(row.plotName));
    }
    fillText(plot, i, 1, lastText);
    size_t c = 0;
    for (int group = 0; group < GroupCount; ++group) {
      for (int kind = 0; kind < KindCount; ++kind) columns.floatColumn(c++)[i] = row.tonnes.values[group][kind];
    }
    columns.floatColumn(c)[i] = row.runtimeSeconds;
  }
  columns.setOrder(order);
  std::vector<TableRow>().swap(kept.rows);

  py::dict result;
  result["frame"] = columns.toPython();
  py::list lines, reasons, warnings;
  for (const TableLineIssue& issue : kept.issues) {
    py::str text = utf8Str(messages::withoutWarningPrefix(messages::tableLineNotTaken(path, issue)));
    warnings.append(text);
    // A header line that is not the table's starts no run but leaves out no row.
    if (issue.problem == TableLineProblem::Header) continue;
    lines.append(issue.lineNumber);
    reasons.append(text);
  }
  result["warnings"] = warnings;
  result["not_taken"] = py::make_tuple(lines, reasons);
  result["runs"] = runs;
  return result;
}

// A Text column's rows as str objects, one per level.
class TextColumnTarget final : public TextTarget {
 public:
  TextColumnTarget(PyObject** column, const std::vector<std::string>& levels) : column_(column) {
    for (const std::string& level : levels) texts_.push_back(utf8Str(level));
  }
  void fill(int64_t firstRow, int64_t count, int32_t level) override {
    fillText(column_, firstRow, count,
             level < 0 ? py::reinterpret_borrow<py::str>(Py_None) : texts_[static_cast<size_t>(level)]);
  }

 private:
  PyObject** column_;
  std::vector<py::str> texts_;
};

// The areas of run_batch as the Python code passes them on: ("none",),
// ("one", ha), ("by_name", [(name, ha), ...]) or ("table", path).
std::string takeAreas(const py::tuple& given, MemoryAreas* areas) {
  const std::string kind = given[0].cast<std::string>();
  if (kind == "one") {
    areas->kind = MemoryAreas::Kind::One;
    return checkArea("areas", given[1].cast<double>(), &areas->areaHa);
  }
  if (kind == "by_name") {
    areas->kind = MemoryAreas::Kind::ByName;
    areas->byName = given[1].cast<std::vector<std::pair<std::string, double>>>();
    return checkAreasByName("areas", areas->byName);
  }
  if (kind == "table") {
    areas->kind = MemoryAreas::Kind::Table;
    areas->tablePath = given[1].cast<std::string>();
    return checkAreaTablePath("areas", areas->tablePath);
  }
  return "";
}

// The run's record, as the description of a CSV table has it (its
// "biomasse" part), and what the run found in each file.
py::dict recordOf(const MemoryRun& run, const MemoryRunOptions& options, const std::vector<TableColumn>& columns) {
  const RunFacts& facts = run.table->facts();
  py::dict record;
  record["version"] = run.version;
  const LocalDateTime& t = facts.startedAt;
  record["started"] = isoLocalTime(LocalTime{t.year, t.month, t.day, t.hour, t.minute, t.second, t.utcOffsetMinutes});
  record["dataDirectory"] = utf8Str(facts.dataDir);
  record["precision"] = facts.precision == Precision::Double ? "double" : "legacy";
  record["format"] = options.table == MemoryTable::Long    ? "long"
                     : options.table == MemoryTable::Trees ? "trees"
                                                           : "csv";
  record["perHectare"] = options.areas.kind != MemoryAreas::Kind::None && options.table != MemoryTable::Trees;
  record["filesProcessed"] = facts.filesProcessed;
  record["filesSkipped"] = facts.filesSkipped;
  record["rows"] = facts.rowsWritten;
  record["maxFiles"] = facts.maxFiles;
  record["filesLeftOut"] = facts.filesLeftOut;
  py::list without;
  for (const std::string& path : facts.withoutTreeLines) without.append(utf8Str(path));
  record["withoutTreeLines"] = without;
  py::list skipped;
  for (const DescribedSkip& skip : facts.skipped) {
    py::dict entry;
    entry["path"] = utf8Str(skip.path);
    entry["reason"] = utf8Str(skip.reason);
    skipped.append(entry);
  }
  record["skipped"] = skipped;
  py::list gaps;
  for (const DescribedGap& gap : facts.periodGaps) {
    py::dict entry;
    entry["path"] = utf8Str(gap.path);
    entry["missingPeriods"] = gap.missingPeriods;
    gaps.append(entry);
  }
  record["periodGaps"] = gaps;
  py::list diagnostics;
  for (const FileDiagnostic& found : run.table->diagnostics()) {
    py::dict entry;
    entry["file"] = utf8Str(found.fileName);
    entry["kind"] = utf8Str(messages::diagnosticKindName(found.kind));
    entry["firstLine"] = found.firstLine;
    entry["count"] = found.count;
    diagnostics.append(entry);
  }
  record["diagnostics"] = diagnostics;
  py::dict areas;
  for (const FileArea& area : run.table->areas()) areas[utf8Str(area.fileName)] = area.areaHa;
  record["areas"] = areas;
  py::list schema;
  for (const TableColumn& column : columns) {
    py::dict field;
    field["name"] = column.csv.name;
    field["type"] = column.csv.type;
    field["unit"] = column.csv.unit;
    field["description"] = utf8Str(column.csv.description);
    schema.append(field);
  }
  record["schema"] = schema;
  return record;
}

// A category column's rows as int8 codes (-1: none).
class CategoryTarget final : public TextTarget {
 public:
  explicit CategoryTarget(int8_t* codes) : codes_(codes) {}
  void fill(int64_t firstRow, int64_t count, int32_t level) override {
    std::fill(codes_ + firstRow, codes_ + firstRow + count, static_cast<int8_t>(level < 0 ? -1 : level));
  }

 private:
  int8_t* codes_;
};

// The run's table as columns: numbers in the float block, integers (int64,
// written as int32 and widened in place) and booleans as such, the ordered
// Text columns as categories, the others as str.
py::dict frameOf(MemoryTableSink& table) {
  const std::vector<TableColumn>& all = table.columns();
  FrameColumns columns(table.rowCount());
  std::vector<std::string> order, floatNames;
  for (const TableColumn& column : all) {
    order.push_back(column.csv.name);
    if (column.type == ColumnType::Number) floatNames.push_back(column.csv.name);
  }
  columns.setFloatColumns(floatNames);
  std::vector<ColumnTarget> targets(all.size());
  std::vector<std::unique_ptr<TextTarget>> texts;
  std::vector<int64_t*> widened;
  size_t floatColumn = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    const TableColumn& column = all[i];
    switch (column.type) {
      case ColumnType::Number:
        targets[i].numbers = columns.floatColumn(floatColumn++);
        break;
      case ColumnType::Integer:
        widened.push_back(columns.addInteger64Column(column.csv.name));
        targets[i].integers = reinterpret_cast<int32_t*>(widened.back());
        break;
      case ColumnType::Boolean:
        targets[i].integers = columns.addBooleanColumn(column.csv.name);
        break;
      case ColumnType::Text:
        if (column.ordered) {
          texts.push_back(
              std::make_unique<CategoryTarget>(columns.addCategoryColumn(column.csv.name, table.levels(i), true)));
        } else {
          texts.push_back(std::make_unique<TextColumnTarget>(columns.addTextColumn(column.csv.name), table.levels(i)));
        }
        targets[i].texts = texts.back().get();
        break;
    }
  }
  columns.setOrder(order);
  FillConventions conventions;
  conventions.missingNumber = std::numeric_limits<double>::quiet_NaN();
  conventions.missingInteger = -1;
  conventions.codeBase = 0;
  table.moveInto(targets, conventions);
  for (int64_t* column : widened) widenInPlace(column, columns.rows());
  return columns.toPython();
}

// run_batch and tree_rows: {"frame", "record", "warnings"} or a failure.
py::dict batchRun(const std::string& dataDir, const std::string& format, const py::tuple& areas,
                  const std::string& precision, std::optional<double> jobs, double maxFiles) {
  MemoryRunOptions options;
  options.dataDir = dataDir;
  std::string bad;
  if (format == "trees") {
    options.table = MemoryTable::Trees;
  } else {
    bad = checkTableForm("format", format, &options.table);
  }
  if (bad.empty()) bad = checkPrecision("precision", precision, &options.precision);
  if (bad.empty() && jobs) bad = checkJobs("jobs", *jobs, &options.jobs);
  if (bad.empty()) bad = checkMaxFiles("max_files", maxFiles, &options.maxFiles);
  if (bad.empty()) bad = takeAreas(areas, &options.areas);
  if (!bad.empty()) return failure("usage", bad);

  std::unique_ptr<MemoryRun> run;
  SignalPoll poll;
  {
    py::gil_scoped_release released;
    run = std::make_unique<MemoryRun>(runInMemory(options, std::ref(poll)));
  }
  poll.raiseIfSignalled();
  py::list warnings;
  for (const RunWarning& warning : run->warnings) warnings.append(utf8Str(warning.message));
  if (!run->status.ok()) {
    py::dict result = failureOf(run->status);
    result["warnings"] = warnings;
    return result;
  }
  py::dict result;
  result["record"] = recordOf(*run, options, run->table->columns());
  result["frame"] = frameOf(*run->table);
  result["warnings"] = warnings;
  return result;
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The compiled half of the package biomasse; use the functions of biomasse.";
  m.attr("version") = build::Version;
  m.def("tree_biomass", &treeBiomass, py::arg("species"), py::arg("diameter"), py::arg("height"), py::arg("precision"));
  m.def("species_groups", &speciesGroups);
  m.def("read_result_table", &readResultTable, py::arg("path"));
  m.def("run_batch", &batchRun, py::arg("data_dir"), py::arg("format"), py::arg("areas"), py::arg("precision"),
        py::arg("jobs"), py::arg("max_files"));
  m.def("more_lines_not_taken",
        [](int64_t lines) { return utf8Str(messages::withoutWarningPrefix(messages::moreTableLinesNotTaken(lines))); });
  m.def("bad_argument", [](const std::string& name, const std::string& accepts, const std::string& value) {
    return utf8Str(messages::pythonBadArgument(name, accepts, value));
  });
  m.def("whole_number_refused", [](const std::string& name, const std::string& value) {
    const int64_t most = name == "jobs" ? int64_t{MaxJobs} : static_cast<int64_t>(LargestWholeArgument);
    return utf8Str(messages::usageBadValue(name, messages::usageWholeNumber(name == "jobs" ? 1 : 0, most), value));
  });
  m.def("out_of_memory", [] { return utf8Str(outOfMemoryStatus().message); });
  m.def("shapes_differ", [](const std::string& species, const std::string& d, const std::string& h) {
    return utf8Str(messages::pythonShapesDiffer(species, d, h));
  });
  m.def("frame_columns",
        [](const std::vector<std::string>& names) { return utf8Str(messages::pythonFrameColumns(names)); });
  m.def("accepted", [](const std::string& what) { return utf8Str(messages::pythonAccepted(what)); });
}
