/*
 * Checks the transcript with a fake display behind it and then the text a protocol is made of.
 * Calls go through TranscriptDisplay to ShownDisplay, which logs each one as a word and mostly its
 * text, so one test can compare the lines kept with the calls passed on.
 */
#include "run/transcript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace biomasse {
namespace {

// Records what reaches the display behind the transcript.
class ShownDisplay : public Display {
 public:
  void showStart(const std::string&) override { calls.push_back("start"); }
  void showPass(const PassScreen&) override { calls.push_back("pass"); }
  int frameIntervalMs() const override { return 33; }
  void showMessage(const std::string& text) override { calls.push_back("message " + text); }
  void showError(const std::string& text) override { calls.push_back("error " + text); }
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
  transcript.showFinished(EndScreen{"100", {"Verarbeitet: 4 Dateien"}, "4 Dateien verarbeitet."});
  transcript.waitForClose();
  // Start and pass screens leave no line. The finish adds the closing text given to the
  // constructor and then the last field of the EndScreen, but neither its "100" nor its list.
  EXPECT_EQ(transcript.lines(),
            (std::vector<std::string>{"Warnung: eins", "Fehler: zwei", "Fertig...", "4 Dateien verarbeitet."}));
  EXPECT_EQ(shown.calls, (std::vector<std::string>{"start", "message Warnung: eins", "pass", "error Fehler: zwei",
                                                   "finished 100", "wait"}));
}

TEST(Transcript, ProtocolIsReadableByNotepadOnWindowsAndPlainElsewhere) {
  // The byte-order mark is a literal of its own because the B of "Biomasse" is a hex digit and
  // would be read into the \xBF escape.
  EXPECT_EQ(renderProtocol({"Biomasse 1.0"}, {"Warnung: \u00E4", "Fertig..."}, true),
            "\xEF\xBB\xBF"
            "Biomasse 1.0\r\nWarnung: \u00E4\r\nFertig...\r\n");
  EXPECT_EQ(renderProtocol({"Biomasse 1.0"}, {"Fertig..."}, false), "Biomasse 1.0\nFertig...\n");
}

}  // namespace
}  // namespace biomasse
