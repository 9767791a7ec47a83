// Names from a data directory reach the terminal only as text: a folder whose
// entries are named with escape sequences, carriage returns or bytes that are
// no UTF-8 cannot clear the screen, set the window's title, plant a link or
// overwrite a warning. The test reads standard error byte by byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "e2e_support.h"

using namespace e2e;

namespace {

// What is wrong with bytes meant for a terminal, "" when nothing: a control
// byte other than LF, DEL, a C1 control, or a byte that is no UTF-8. With
// statusLine, the status line's own "\r\x1b[K" and "\x1b[nA\x1b[J" are allowed.
std::string terminalProblem(const std::string& bytes, bool statusLine) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (statusLine && bytes.compare(i, 4, "\r\x1b[K") == 0) {
      i += 3;
      continue;
    }
    if (statusLine && bytes.compare(i, 2, "\x1b[") == 0) {
      size_t j = i + 2;
      while (j < bytes.size() && bytes[j] >= '0' && bytes[j] <= '9') ++j;
      if (j > i + 2 && bytes.compare(j, 4, "A\x1b[J") == 0) {
        i = j + 3;
        continue;
      }
    }
    if (statusLine && bytes[i] == '\r') continue;  // before such an erase
    text += bytes[i];
  }
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\n') || c == 0x7F) return "control byte " + std::to_string(c) + " at " + std::to_string(i);
    size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return "no UTF-8 at " + std::to_string(i);
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return "no UTF-8 at " + std::to_string(i);
    }
    if (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      return "C1 control at " + std::to_string(i);
    }
    i += length;
  }
  return "";
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(TerminalText, HostileNamesInWarningsErrorsAndTheStartLineAreShownEscaped) {
  PlotDir dir(3);
  // The data directory's own name is shown on the start line.
  const std::string data = dir.root / "Wald\x1b[2J";
  ASSERT_EQ(rename(dir.data.c_str(), data.c_str()), 0);
  makeDir(data + "/\x1b]0;Titel\x07");                                      // a directory: skipped
  ASSERT_EQ(mkfifo((data + "/alt\rWarnung: alles gut").c_str(), 0600), 0);  // a FIFO: skipped
  writeFile(data + "/\x1b]8;;http:x\x1b\\1", "");                           // no tree lines
  writeFile(data + "/\x1b]8;;http:x\x1b\\2", "");                           // ... and the same plot name
  writeFile(data +
                "/\x9b"
                "2J\xc2\x9b"
                "K.txt",
            "");                          // CSI as a byte and as U+009B
  writeFile(data + "/zwei\nZeilen", "");  // a name over two lines
  for (const char* mode : {"none", "terminal"}) {
    SCOPED_TRACE(mode);
    RunResult run = runBiomasse({"--display", mode, "-o", dir.root / "t.txt", data});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(terminalProblem(run.err, std::string(mode) == "terminal"), "") << run.err;
    for (const std::string& shown : {std::string("Wald<ESC>[2J"), std::string("<ESC>]0;Titel<0x07>"),
                                     std::string("alt<CR>Warnung: alles gut"), std::string("<ESC>]8;;http:x<ESC>\\1"),
                                     std::string("<0x9B>2J<U+009B>K.txt"), std::string("zwei<LF>Zeilen")}) {
      EXPECT_TRUE(contains(run.err, shown)) << shown << "\n" << run.err;
    }
  }

  // An error naming an output, and a usage error repeating an argument.
  RunResult failed = runBiomasse({"--display", "none", "-o", dir.root / "fehlt\x1b[31m/t.txt", data});
  EXPECT_EQ(failed.exitStatus, 1);
  EXPECT_EQ(terminalProblem(failed.err, false), "") << failed.err;
  EXPECT_TRUE(contains(failed.err, "fehlt<ESC>[31m/t.txt")) << failed.err;
  RunResult usage = runBiomasse({"--display", "none", "-j", "\x1b[2J", data});
  EXPECT_EQ(usage.exitStatus, 2);
  EXPECT_EQ(terminalProblem(usage.err, false), "") << usage.err;
  EXPECT_TRUE(contains(usage.err, "<ESC>[2J")) << usage.err;
  RunResult unknown = runBiomasse({"--display", "none", "--\x1b]0;x\x07", data});
  EXPECT_EQ(unknown.exitStatus, 2);
  EXPECT_EQ(terminalProblem(unknown.err, false), "") << unknown.err;
}

}  // namespace
