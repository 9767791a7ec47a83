#include "run/run_notices.h"

#include "run/messages.h"
#include "run/period_gaps.h"

namespace biomasse {

void RunNotices::addDiagnostics(const std::string& path, const FileRows& rows, bool legacyRows) {
  for (size_t k = 0; k < DiagnosticKindCount; ++k) {
    const Diagnostic& found = rows.diagnostics[k];
    if (found.count == 0) continue;
    DiagnosticKind kind = static_cast<DiagnosticKind>(k);
    int64_t lines = kind == DiagnosticNoTreeLines ? rows.lineCount : found.count;
    DiagnosticTotal& total = diagnostics_[k];
    if (kind == DiagnosticPeriodGap) {
      // No line is concerned: the periods are missing.
      std::vector<int> periods = PeriodGaps{rows.periodGaps, found.firstLine}.periods();
      if (total.files < DiagnosticLinesShown) {
        display_.showMessage(messages::periodGapWarning(path, periods, found.firstLine));
      }
      ++total.files;
      ++warnings_;
      if (reportData_) reportData_->notes.push_back({path, messages::periodGapNote(periods), found.firstLine, 0});
      continue;
    }
    if (total.files < DiagnosticLinesShown)
      display_.showMessage(messages::diagnostic(kind, path, found, rows.lineCount, legacyRows));
    ++total.files;
    total.lines += lines;
    ++warnings_;
    if (reportData_) reportData_->notes.push_back({path, messages::diagnosticKindName(kind), found.firstLine, lines});
  }
}

void RunNotices::finish(const std::string& logPath) {
  for (size_t k = 0; k < DiagnosticKindCount; ++k) {
    int64_t hidden = diagnostics_[k].files - DiagnosticLinesShown;
    if (hidden > 0) display_.showMessage(messages::moreDiagnostics(static_cast<DiagnosticKind>(k), hidden, logPath));
  }
}

}  // namespace biomasse
