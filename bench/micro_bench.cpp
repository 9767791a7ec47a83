// Micro benchmarks of the hot path, one group per component: line splitting,
// line parsing (the usual fields at fixed offsets, and fields that take the
// number reader), the number reader, the memo of ln / pow / exp against the
// functions themselves, legacy arithmetic (two 24-bit operands, a full-double
// operand, and the exact error-term path), the species equations in both
// arithmetics with and without tenths, the trees added one by one and in a
// batch, a whole plot's rows in memory, row formatting, and the ordered
// pipeline's hand-off.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "biomass/arithmetic.h"
#include "biomass/elementary_memo.h"
#include "biomass/period_totals.h"
#include "biomass/tree_batch.h"
#include "input/line_splitter.h"
#include "input/number_reader.h"
#include "input/tree_line.h"
#include "math/elementary.h"
#include "output/number_format.h"
#include "output/result_table.h"
#include "plotgen.h"
#include "run/file_rows.h"
#include "run/ordered_pipeline.h"

namespace {

using namespace biomasse;

std::vector<std::string> sampleLines() {
  std::vector<std::string> lines;
  std::string plot = plotgen::generatePlot(3);
  forEachLine(plot, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

void BM_SplitLines(benchmark::State& state) {
  std::string plot = plotgen::generatePlot(3);
  for (auto _ : state) {
    size_t count = 0;
    forEachLine(plot, [&](std::string_view line) { count += line.size(); });
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(plot.size()));
}
BENCHMARK(BM_SplitLines);

// Arg 0: the generated lines (usual fields); 1: the same lines with the
// diameter and height written "%5.2f"-like ("23.45"), which the fixed-offset
// reading leaves to the number reader; 2: the generated lines in their order
// through one TreeLineReader, as a file's lines are read.
void BM_ParseTreeLine(benchmark::State& state) {
  std::vector<std::string> lines = sampleLines();
  if (state.range(0) == 1) {
    for (std::string& line : lines) {
      if (line.size() < 54) continue;
      line.replace(19, 5, "23.45");
      line.replace(line.size() - 54, 5, "18.25");
    }
  }
  size_t i = 0;
  TreeLineReader reader;
  const bool byReader = state.range(0) == 2;
  for (auto _ : state) {
    TreeLine tree = byReader ? reader.read(lines[i]) : parseTreeLine(lines[i]);
    benchmark::DoNotOptimize(tree);
    if (++i == lines.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseTreeLine)->Arg(0)->Arg(1)->Arg(2);

// Arg 0: short fixed-point fields (the fast path); 1: 17 digits and
// exponents (the correctly rounding general path).
void BM_LeadingNumber(benchmark::State& state) {
  const std::vector<std::string> fields =
      state.range(0) == 0 ? std::vector<std::string>{" 23.4", "  9.9", "127.5", "    1", "     0", " 31.0"}
                          : std::vector<std::string>{"23.400000000000001", "9.9e0", "1.275e2", "0.31e+2"};
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(leadingNumber(fields[i]));
    if (++i == fields.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LeadingNumber)->Arg(0)->Arg(1);

// The diameters of a run: "%5.1f" values from 7.0 to 99.9, in a scattered order.
std::vector<int32_t> diameterTenths() {
  std::vector<int32_t> tenths;
  for (int32_t t = 70; t <= 999; ++t) tenths.push_back(70 + (t * 389) % 930);
  return tenths;
}

// Arg 0: elementary::pow itself; 1: the memo by tenths; 2: the memo by the
// argument's bits (fields of unusual shape).
void BM_MemoPow(benchmark::State& state) {
  const std::vector<int32_t> tenths = diameterTenths();
  auto memo = std::make_unique<ElementaryMemo>();
  const int way = static_cast<int>(state.range(0));
  size_t i = 0;
  for (auto _ : state) {
    const int32_t t = tenths[i];
    const double d = static_cast<double>(static_cast<float>(t / 10.0));
    double value;
    if (way == 0) {
      value = elementary::pow(d, 2.39);
    } else if (way == 1) {
      value = memo->byTenths(1, t, [d] { return elementary::pow(d, 2.39); });
    } else {
      value = memo->pow(d, 2.39);
    }
    benchmark::DoNotOptimize(value);
    if (++i == tenths.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemoPow)->DenseRange(0, 2);

// A chain of dependent legacy sums: Arg 0 accumulate with 24-bit operands (the
// totals: halfway sums are frequent), 1 add with full-double operands (the
// equations' chains), 2 the exact error-term path for every operation (what
// each halfway case costs).
void BM_LegacyAdd(benchmark::State& state) {
  std::vector<double> terms;
  for (int i = 0; i < 1024; ++i) {
    const double full = 1.0 + i * 0.000123456789;
    terms.push_back(state.range(0) == 0 ? static_cast<double>(static_cast<float>(full)) : full);
  }
  const bool exact = state.range(0) == 2;
  double sum = 0.0;
  size_t i = 0;
  for (auto _ : state) {
    const double term = terms[i];
    if (exact) {
      sum = roundTo24Bits(sum + term, sumTail(sum, term, sum + term));
    } else if (state.range(0) == 0) {
      sum = LegacyArithmetic::accumulate(sum, term);
    } else {
      sum = LegacyArithmetic::add(sum, term);
    }
    if (++i == terms.size()) {
      i = 0;
      benchmark::DoNotOptimize(sum);
      sum = 0.0;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LegacyAdd)->DenseRange(0, 2);

// Species code (1-9) and whether the record has its tenths (the memo by
// tenths) or not (the memo by argument bits).
template <typename Arith>
void BM_Species(benchmark::State& state) {
  const int code = static_cast<int>(state.range(0));
  const bool withTenths = state.range(1) != 0;
  static const int32_t Diameters[] = {123, 234, 310, 456, 88, 172, 277, 391};
  static const int32_t Heights[] = {112, 217, 270, 315, 99, 164, 248, 293};
  BasicTreeBiomass<Arith> tree;
  tree.clear();
  size_t i = 0;
  for (auto _ : state) {
    tree.diameter = static_cast<double>(static_cast<float>(Diameters[i] / 10.0));
    tree.height = static_cast<double>(static_cast<float>(Heights[i] / 10.0));
    tree.diameterTenths = withTenths ? Diameters[i] : -1;
    tree.heightTenths = withTenths ? Heights[i] : -1;
    tree.computeSpecies(code);
    benchmark::DoNotOptimize(tree.aboveGround);
    benchmark::DoNotOptimize(tree.belowGround);
    i = (i + 1) & 7;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_Species, LegacyArithmetic)->ArgsProduct({benchmark::CreateDenseRange(1, 9, 1), {0, 1}});
BENCHMARK_TEMPLATE(BM_Species, DoubleArithmetic)->ArgsProduct({benchmark::CreateDenseRange(1, 9, 1), {0, 1}});

// A mixed stand of one period: all nine species groups, a tenth of the
// trees dead, a fifth "Fst".
std::vector<TreeLine> mixedStand(size_t count) {
  std::minstd_rand random(7);
  std::vector<TreeLine> lines(count);
  for (TreeLine& line : lines) {
    line.period = 1;
    line.speciesGroup = 1 + static_cast<int32_t>(random() % 9);
    line.diameterTenths = 70 + static_cast<int32_t>(random() % 700);
    line.heightTenths = 50 + static_cast<int32_t>(random() % 400);
    line.diameter = static_cast<double>(static_cast<float>(line.diameterTenths / 10.0));
    line.height = static_cast<double>(static_cast<float>(line.heightTenths / 10.0));
    line.deadFlag = random() % 10 == 0 ? 1 : 0;
    line.fstFlag = random() % 5 == 0 ? 1 : 0;
  }
  return lines;
}

// One period's totals over a mixed stand (all nine species groups, a tenth
// of the trees dead, a fifth "Fst"): the species' equations and the sums,
// as a plot's tree lines reach them.
template <typename Arith>
void BM_AddTree(benchmark::State& state) {
  const std::vector<TreeLine> lines = mixedStand(512);
  BasicPeriodTotals<Arith> totals;
  size_t i = 0;
  for (auto _ : state) {
    totals.addTree(lines[i]);
    if (++i == lines.size()) {
      i = 0;
      benchmark::DoNotOptimize(totals.sums[0][0]);
      totals = BasicPeriodTotals<Arith>{};
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_AddTree, LegacyArithmetic);
BENCHMARK_TEMPLATE(BM_AddTree, DoubleArithmetic);

// The same stand through a batch (tree_batch.h): the same sums, the trees
// computed species group by species group.
template <typename Arith>
void BM_TreeBatch(benchmark::State& state) {
  const std::vector<TreeLine> lines = mixedStand(BasicTreeBatch<Arith>::Capacity);
  std::array<BasicPeriodTotals<Arith>, PeriodCount> totals;
  auto batch = std::make_unique<BasicTreeBatch<Arith>>();
  for (auto _ : state) {
    for (size_t i = 0; i < lines.size(); ++i) batch->add(lines[i], 0, static_cast<int64_t>(i));
    batch->addTo(totals.data(), [](int64_t) {});
    benchmark::DoNotOptimize(totals[0].sums[0][0]);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK_TEMPLATE(BM_TreeBatch, LegacyArithmetic);
BENCHMARK_TEMPLATE(BM_TreeBatch, DoubleArithmetic);

// One generated plot's rows from its bytes in memory, as a worker makes
// them: the lines, the trees, the sums and the eleven rows' text.
void BM_FileRows(benchmark::State& state) {
  const std::string plot = plotgen::generatePlot(3);
  const Precision precision = state.range(0) == 0 ? Precision::Legacy : Precision::Double;
  FileRows rows;
  for (auto _ : state) {
    computeFileRows(precision, plot, "Plot_00003", &rows);
    benchmark::DoNotOptimize(rows.rowStarts[0].data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(plot.size()));
}
BENCHMARK(BM_FileRows)->Arg(0)->Arg(1);

// Arg 0: a realistic pass (a few species, the rest of the columns zero);
// 1: a pass without trees.
template <typename Arith>
void BM_FormatRow(benchmark::State& state) {
  BasicPeriodTotals<Arith> totals;
  if (state.range(0) == 0) {
    for (const std::string& line : sampleLines()) {
      TreeLine tree = parseTreeLine(line);
      if (tree.period == 6) totals.addTree(tree);
    }
  }
  std::string row;
  for (auto _ : state) {
    row.clear();
    appendRowFields(row, "Plot_00001", 6, rowTonnesOf<Arith>(totals.sums));
    appendRowEnd<Arith>(row, 123456.0);
    benchmark::DoNotOptimize(row.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_FormatRow, LegacyArithmetic)->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_FormatRow, DoubleArithmetic)->Arg(0)->Arg(1);

void BM_AppendNumber(benchmark::State& state) {
  const double values[] = {30.996, 25.0298, 0.610151, 1234.56, 0.0, 7.47819e-5, 2500.0, 0.0};
  std::string out;
  size_t i = 0;
  for (auto _ : state) {
    out.clear();
    appendNumber(out, values[i]);
    benchmark::DoNotOptimize(out.data());
    i = (i + 1) & 7;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppendNumber);

// The ordered pipeline with work of about a file's size in miniature (a few
// microseconds): the hand-off between the workers and the writer per item.
void BM_OrderedPipeline(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  constexpr int64_t Items = 2000;
  struct alignas(64) Slot {  // a cache line each, as a file's rows are
    double value = 0;
  };
  WorkerThreads threads(jobs);
  for (auto _ : state) {
    double total = 0;
    runOrdered<Slot>(
        threads, Items, jobs, 8 * jobs + 8,
        [](int, int64_t index, Slot& slot) {
          double x = static_cast<double>(index);
          for (int k = 0; k < 2000; ++k) x = x * 0.999 + 1.0;
          slot.value = x;
        },
        [&](int64_t, Slot& slot) {
          total += slot.value;
          return true;
        });
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * Items);
}
BENCHMARK(BM_OrderedPipeline)->Arg(1)->Arg(4)->UseRealTime();
// exp, log and pow: the correctly rounded ones of src/math against the C
// library's, on realistic arguments (exp -10 to 10, diameters 0.1 to 150,
// the equations' exponents). The ratio within one run is what counts.
std::vector<double> uniformArguments(double low, double high) {
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> pick(low, high);
  std::vector<double> values(1024);
  for (double& v : values) v = pick(rng);
  return values;
}

double ourExp(double x) { return math::exp(x); }
double ourLog(double x) { return math::log(x); }
double ourPow(double x) { return math::pow(x, 2.4642); }
double libraryExp(double x) { return std::exp(x); }
double libraryLog(double x) { return std::log(x); }
double libraryPow(double x) { return std::pow(x, 2.4642); }

template <double (*F)(double), int Low, int High>
void BM_Elementary(benchmark::State& state) {
  const std::vector<double> args = uniformArguments(Low == 0 ? 0.1 : Low, High);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(F(args[i]));
    i = (i + 1) & 1023;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_Elementary, ourExp, -10, 10);
BENCHMARK_TEMPLATE(BM_Elementary, libraryExp, -10, 10);
BENCHMARK_TEMPLATE(BM_Elementary, ourLog, 0, 150);
BENCHMARK_TEMPLATE(BM_Elementary, libraryLog, 0, 150);
BENCHMARK_TEMPLATE(BM_Elementary, ourPow, 0, 150);
BENCHMARK_TEMPLATE(BM_Elementary, libraryPow, 0, 150);

}  // namespace

BENCHMARK_MAIN();
