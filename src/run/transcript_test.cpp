/*
 * Checks the protocol from the kept lines to the file on disk, without a real display or disk. A
 * recording display shows what the transcript passes on, and a fake file system with failures set
 * per path drives the choice of place. The last test covers the lines that name the files left
 * out, which come from messages and not from the transcript itself.
 */
#include "run/transcript.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_file_system.h"
#include "run/messages.h"

#include <string>
#include <vector>

namespace biomasse {
namespace {

// Records what reaches the display behind the transcript.
class ShownDisplay : public Display {
 public:
  void showStart(const std::string&) override { calls.push_back("start"); }
  void showPass(const PassScreen&) override { calls.push_back("pass"); }
  // Leaves no entry in calls, since a const method cannot add to them.
  int frameIntervalMs() const override { return 33; }
  void showMessage(const std::string& text) override { calls.push_back("message " + text); }
  void showError(const std::string& text) override { calls.push_back("error " + text); }
  // Records the progress, a field the transcript does not keep, so the test sees that the whole
  // end screen was passed on.
  void showFinished(const EndScreen& end) override { calls.push_back("finished " + end.progress); }
  void waitForClose() override { calls.push_back("wait"); }
  std::vector<std::string> calls;
};

TEST(Transcript, KeepsWhatAConsoleWouldShowAndPassesEverythingOn) {
  ShownDisplay shown;
  TranscriptDisplay transcript(shown, "Fertig...");
  transcript.showStart("/wald/Data");
  transcript.showMessage("Warnung: eins");
  transcript.showPass(PassScreen{});
  transcript.showError("Fehler: zwei");
  // One call that adds two kept lines, "Fertig..." and the summary; the progress "100" and the
  // list with "Verarbeitet: 4" must not appear among them.
  transcript.showFinished(EndScreen{"100", "0.5", {"Verarbeitet: 4"}, "4 Dateien verarbeitet."});
  transcript.waitForClose();
  EXPECT_EQ(transcript.lines(),
            (std::vector<std::string>{"Warnung: eins", "Fehler: zwei", "Fertig...", "4 Dateien verarbeitet."}));
  // The start, the pass and the wait reach the display although they leave no line in the
  // transcript.
  EXPECT_EQ(shown.calls, (std::vector<std::string>{"start", "message Warnung: eins", "pass", "error Fehler: zwei",
                                                   "finished 100", "wait"}));
}

TEST(Transcript, ProtocolIsReadableByNotepadOnWindowsAndPlainElsewhere) {
  // The mark stands once, before the heading, and the last line has its CR LF too.
  EXPECT_EQ(renderProtocol({"Biomasse 1.0"}, {"Warnung: \u00E4", "Fertig..."}, true),
            "\xEF\xBB\xBF"
            "Biomasse 1.0\r\nWarnung: \u00E4\r\nFertig...\r\n");
  EXPECT_EQ(renderProtocol({"Biomasse 1.0"}, {"Fertig..."}, false), "Biomasse 1.0\nFertig...\n");
}

// The protocol goes beside the program; where that cannot be written, into
// the user's own folder, asked for only then; the path written is the one
// returned, and every place that failed is named with its reason.
TEST(Transcript, ProtocolGoesWhereItCanBeWrittenAndSaysWhere) {
  const std::string beside = "/programme/biomasse/Biomasse_Protokoll.txt";
  const std::string fallback = "/home/forst/.local/state/biomasse";
  struct Case {
    std::string name;
    bool besideFails, folderFails, fallbackFails;
    std::string written;
    // The expected size of tried: 0 when the first place takes the text, 1 when the fallback does,
    // 2 when neither does.
    size_t failures;
  };
  const Case cases[] = {
      {"beside the program", false, false, false, beside, 0},
      {"the program's folder read-only", true, false, false, fallback + "/Biomasse_Protokoll.txt", 1},
      {"no folder of the user's to be had", true, true, false, "", 2},
      {"a folder of the protocol's name beside the program", false, false, false, fallback + "/Biomasse_Protokoll.txt",
       1},
      {"nowhere", true, false, true, "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeFileSystem fs;
    fs.addDirectory("/programme/biomasse");
    fs.addDirectory(fallback);
    if (c.besideFails) fs.createFails[beside] = "Zugriff verweigert";
    // This case has no flag and is known by its name. The folder at the protocol's own path makes
    // writeProtocol refuse it before creating anything, which counts as one failure.
    if (c.name.find("a folder") == 0) fs.addDirectory(beside);
    if (c.fallbackFails) fs.createFails[fallback + "/Biomasse_Protokoll.txt"] = "Datentr\u00E4ger voll";
    int asked = 0;
    // Returns the folder even when it reports an error, so the code under test must go by the
    // error and not by the path.
    ProtocolPlaces places{beside, [&](std::string* error) {
                            ++asked;
                            if (c.folderFails) *error = "HOME ist nicht gesetzt";
                            return fallback;
                          }};
    std::vector<std::pair<std::string, std::string>> tried;
    EXPECT_EQ(writeProtocolSomewhere(fs, places, "Fertig...\n", &tried), c.written);
    EXPECT_EQ(tried.size(), c.failures);
    // The fallback is asked for once in each case but the first, where the place beside the
    // program takes the text.
    EXPECT_EQ(asked, c.failures > 0 ? 1 : 0) << "the user's folder is made only when needed";
    if (!c.written.empty()) {
      EXPECT_EQ(fs.contents(c.written), "Fertig...\n");
    }
    // The second reason differs by case: the missing HOME when no folder was to be had, the full
    // disk when the file there could not be created.
    if (c.failures == 2) {
      std::string message = messages::protocolWriteFailed(tried);
      EXPECT_NE(message.find(beside), std::string::npos) << message;
      EXPECT_NE(message.find(tried[1].second), std::string::npos) << message;
    }
  }
}

// Every file left out is named, up to a hundred, then a count of the rest.
TEST(Transcript, ProtocolNamesTheFilesLeftOut) {
  // The counts lie on both sides of the limit: 100 paths give 100 lines, 101 give 101 with "1
  // weitere" last, and 2550 also give 101, ending with "2450 weitere".
  for (size_t count : {size_t{0}, size_t{1}, size_t{100}, size_t{101}, size_t{2550}}) {
    SCOPED_TRACE(count);
    std::vector<std::string> paths;
    for (size_t i = 0; i < count; ++i) paths.push_back("C:\\Wald\\Data\\P" + std::to_string(i) + ".txt");
    std::vector<std::string> lines = messages::protocolLeftOut(paths, 2500);
    const size_t named = std::min(count, messages::ProtocolLeftOutNamed);
    // An assertion that ends the test, because the checks below index lines up to named and read
    // its last element.
    ASSERT_EQ(lines.size(), named + (count > named ? 1 : 0));
    for (size_t i = 0; i < named; ++i)
      EXPECT_NE(lines[i].find("\u201E" + paths[i] + "\u201C"), std::string::npos) << lines[i];
    if (count > named) {
      EXPECT_NE(lines.back().find(std::to_string(count - named) + " weitere"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace biomasse
