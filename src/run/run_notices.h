// What a run tells the user as it goes: warnings (shown and counted), the
// input diagnostics of its files (at most DiagnosticLinesShown shown of each
// kind, all counted), and the record of both that the log and the report
// tell afterwards. Used by one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "display/display.h"
#include "output/report_figures.h"
#include "run/file_rows.h"

namespace biomasse {

constexpr int DiagnosticLinesShown = 20;  // warning lines per kind and run

class RunNotices {
 public:
  // The counts go to warnings and diagnostics; the notes for the log and the
  // report to reportData (nullptr: nowhere).
  RunNotices(Display& display, int64_t& warnings, std::array<DiagnosticTotal, DiagnosticKindCount>& diagnostics,
             ReportData* reportData)
      : display_(display), warnings_(warnings), diagnostics_(diagnostics), reportData_(reportData) {}

  // Shows a warning and counts it.
  void warn(const std::string& text) {
    display_.showMessage(text);
    ++warnings_;
  }
  // Shows a line that is no warning of its own.
  void show(const std::string& text) { display_.showMessage(text); }
  // Counts a warning that is not shown.
  void countHidden() { ++warnings_; }

  // A file's diagnostics, each kind shown as one warning (legacyRows: see
  // messages::diagnostic).
  void addDiagnostics(const std::string& path, const FileRows& rows, bool legacyRows = true);
  // The count of the diagnostics not shown, kind by kind.
  void finish(const std::string& logPath);

  int64_t& warnings() { return warnings_; }

 private:
  Display& display_;
  int64_t& warnings_;
  std::array<DiagnosticTotal, DiagnosticKindCount>& diagnostics_;
  ReportData* reportData_;
};

}  // namespace biomasse
