// The run log (--log): every input diagnostic, every skipped file and every
// tree list beyond --max-files of a run, one line each, as tab-separated UTF-8 text with the header
// "Datei", "Hinweis", "erste Zeile", "Zeilen". Paths are in the escape form
// of the terminal and the CSV's Datei column (escapedName: <TAB>, <0xE4>), so
// two names stay two; reasons are made valid UTF-8 on one line.
#pragma once

#include <string>

#include "output/report_figures.h"

namespace biomasse {

std::string renderLog(const ReportData& data);

}  // namespace biomasse
