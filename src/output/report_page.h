// The run report: one self-contained HTML page (UTF-8, well-formed XML as
// well, inline style and inline SVG; nothing is loaded from anywhere) that a
// browser shows and prints.
//
// It shows the run's facts, skipped files and diagnostics, the files left
// out for want of tree lines, the tree lists beyond --max-files (counted,
// the first 20 named), and, over the other plots: the mean biomass
// per period by species group, its Ag / Bg split, as carbon and CO2
// equivalent, the deadwood and Fst means, the quartiles of the plot totals
// per period as boxes, the histogram of the plot totals in periods 1 and 11,
// and the table of the plots with their zero, non-finite and outlying values
// marked (the rules of report_figures.h, stated on the page). Under each
// chart a table gives its numbers, each also in a data-value attribute as
// the exact double, and a link carries them as a CSV file in a data: URL.
// Texts from outside (paths, the system's reasons) are escaped.
#pragma once

#include <string>

#include "output/report_figures.h"

namespace biomasse {

std::string renderReport(const ReportData& data);

// A data: URL that holds text/csv (UTF-8), percent-encoded.
std::string csvDataUrl(const std::string& csv);

}  // namespace biomasse
