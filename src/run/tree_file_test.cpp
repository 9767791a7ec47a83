// The per-tree file over the fake file system: the rows a worker kept and
// the rows of a second reading give the same bytes in either dialect, and a
// file changed in between or a disk that fails ends the run with its kind.
#include "run/tree_file.h"

#include <gtest/gtest.h>

#include <string>

#include "output/csv_text.h"
#include "output/tree_csv.h"
#include "platform/testing/fake_file_system.h"
#include "plotgen.h"

namespace biomasse {
namespace {

using testing::FakeFileSystem;
using testing::FakeInterrupts;

// One plot of exactly 40 trees and a path for the per-tree file. Tests change options before they
// call read() or build a TreeFile, since both take the dialect and precision from there.
struct TreeFixture {
  FakeFileSystem fs;
  FakeInterrupts interrupts;
  RunOptions options;

  TreeFixture() {
    fs.addDirectory("Data");
    plotgen::PlotOptions plot;
    plot.minTrees = 40;
    plot.maxTrees = 40;
    fs.addFile("Data/Plot_1.txt", plotgen::generatePlot(3, plot));
    options.treesPath = "baeume.csv";
  }

  // The file's rows as a worker reads them: the per-tree rows kept, or left
  // out with a budget of one byte.
  FileRows read(bool keep) {
    FileRows rows;
    ReadBuffer buffer;
    std::string error;
    FileRowOptions outputs;
    outputs.trees = true;
    outputs.fileName = "Plot_1.txt";
    outputs.dialect = options.csvDialect;
    // No row fits into one byte, so the reading gives up the per-tree text and sets treesLeftOut.
    if (!keep) outputs.treeBudget = 1;
    EXPECT_TRUE(readFileRows(fs, options.precision, "Data/Plot_1.txt", "Plot_1.tx", &buffer, &rows, &error, outputs))
        << error;
    return rows;
  }
};

TEST(TreeFile, RowsKeptAndRowsReadAgainAreTheSameBytesInEachDialect) {
  for (CsvDialect dialect : {CsvDialect::Standard, CsvDialect::Semicolon}) {
    SCOPED_TRACE(dialect == CsvDialect::Semicolon ? "semikolon" : "standard");
    TreeFixture f;
    f.options.csvDialect = dialect;
    // Read after the dialect is set, because the kept text is already formatted in it.
    const FileRows kept = f.read(true), leftOut = f.read(false);
    // Without these two checks the test could pass with both readings taking the same path.
    ASSERT_FALSE(kept.treesLeftOut);
    ASSERT_TRUE(leftOut.treesLeftOut);
    // The text appears twice because the same plot goes in twice, once from the kept rows and once
    // from the second reading.
    const std::string expected = csvHeaderLine(treeCsvColumns(), dialect) + kept.treeText + kept.treeText;
    TreeFile trees(f.fs, f.options, f.interrupts);
    ASSERT_TRUE(trees.create().ok());
    ASSERT_TRUE(trees.begin().ok());
    RunStatus failure;
    // Both calls are made for each entry, as in a run: for kept the first does nothing and write()
    // adds the rows, for leftOut it is the other way round.
    for (const FileRows* rows : {&kept, &leftOut}) {
      ASSERT_TRUE(trees.streamLeftOut("Data/Plot_1.txt", "Plot_1.txt", *rows, &failure)) << failure.message;
      ASSERT_TRUE(trees.write(*rows).ok());
    }
    EXPECT_FALSE(f.fs.exists("baeume.csv")) << "in place only once committed";
    ASSERT_TRUE(trees.commit().ok());
    EXPECT_EQ(f.fs.contents("baeume.csv"), expected);
  }
}

TEST(TreeFile, AChangedFileIsAnInputFailureAndAFailedDiskAnOutputFailure) {
  TreeFixture f;
  const FileRows leftOut = f.read(false);
  const std::string bytes = f.fs.contents("Data/Plot_1.txt");
  {
    // Replaced after the first reading, so the second one meets other rows than those leftOut was
    // made from.
    f.fs.replace("Data/Plot_1.txt", plotgen::generatePlot(4, plotgen::PlotOptions{}));
    TreeFile trees(f.fs, f.options, f.interrupts);
    ASSERT_TRUE(trees.create().ok());
    RunStatus failure;
    EXPECT_FALSE(trees.streamLeftOut("Data/Plot_1.txt", "Plot_1.txt", leftOut, &failure));
    EXPECT_EQ(failure.kind, StatusKind::Input);
    EXPECT_NE(failure.message.find("wurde w\u00E4hrend des Laufs ge\u00E4ndert"), std::string::npos) << failure.message;
  }
  f.fs.replace("Data/Plot_1.txt", bytes);
  {
    // Creation still succeeds with this set; the failure shows at commit(), which must pass on the
    // system's reason and leave nothing under the name.
    f.fs.commitFails["baeume.csv"] = "Kein Platz";
    TreeFile trees(f.fs, f.options, f.interrupts);
    ASSERT_TRUE(trees.create().ok());
    RunStatus committed = trees.commit();
    EXPECT_EQ(committed.kind, StatusKind::Output);
    EXPECT_NE(committed.message.find("Kein Platz"), std::string::npos) << committed.message;
    EXPECT_FALSE(f.fs.exists("baeume.csv"));
  }
  // Now creation itself fails, so file_ stays null and open() is false.
  f.fs.createFails["baeume.csv"] = "Keine Berechtigung";
  TreeFile trees(f.fs, f.options, f.interrupts);
  EXPECT_EQ(trees.create().kind, StatusKind::Output);
  EXPECT_FALSE(trees.open());
}

TEST(TreeFile, AnInterruptStopsTheSecondReadingWithoutAFailure) {
  TreeFixture f;
  const FileRows leftOut = f.read(false);
  TreeFile trees(f.fs, f.options, f.interrupts);
  ASSERT_TRUE(trees.create().ok());
  // Raised before the reading starts, so the first piece is already refused. The plot is
  // unchanged, which leaves the interrupt as the one cause.
  f.interrupts.raise(FakeInterrupts::Sigint);
  RunStatus failure;
  EXPECT_FALSE(trees.streamLeftOut("Data/Plot_1.txt", "Plot_1.txt", leftOut, &failure));
  EXPECT_TRUE(failure.ok()) << "the run ends as interrupted, not as failed";
}

TEST(TreeFile, WithoutTreesNothingIsWritten) {
  TreeFixture f;
  // The empty path is what switches the output off: create() returns ok without making a file.
  f.options.treesPath.clear();
  TreeFile trees(f.fs, f.options, f.interrupts);
  RunStatus failure;
  EXPECT_TRUE(trees.create().ok() && trees.begin().ok() && trees.write(f.read(true)).ok() && trees.commit().ok());
  // Even rows marked as left out are passed over here: with no file to write to, the call returns
  // true before any second reading.
  EXPECT_TRUE(trees.streamLeftOut("Data/Plot_1.txt", "Plot_1.txt", f.read(false), &failure));
  EXPECT_FALSE(f.fs.exists("baeume.csv"));
}

}  // namespace
}  // namespace biomasse
