#include "output/report_log.h"

#include <gtest/gtest.h>

namespace biomasse {
namespace {

TEST(ReportLog, OneLinePerFindingAndPerSkippedFile) {
  ReportData data;
  data.notes = {{"Data/a.txt", "Baumartencode au\u00DFerhalb 1 bis 9", 7, 3},
                {"Data/tab\there.txt", "keine Baumzeile der Perioden 1 bis 11", 0, 12},
                {"Data/\xE4x", "keine Baumzeile der Perioden 1 bis 11", 0, 1},
                {"Data/\xF6x", "keine Baumzeile der Perioden 1 bis 11", 0, 1}};
  data.skipped = {{"Data/Unterordner", "ein Verzeichnis"}};
  EXPECT_EQ(renderLog(data),
            "Datei\tHinweis\terste Zeile\tZeilen\n"
            "Data/a.txt\tBaumartencode au\u00DFerhalb 1 bis 9\t7\t3\n"
            "Data/tab<TAB>here.txt\tkeine Baumzeile der Perioden 1 bis 11\t\t12\n"
            "Data/<0xE4>x\tkeine Baumzeile der Perioden 1 bis 11\t\t1\n"
            "Data/<0xF6>x\tkeine Baumzeile der Perioden 1 bis 11\t\t1\n"
            "Data/Unterordner\t\u00FCbersprungen: ein Verzeichnis\t\t\n");
}

}  // namespace
}  // namespace biomasse
