#include "output/report_log.h"

#include "output/utf8_text.h"
#include "platform/text_encoding.h"

namespace biomasse {

std::string renderLog(const ReportData& data) {
  std::string out = "Datei\tHinweis\terste Zeile\tZeilen\n";
  for (const ReportNote& note : data.notes) {
    out += escapedName(note.path) + "\t" + cleanText(note.kind) + "\t" +
           (note.firstLine > 0 ? std::to_string(note.firstLine) : std::string()) + "\t" + std::to_string(note.lines) +
           "\n";
  }
  for (const ReportSkip& skip : data.skipped) {
    out += escapedName(skip.path) + "\t\u00FCbersprungen: " + cleanText(skip.reason) + "\t\t\n";
  }
  const std::string leftOut = "\tnicht gelesen: mehr als " + std::to_string(data.maxFiles) +
                              " Baumlisten (--max-files)\t\t\n";
  for (const std::string& path : data.leftOut) out += escapedName(path) + leftOut;
  return out;
}

}  // namespace biomasse
