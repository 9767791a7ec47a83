/*
 * Builds the German sentences, labels and help texts of the program and hands them back as values;
 * nothing here prints, logs or writes a file. A caller passes facts it has already settled (paths,
 * counts, a system's reason, a problem code), and small helpers quote and cut names, choose
 * singular or plural and join lists, so that wording and escaping stay alike in warnings, errors,
 * the progress line and the Python texts. The functions keep no state between calls, apart from
 * the help texts, which are built once. Several sentences assert what became of a file or a run,
 * so such a text fits only after the caller has brought about that state.
 */
#include "run/messages.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "input/table_lines.h"
#include "output/result_table.h"
#include "platform/system.h"
#include "platform/text_encoding.h"
#include "run/batch.h"

namespace biomasse::messages {

namespace {
// A name in quotation marks, shown safely on a terminal (escapedName).
std::string quoted(const std::string& text) { return "\u201E" + escapedName(text) + "\u201C"; }
// A text from outside (a value, a line's start) cut to its first
// ShownCharacters characters, "…" marking the cut, and quoted.
constexpr size_t ShownCharacters = 60;
// Steps through the text by decoded characters and not by bytes, so a character of several bytes
// is not split at the cut. For 70 times "ä" (140 bytes) the loop stops after 60 characters at pos
// 120, and the mark is added because 120 < 140. A text of exactly 60 characters ends with pos at
// its size and gets no mark.
std::string quotedCut(std::string_view utf8) {
  size_t pos = 0;
  for (size_t shown = 0; pos < utf8.size() && shown < ShownCharacters; ++shown) {
    uint32_t codePoint = 0;
    // The step is at least one byte even if decodeUtf8 reports zero. Otherwise pos would stay at
    // that byte for the rest of the loop and the text after it would be lost.
    pos += std::max<size_t>(1, decodeUtf8(utf8, pos, &codePoint));
  }
  // The cut is made before quoted runs, so the limit counts characters of the input and not of the
  // longer text that escaping may produce. The mark stands inside the quotation marks.
  return quoted(std::string(utf8.substr(0, pos)) + (pos < utf8.size() ? "\u2026" : ""));
}
// The areas a plot may have: "0,0001 ha (1 m\u00B2) bis 10.000 ha".
std::string areaBoundsText() {
  // Ties the written bounds to the constants: whoever changes SmallestAreaHa or LargestAreaHa gets
  // a compile error here until the text is changed too. One hectare is 10000 square metres, so
  // 0.0001 ha is the 1 m² in the text.
  static_assert(SmallestAreaHa == 0.0001 && LargestAreaHa == 10000.0, "the text below states the bounds");
  return "0,0001 ha (1 m\u00B2) bis 10.000 ha";
}
// A line of a user's table over the length limit, which is not taken.
std::string tableLineTooLong(const std::string& startUtf8) {
  // The shift by 20 divides by 1048576 and drops the remainder: 3145728 bytes give 3, but one and
  // a half MiB would also be shown as 1. The limit should therefore stay a whole number of MiB.
  // The result is a part of a sentence, which tableLineProblem and areaProblem build into theirs.
  return "l\u00E4nger als " + std::to_string(TableLines::MaxLineBytes >> 20) + " MiB, sie beginnt mit " +
         quotedCut(startUtf8);
}
// Only exactly 1 takes the singular, so zero gives "0 Zeilen", as German wants it.
std::string linesText(int64_t n) { return std::to_string(n) + (n == 1 ? " Zeile" : " Zeilen"); }
std::string filesText(int64_t n) { return std::to_string(n) + (n == 1 ? " Datei" : " Dateien"); }
std::string firstLineText(int64_t count, int64_t firstLine) {
  return (count == 1 ? "Zeile " : "erste: Zeile ") + std::to_string(firstLine);
}
// "a, b oder c" with last = " oder ".
std::string listed(const std::vector<std::string>& words, const char* last) {
  // No words give an empty text and one word stands alone without a separator. The caller's last
  // separator has to bring its own spaces.
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    // The special separator goes before the final word only. With three words, i = 1 gets the
    // comma and i = 2, where i + 1 equals the size, gets last.
    if (i > 0) text += i + 1 == words.size() ? last : ", ";
    text += words[i];
  }
  return text;
}
}  // namespace

// Gives two messages in one: a directory other than the default gets just the name and the reason,
// while the default directory also gets an explanation of where the program looked and how to pass
// a folder. An empty absolute means that the full path is not known, and the parts that need it
// are left out.
std::string dataDirUnreadable(const std::string& dir, const std::string& absolute, const std::string& reason) {
  std::string text = "Das Datenverzeichnis " + quoted(dir);
  // The full path is added only when it tells more than the name already quoted.
  if (!absolute.empty() && absolute != dir) text += " (" + absolute + ")";
  text += " kann nicht gelesen werden: " + reason + ".";
  // The test compares with the default value and not with whether an argument was given, so a user
  // who types the default name gets the long help as well.
  if (dir != RunOptions{}.dataDir) return text;
  // Not given: where the program looked, and how to start it.
  size_t separator = absolute.find_last_of(windowsConventions() ? "\\/" : "/");
  // Stays empty when absolute has no separator, and an empty absolute has none; the sentence about
  // the start directory is then dropped.
  std::string startDir;
  if (separator != std::string::npos) {
    // Takes what stands before the last separator, but at least one character. "/home/x/Data" has
    // its last separator at 7 and gives "/home/x"; "/Data" has it at 0 and would give an empty
    // text, so the minimum of 1 keeps the root "/".
    startDir = absolute.substr(0, std::max<size_t>(separator, 1));
    // For "C:\\Data" the cut leaves "C:", which on Windows means the current directory of that
    // drive and not its root. The separator is put back to give the root. back() has a character
    // to read because the cut above keeps at least one.
    if (startDir.back() == ':') startDir += absolute[separator];  // the root of a drive
  }
  if (!startDir.empty()) {
    text += " Ohne Angabe eines Ordners liest Biomasse den Ordner " + quoted(dir) + " im Startverzeichnis " +
            quoted(startDir) + ".";
  }
  text += " Legen Sie die Baumlisten in einen Ordner " + quoted(dir) +
          " neben das Programm und starten Sie es von dort, oder geben Sie den Ordner beim Aufruf an: "
          "biomasse ORDNER.";
  // Dragging a folder onto the program passes its path as an argument, so this hint is given only
  // where that way of starting is usual.
  if (windowsConventions()) text += " Oder ziehen Sie den Ordner mit der Maus auf biomasse.exe.";
  return text;
}
std::string resultFileUnopenable(const std::string& path, const std::string& reason) {
  return "Die Ergebnisdatei " + quoted(path) + " kann nicht zum Anh\u00E4ngen ge\u00F6ffnet werden: " + reason;
}
// Says that the file ends with a complete line, so it fits only after the writer has made sure
// that no torn line is left at the end.
std::string resultFileWriteFailed(const std::string& path, const std::string& reason) {
  return "Schreiben in die Ergebnisdatei " + quoted(path) + " fehlgeschlagen: " + reason +
         ". Die Datei endet mit der letzten vollst\u00E4ndigen Zeile; der Lauf ist abgebrochen.";
}
std::string resultFileCloseFailed(const std::string& path, const std::string& reason) {
  return "Die Ergebnisdatei " + quoted(path) + " konnte nicht vollst\u00E4ndig gespeichert werden: " + reason;
}
std::string resultFileBusy(const std::string& path) {
  return "Die Ergebnisdatei " + quoted(path) +
         " wird gerade von einem anderen Lauf beschrieben; warte, bis er fertig ist ...";
}
std::string resultFileUnlockable(const std::string& path, const std::string& reason) {
  return "Warnung: Die Ergebnisdatei " + quoted(path) + " kann nicht gesperrt werden (" + reason +
         "); gleichzeitige L\u00E4ufe k\u00F6nnten ihre Zeilen vermischen.";
}
// Removed and Replaced bring their own explanation. Any other result of the check is explained by
// systemReason, which the caller therefore has to fill in for those cases; for the first two it is
// ignored.
std::string resultFileLost(const std::string& path, PathCheck check, const std::string& systemReason) {
  std::string reason = check == PathCheck::Removed    ? "die Datei wurde entfernt oder umbenannt"
                       : check == PathCheck::Replaced ? "unter diesem Namen steht jetzt eine andere Datei"
                                                      : systemReason;
  return "Die Ergebnisdatei " + quoted(path) + " wurde w\u00E4hrend des Laufs entfernt oder ersetzt (" + reason +
         "); die geschriebenen Zeilen stehen nicht mehr unter diesem Namen. Der Lauf ist abgebrochen.";
}
// Announces what the writer does next: the old content stays and a line end goes before the new
// header. Without that line end the header would be joined to the torn line. Text and writer have
// to be changed together.
std::string resultFileWithoutLineEnd(const std::string& path) {
  return "Warnung: Die Ergebnisdatei " + quoted(path) +
         " endete nicht mit einem Zeilenende (ein fr\u00FCherer Lauf wurde wohl mitten in einer Zeile abgebrochen); "
         "ihr Inhalt bleibt, wie er ist, und vor der Kopfzeile dieses Laufs wird ein Zeilenende geschrieben.";
}
std::string standardOutputName() { return "(Standardausgabe)"; }
// Without written lines the message stops early, because the last line and the number of finished
// files would then say nothing about this run. With lines it continues, for example, with "fertig:
// 3 von 10 Dateien".
std::string interrupted(const std::string& signal, int64_t filesDone, int64_t fileCount, bool wroteLines) {
  std::string text = "Der Lauf wurde abgebrochen (" + signal + ").";
  if (!wroteLines) return text + " In die Ergebnisdatei wurde nichts geschrieben.";
  return text +
         " Die Ergebnisdatei endet mit der letzten vollst\u00E4ndigen Zeile; fertig: " + std::to_string(filesDone) +
         " von " + std::to_string(fileCount) + " Dateien.";
}

std::string skippedDirectory(const std::string& path) {
  return "Warnung: " + quoted(path) + " ist ein Verzeichnis und wird \u00FCbersprungen.";
}
std::string skippedDanglingLink(const std::string& path) {
  return "Warnung: " + quoted(path) + " ist ein Verweis ohne Ziel und wird \u00FCbersprungen.";
}
std::string skippedNotRegular(const std::string& path) {
  return "Warnung: " + quoted(path) + " ist keine gew\u00F6hnliche Datei und wird \u00FCbersprungen.";
}
std::string skippedUnreadable(const std::string& path, const std::string& reason) {
  return "Warnung: " + quoted(path) + " kann nicht gelesen werden (" + reason + ") und wird \u00FCbersprungen.";
}
// The counterpart of skippedUnreadable for a file that failed only when it was to be read: the
// past tense and the remark on missing lines tell the user that the file had been counted on.
std::string skippedVanished(const std::string& path, const std::string& reason) {
  return "Warnung: " + quoted(path) + " konnte nicht gelesen werden (" + reason +
         "); f\u00FCr diese Datei werden keine Zeilen geschrieben.";
}
// The file is judged by its first line alone, hence the "wohl" in the text. Reading earlier output
// as a tree list would feed result rows into the calculation.
std::string skippedTable(const std::string& path) {
  return "Warnung: " + quoted(path) +
         " beginnt mit der Kopfzeile einer Ergebnistabelle (wohl die Ausgabe eines fr\u00FCheren Laufs) und ist keine "
         "Baumliste; sie wird \u00FCbersprungen.";
}
std::string tableReason() { return "Ergebnistabelle, keine Baumliste"; }
std::string passedOverLines(const std::string& path, int64_t count, int64_t firstLine) {
  return "Warnung: " + quoted(path) + ": " + std::to_string(count) + (count == 1 ? " Zeile steht" : " Zeilen stehen") +
         " hinter einer sp\u00E4teren Periode und " + (count == 1 ? "wird" : "werden") + " nicht gez\u00E4hlt (" +
         firstLineText(count, firstLine) + "; die Zeilen m\u00FCssen nach Perioden aufsteigend sortiert sein).";
}
std::string noInputFiles(const std::string& dir) {
  return "Warnung: Im Datenverzeichnis " + quoted(dir) + " wurde keine Baumlisten-Datei gefunden.";
}
// leftOut is the number beyond the limit and not the total, which is summed here: a limit of 2500
// with 100 left out is reported as 2600 tree lists.
std::string moreFilesThanMaximum(const std::string& dir, int64_t maxFiles, int64_t leftOut) {
  return "Warnung: Das Datenverzeichnis " + quoted(dir) + " enth\u00E4lt " + std::to_string(maxFiles + leftOut) +
         " Baumlisten; verarbeitet werden nur die ersten " + std::to_string(maxFiles) + " (--max-files), " +
         std::to_string(leftOut) + (leftOut == 1 ? " bleibt" : " bleiben") + " unber\u00FCcksichtigt.";
}

// areasMissing uses the same limit for its list of files, so a new value changes both messages.
constexpr size_t PathsNamed = 5;  // files named in one warning of a shared plot name

// The count at the start is that of all files, while the list names the first few. Seven paths
// give five names and "und 2 weitere". The paths have to come in the order in which their rows
// stand in the table, since the last sentence promises that. The 10 characters are written out and
// have to match the way plot names are cut.
std::string samePlotName(const std::string& plotName, const std::vector<std::string>& paths) {
  std::string list;
  for (size_t i = 0; i < paths.size() && i < PathsNamed; ++i) list += (i > 0 ? ", " : "") + quoted(paths[i]);
  if (paths.size() > PathsNamed) list += " und " + std::to_string(paths.size() - PathsNamed) + " weitere";
  return "Warnung: " + std::to_string(paths.size()) +
         " Dateien tragen in der Ergebnistabelle denselben Fl\u00E4chennamen " + quoted(plotName) +
         " (die ersten 10 Zeichen des Dateinamens): " + list +
         ". Ihre Zeilen stehen in dieser Reihenfolge in der Tabelle.";
}
// The number counts plot names that were not reported one by one, not the files that share them.
std::string moreSamePlotNames(int64_t names) {
  return "Warnung: ... und " + std::to_string(names) +
         (names == 1 ? " weiterer Fl\u00E4chenname" : " weitere Fl\u00E4chennamen") + ", den mehrere Dateien tragen.";
}

namespace {
// what: "Das Protokoll (--log)"; it: the pronoun ("es").
std::string insideDataDir(const char* what, const char* it, const std::string& path, const std::string& dir) {
  // The pronoun comes as its own argument because German ties it to the gender of the noun: "Das
  // Protokoll" takes "es", "Der Bericht" takes "ihn" and the tables take "sie". A wrapper that
  // changes its noun has to check the pronoun as well.
  return std::string("Warnung: ") + what + " " + quoted(path) + " liegt im Datenverzeichnis " + quoted(dir) +
         "; der n\u00E4chste Lauf \u00FCber dieses Verzeichnis liest " + it +
         " als Baumliste. Besser au\u00DFerhalb ablegen.";
}
}  // namespace

std::string logInsideDataDir(const std::string& path, const std::string& dir) {
  return insideDataDir("Das Protokoll (--log)", "es", path, dir);
}
std::string reportInsideDataDir(const std::string& path, const std::string& dir) {
  return insideDataDir("Der Bericht (--report)", "ihn", path, dir);
}
std::string tableInsideDataDir(const std::string& path, const std::string& dir) {
  return insideDataDir("Die Ergebnistabelle (-o)", "sie", path, dir);
}
std::string treesInsideDataDir(const std::string& path, const std::string& dir) {
  return insideDataDir("Die Baumtabelle (--trees)", "sie", path, dir);
}

// Gives the option where one names the output, and a description where the path is derived, as
// with the default table and the JSON file next to the CSV. The results are put in front of
// "nennt" or "und", so they have to work as the subject of a sentence.
std::string outputName(OutputRole role) {
  switch (role) {
    case OutputRole::Table:
      return "-o";
    case OutputRole::DefaultTable:
      return "die Ergebnistabelle (ohne -o: DATENVERZEICHNIS/Zdatei_schreiben.txt)";
    case OutputRole::Description:
      return "die Beschreibung der Tabelle (-o DATEI: DATEI.json)";
    case OutputRole::Trees:
      return "--trees";
    case OutputRole::Log:
      return "--log";
    case OutputRole::Report:
      return "--report";
    case OutputRole::ConvertedTable:
      return "--convert-table";
  }
  // Reached only with a value that is none of the roles above. The switch has no default, so
  // compilers that check for it can warn when a new role lacks its name.
  return "";
}
// The order of the roles matters. ConvertedTable is a file that is read and not written, and only
// as first does it get the sentence about overwriting the source; as second it would be described
// as one of two outputs.
std::string outputsCollide(OutputRole first, OutputRole second, const std::string& path) {
  if (first == OutputRole::ConvertedTable) {
    return outputName(second) + " nennt " + quoted(path) + ", die Tabelle, die " + outputName(first) +
           " liest; sie w\u00FCrde \u00FCberschrieben. Bitte eine andere Datei angeben. Es wurde nichts geschrieben.";
  }
  return outputName(first) + " und " + outputName(second) + " nennen dieselbe Datei " + quoted(path) +
         "; die eine Ausgabe w\u00FCrde die andere \u00FCberschreiben. Jede Ausgabe braucht eine eigene Datei. "
         "Es wurde nichts geschrieben.";
}
namespace {
// ", dieselbe Datei wie \u201ED/Plot_00001.txt\u201C" when the input has another name.
std::string sameFileAs(const std::string& path, const std::string& inputPath) {
  // Compares spellings and not files: the caller has already found that both names lead to the
  // same file. The addition helps where they differ, for instance through a link, and is dropped
  // when inputPath is empty or written the same.
  return inputPath.empty() || inputPath == path ? "" : ", dieselbe Datei wie " + quoted(inputPath);
}
}  // namespace

std::string outputOntoInput(OutputRole role, const std::string& path, const std::string& inputPath,
                            const std::string& dir) {
  return outputName(role) + " nennt " + quoted(path) + sameFileAs(path, inputPath) +
         ", eine Datei im Datenverzeichnis " + quoted(dir) +
         ", das dieser Lauf liest; sie w\u00FCrde \u00FCberschrieben. Bitte eine Datei au\u00DFerhalb des "
         "Datenverzeichnisses angeben. Es wurde nichts geschrieben.";
}
// The flag gives the direction, because the damage differs. A CSV table is written anew and would
// replace a legacy table with all its runs; legacy lines are appended and would leave a CSV table
// that cannot be read. The advice at the end differs accordingly.
std::string tableOfOtherFormat(OutputRole role, const std::string& path, bool csvOntoLegacy) {
  if (csvOntoLegacy) {
    return outputName(role) + " nennt " + quoted(path) +
           ", eine Ergebnistabelle im Format legacy; eine CSV-Tabelle "
           "w\u00FCrde sie mit allen ihren L\u00E4ufen ersetzen. Bitte f\u00FCr --format csv oder long eine andere "
           "Datei angeben. Es wurde nichts geschrieben.";
  }
  return outputName(role) + " nennt " + quoted(path) +
         ", eine CSV-Tabelle; Zeilen im Format legacy w\u00FCrden an "
         "sie angeh\u00E4ngt und sie unlesbar machen. Bitte eine andere Datei angeben oder --format csv oder long "
         "w\u00E4hlen. Es wurde nichts geschrieben.";
}
// Rests on a look at the content: the caller has to know that the file is neither empty nor a
// result table. That it is a tree list is only presumed in the text.
std::string tableOntoTreeList(OutputRole role, const std::string& path, const std::string& inputPath,
                              const std::string& dir) {
  return outputName(role) + " nennt " + quoted(path) + sameFileAs(path, inputPath) + " im Datenverzeichnis " +
         quoted(dir) +
         "; die Datei ist weder leer noch eine Ergebnistabelle (wohl eine Baumliste) und w\u00FCrde zerst\u00F6rt "
         "oder als Tabelle fortgeschrieben. Bitte eine andere Datei angeben. Es wurde nichts geschrieben.";
}

namespace {
// Gives the part of the warning after the line number, without a full stop, which
// tableLineNotTaken adds. The text of an issue is still in Windows-1252 and has to be converted
// before quotedCut, which steps through UTF-8 characters.
std::string tableLineProblem(const TableLineIssue& issue) {
  // Serves only the cases Label and Number, where issue.field is the position of a field.
  const std::string field = "Feld " + std::to_string(issue.field);
  switch (issue.problem) {
    case TableLineProblem::Empty:
      return "leere Zeile";
    case TableLineProblem::BeforeHeader:
      return "Zeile vor der ersten Kopfzeile, sie geh\u00F6rt zu keinem Lauf";
    case TableLineProblem::Torn:
      return "abgerissene Zeile (ein Lauf wurde mitten in der Zeile abgebrochen)";
    case TableLineProblem::FieldCount:
      // Here issue.field is the number of fields found and not a position: 104 gives "104 Felder
      // statt 105".
      return std::to_string(issue.field) + (issue.field == 1 ? " Feld" : " Felder") + " statt 105";
    case TableLineProblem::Period:
      return "keine Periode von 1 bis 11 in Feld 2: " + quotedCut(windows1252ToUtf8(issue.text));
    case TableLineProblem::Label:
      return "unerwarteter Text in " + field + ": " + quotedCut(windows1252ToUtf8(issue.text));
    case TableLineProblem::Number:
      return "keine Zahl in " + field + ": " + quotedCut(windows1252ToUtf8(issue.text));
    case TableLineProblem::TooLong:
      return tableLineTooLong(windows1252ToUtf8(issue.text));
    case TableLineProblem::Header:
      // The one problem that does not cost the line its effect: it still begins a new run.
      // tableLineNotTaken makes the matching exception.
      return "Kopfzeile mit anderen Spalten; sie beginnt trotzdem einen neuen Lauf";
  }
  return "";
}
}  // namespace

std::string tableLineNotTaken(const std::string& path, const TableLineIssue& issue) {
  // A header with other columns is still used, so its warning ends with a plain full stop; the
  // other problems get the remark that the line was not taken.
  return "Warnung: " + quoted(path) + ", Zeile " + std::to_string(issue.lineNumber) + ": " + tableLineProblem(issue) +
         (issue.problem == TableLineProblem::Header ? "." : "; nicht \u00FCbernommen.");
}
// Stands after the warnings given one by one, so the number covers only the lines beyond those.
std::string moreTableLinesNotTaken(int64_t lines) {
  return "Warnung: ... und " + linesText(lines) + " mehr, die nicht \u00FCbernommen " +
         (lines == 1 ? "wird." : "werden.");
}
std::string tableUnreadable(const std::string& path, const std::string& reason) {
  return "Die Ergebnistabelle " + quoted(path) + " kann nicht gelesen werden: " + reason;
}
std::string noResultTable(const std::string& path) {
  return quoted(path) +
         " ist keine Ergebnistabelle: keine Zeile ist eine Kopfzeile (\u201EPlot Name\u201C, \u201EPeriode\u201C, "
         "...).";
}
// The part about lines not taken appears only when there are some. Its "siehe oben" relies on the
// single warnings having been shown before this text.
std::string tableConverted(const std::string& path, int64_t rows, int64_t runs, int64_t linesNotTaken) {
  std::string text = "Fertig: " + std::to_string(rows) + (rows == 1 ? " Zeile" : " Zeilen") + " aus " +
                     std::to_string(runs) + (runs == 1 ? " Lauf" : " L\u00E4ufen") + " nach " + quoted(path) +
                     " geschrieben";
  if (linesNotTaken > 0) text += "; " + linesText(linesNotTaken) + " nicht \u00FCbernommen (siehe oben)";
  return text + ".";
}
// The promise that an earlier file stays as it is holds only as long as the new table does not
// touch that name before it is complete.
std::string conversionUnwritable(const std::string& path, const std::string& reason) {
  return "Die CSV-Datei " + quoted(path) + " kann nicht geschrieben werden: " + reason +
         ". Eine fr\u00FChere Datei unter diesem Namen bleibt unver\u00E4ndert.";
}
std::string inMemoryTableName() { return "(Tabelle im Speicher)"; }
std::string userInterruptName() { return "Strg+C"; }
// Unlike an interrupted run into a file, a run in memory leaves no partial table, so the text says
// that there is none and only counts the files done.
std::string inMemoryRunInterrupted(const std::string& interrupt, int64_t filesDone, int64_t fileCount) {
  return "Der Lauf wurde abgebrochen (" + interrupt + ") nach " + std::to_string(filesDone) + " von " +
         std::to_string(fileCount) + " Dateien; es gibt keine Tabelle.";
}
std::string convertNeedsOutput() {
  return "--convert-table braucht -o DATEI (die CSV-Datei, die geschrieben wird) oder -o - f\u00FCr die "
         "Standardausgabe.";
}

// First come the totals, then, after "Eingabe:", one entry for each kind of finding that occurred.
// With 3 files, none skipped, 33 rows, 1 warning and "0.5" the text is "3 Dateien verarbeitet, 33
// Zeilen geschrieben, 1 Warnung, 0.5 Sekunden." The seconds come already formatted. The array is
// indexed by DiagnosticKind, so the order of that enumeration is also the order of the entries.
std::string summary(int64_t files, int64_t skipped, int64_t rows, int64_t warnings, const std::string& seconds,
                    const std::array<DiagnosticTotal, DiagnosticKindCount>& diagnostics) {
  std::string text = std::to_string(files) + (files == 1 ? " Datei" : " Dateien") + " verarbeitet, ";
  if (skipped > 0) text += std::to_string(skipped) + " \u00FCbersprungen, ";
  text += std::to_string(rows) + (rows == 1 ? " Zeile" : " Zeilen") + " geschrieben, ";
  text += std::to_string(warnings) + (warnings == 1 ? " Warnung, " : " Warnungen, ");
  text += seconds + " Sekunden.";
  // Collected apart from the totals, so that its being empty can decide two things: whether an
  // entry opens the sentence or follows a comma, and whether the sentence is added at all.
  std::string found;
  for (size_t kind = 0; kind < DiagnosticKindCount; ++kind) {
    const DiagnosticTotal& total = diagnostics[kind];
    // A kind is taken as absent when no file has it, whatever its line count says.
    if (total.files == 0) continue;
    found += found.empty() ? " Eingabe: " : ", ";
    // This kind and the gap between periods are properties of a whole file. They count files and
    // leave the loop round early, before the wording that starts with a number of lines and ends
    // with the files in brackets.
    if (kind == DiagnosticNoTreeLines) {
      found += filesText(total.files) + " ohne Baumzeile der Perioden 1 bis 11";
      continue;
    }
    if (kind == DiagnosticPeriodGap) {
      found += filesText(total.files) + (total.files == 1 ? " mit L\u00FCcke" : " mit L\u00FCcken") +
               " zwischen Perioden";
      continue;
    }
    // From here on the findings are single lines: 4 lines in 2 files become "4 Zeilen mit ... (2
    // Dateien)".
    found += linesText(total.lines);
    switch (kind) {
      case DiagnosticUnknownSpecies:
        found += " mit Baumartencode au\u00DFerhalb " + speciesCodeRange();
        break;
      case DiagnosticNonFinite:
        found += " mit nicht endlicher Biomasse";
        break;
      // Stands for lines behind a later period. A new kind of finding would also get this wording
      // unless it is given its own case.
      default:
        found += " hinter einer sp\u00E4teren Periode";
        break;
    }
    found += " (" + filesText(total.files) + ")";
  }
  if (!found.empty()) text += found + ".";
  return text;
}

// Returns three lines in a fixed order: counts, table, details. Skipped and left out files appear
// only when there are some, the warnings also when there are none. With 12 files, 1 skipped, 3
// warnings and 2 files with gaps the first line is "Verarbeitet: 12  Übersprungen: 1  Warnungen: 3
// (2 Dateien mit Periodenlücke)".
std::vector<std::string> endScreenOutcome(int64_t files, int64_t skipped, int64_t leftOut, int64_t warnings,
                                          const std::string& table, const std::string& details, int64_t gapFiles) {
  std::vector<std::string> lines;
  std::string counts = "Verarbeitet: " + std::to_string(files);
  if (skipped > 0) counts += "  \u00DCbersprungen: " + std::to_string(skipped);
  // Left out beyond --max-files; the protocol and the log name them.
  if (leftOut > 0) counts += "  Ausgelassen: " + std::to_string(leftOut);
  lines.push_back(counts + "  Warnungen: " + std::to_string(warnings) + periodGapOutcome(gapFiles));
  // Escaped but not quoted: the label already sets the name apart, yet control characters in a
  // file name must not reach the screen. The details may be a phrase such as "im Terminal", for
  // which quotation marks would be wrong.
  lines.push_back("Tabelle: " + escapedName(table));
  lines.push_back("Details: " + escapedName(details));
  return lines;
}

// --- The protocol of a run without a console ---
std::string protocolHeading(const std::string& version, const std::string& dateTime, const std::string& dataDir) {
  return "Biomasse " + version + ", Lauf vom " + dateTime + ", Datenverzeichnis " + quoted(dataDir);
}
std::string protocolTable(const std::string& table) { return "Ergebnistabelle: " + quoted(table); }
// Each named file gets a line of its own and the rest share one. If the limit were 20, 23 paths
// would give 20 lines and "... und 3 weitere Dateien". No paths give no lines. maxFiles is only
// quoted and does not select anything.
std::vector<std::string> protocolLeftOut(const std::vector<std::string>& paths, int64_t maxFiles) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < paths.size() && i < ProtocolLeftOutNamed; ++i) {
    lines.push_back("Nicht verarbeitet (mehr als " + std::to_string(maxFiles) + ", --max-files): " + quoted(paths[i]));
  }
  if (paths.size() > ProtocolLeftOutNamed) {
    const size_t rest = paths.size() - ProtocolLeftOutNamed;
    lines.push_back("... und " + std::to_string(rest) + (rest == 1 ? " weitere Datei" : " weitere Dateien") +
                    " nicht verarbeitet (--log nennt alle).");
  }
  return lines;
}
// The pairs hold a path and the reason it failed, in the order of the attempts, and there has to
// be at least one. A single place gets a simple sentence; several are joined to "weder A (...), B
// (...) noch C (...)".
std::string protocolWriteFailed(const std::vector<std::pair<std::string, std::string>>& tried) {
  if (tried.size() == 1) {
    return "Das Protokoll " + quoted(tried[0].first) + " kann nicht geschrieben werden: " + tried[0].second +
           ". Die Ergebnistabelle ist vollst\u00E4ndig geschrieben.";
  }
  std::string places;
  for (size_t i = 0; i < tried.size(); ++i) {
    // The separators carry the grammar of "weder ... noch": nothing before the first place, " noch
    // " before the last and commas between, so two places need no comma.
    places += (i == 0                  ? ""
               : i + 1 == tried.size() ? " noch "
                                       : ", ") +
              quoted(tried[i].first) + " (" + tried[i].second + ")";
  }
  return "Das Protokoll kann weder " + places +
         " geschrieben werden. Die Ergebnistabelle ist vollst\u00E4ndig geschrieben.";
}
std::string detailsNoProtocol() { return "kein Protokoll (nicht schreibbar)"; }
std::string detailsInTerminal() { return "im Terminal"; }
std::string detailsOnStandardError() { return "auf der Standardfehlerausgabe"; }
std::string detailsNowhere() { return "keine (--quiet)"; }

// Words the warning for one kind of finding in one file. lineCount and legacyRows matter only for
// a file without tree lines; the other kinds use the count and the first line from found.
std::string diagnostic(DiagnosticKind kind, const std::string& path, const Diagnostic& found, int64_t lineCount,
                       bool legacyRows) {
  int64_t n = found.count;
  switch (kind) {
    case DiagnosticUnknownSpecies:
      return "Warnung: " + quoted(path) + ": " + linesText(n) + " mit einem Baumartencode au\u00DFerhalb " +
             speciesCodeRange() + " " + (n == 1 ? "tr\u00E4gt" : "tragen") + " nichts bei (" +
             firstLineText(n, found.firstLine) + ").";
    case DiagnosticNonFinite:
      // The two odd spellings are how older Microsoft C runtimes print infinity and an undefined
      // number. The text quotes them so that the user can find them in the table.
      return "Warnung: " + quoted(path) + ": " + linesText(n) + (n == 1 ? " ergibt" : " ergeben") +
             " keine endliche Biomasse (H\u00F6he oder Durchmesser 0 oder kleiner?); die Summen " +
             (n == 1 ? "ihrer Periode werden" : "ihrer Perioden werden") + " 1.#INF oder -1.#IND (" +
             firstLineText(n, found.firstLine) + ").";
    case DiagnosticPassedOver:
      return passedOverLines(path, n, found.firstLine);
    // A gap has to be reported through periodGapWarning, which knows the periods. Passed in here
    // it would leave the switch and get the sentence about missing tree lines below.
    case DiagnosticPeriodGap:  // the periods are the file's: RunNotices says it (periodGapWarning)
    case DiagnosticNoTreeLines:
    case DiagnosticKindCount:
      break;
  }
  // The consequence depends on the format: the legacy table has eleven rows for each file and
  // shows zeros, while the others simply have no rows for such a file.
  return "Warnung: " + quoted(path) + " enth\u00E4lt keine Baumzeile der Perioden 1 bis 11 (" + linesText(lineCount) +
         " gelesen); " +
         (legacyRows ? "ihre elf Zeilen in der Ergebnistabelle sind 0." : "sie hat keine Zeilen in der Tabelle.");
}

// files counts those that were not named one by one. Without a log path the text points to the
// option that lists them all, otherwise to the log itself.
std::string moreDiagnostics(DiagnosticKind kind, int64_t files, const std::string& logPath) {
  return "Warnung: ... und " + std::to_string(files) + " weitere " + (files == 1 ? "Datei" : "Dateien") + ": " +
         diagnosticKindName(kind) + " (" +
         (logPath.empty() ? std::string("alle zeigt --log DATEI") : "alle in " + quoted(logPath)) + ").";
}

std::string diagnosticKindName(DiagnosticKind kind) {
  switch (kind) {
    case DiagnosticUnknownSpecies:
      return "Baumartencode au\u00DFerhalb " + speciesCodeRange();
    case DiagnosticNonFinite:
      return "Biomasse keine endliche Zahl";
    case DiagnosticPassedOver:
      return "hinter einer sp\u00E4teren Periode";
    case DiagnosticPeriodGap:
      return "L\u00FCcke zwischen Perioden";
    case DiagnosticNoTreeLines:
    case DiagnosticKindCount:
      break;
  }
  // The name for a file without tree lines stands after the switch, where it also serves as the
  // answer for DiagnosticKindCount, which is a count and not a finding.
  return "keine Baumzeile der Perioden 1 bis 11";
}

// The first three kinds explain themselves and ignore reason. The others, a regular file included,
// come here because reading failed, so the system's reason has to be given.
std::string skipReason(EntryKind kind, const std::string& reason) {
  switch (kind) {
    case EntryKind::Directory:
      return "ein Verzeichnis";
    case EntryKind::DanglingLink:
      return "ein Verweis ohne Ziel";
    case EntryKind::Other:
      return "keine gew\u00F6hnliche Datei";
    case EntryKind::RegularFile:
    case EntryKind::Unreadable:
    case EntryKind::Missing:
      break;
  }
  return "nicht lesbar: " + reason;
}

std::string vanishedReason(const std::string& reason) { return "beim Lesen nicht lesbar: " + reason; }

std::string notRegularFile() { return "keine gew\u00F6hnliche Datei"; }

namespace {
// The log ("Das Protokoll") or report ("Der Bericht") cannot be written;
// after says what that means for the table.
std::string outputUnwritable(const char* what, const std::string& path, const std::string& reason, const char* after) {
  // Joins subject, path, system reason and consequence. The full stop after the reason is added
  // here, so reason should come without one, while after is a complete sentence of its own.
  return std::string(what) + " " + quoted(path) + " kann nicht geschrieben werden: " + reason + ". " + after;
}
// This ending and the next one separate two moments: before the run nothing has been written yet,
// at its end the table is already complete. The functions named Uncreatable and WriteFailed choose
// between such endings, so they have to be called at the matching moment.
const char* const NothingWritten = "Der Lauf beginnt nicht; in die Ergebnistabelle wurde nichts geschrieben.";
const char* const TableComplete = "Die Ergebnistabelle ist vollst\u00E4ndig.";
}  // namespace

std::string logUncreatable(const std::string& path, const std::string& reason) {
  return outputUnwritable("Das Protokoll", path, reason, NothingWritten);
}
std::string reportUncreatable(const std::string& path, const std::string& reason) {
  return outputUnwritable("Der Bericht", path, reason, NothingWritten);
}
std::string logWriteFailed(const std::string& path, const std::string& reason) {
  return outputUnwritable("Das Protokoll", path, reason, TableComplete);
}
std::string reportWriteFailed(const std::string& path, const std::string& reason) {
  return outputUnwritable("Der Bericht", path, reason, TableComplete);
}

namespace {
const char* const EarlierKept = "Eine fr\u00FChere Datei unter diesem Namen bleibt unver\u00E4ndert.";
}  // namespace

std::string csvTableUncreatable(const std::string& path, const std::string& reason) {
  return outputUnwritable("Die Tabelle", path, reason, "Der Lauf beginnt nicht; es wurde nichts geschrieben.");
}
std::string csvTableWriteFailed(const std::string& path, const std::string& reason) {
  // The joined text is a temporary that lives until the whole call is finished, and
  // outputUnwritable copies it into its result. Keeping the pointer in a variable and using it in
  // a later statement would leave it dangling.
  return outputUnwritable("Die Tabelle", path, reason,
                          (std::string("Der Lauf ist abgebrochen. ") + EarlierKept).c_str());
}
std::string descriptionUncreatable(const std::string& path, const std::string& reason) {
  return outputUnwritable("Die Beschreibung", path, reason, "Der Lauf beginnt nicht; es wurde nichts geschrieben.");
}
// The consequence assumes that the table was finished before its description: a failure here costs
// only the description.
std::string descriptionWriteFailed(const std::string& path, const std::string& reason) {
  return outputUnwritable("Die Beschreibung", path, reason, "Die Tabelle ist vollst\u00E4ndig.");
}
std::string treesUncreatable(const std::string& path, const std::string& reason) {
  return outputUnwritable("Die Baumtabelle", path, reason, NothingWritten);
}
std::string treesWriteFailed(const std::string& path, const std::string& reason) {
  return outputUnwritable("Die Baumtabelle", path, reason, EarlierKept);
}
// With --trees a tree list is read twice. If the readings differ, the rows of the two outputs
// would not belong together, so the run ends and leaves this file out of them.
std::string inputChangedDuringRun(const std::string& path) {
  return "Die Baumliste " + quoted(path) +
         " wurde w\u00E4hrend des Laufs ge\u00E4ndert (beim zweiten Lesen f\u00FCr --trees ergab sie andere Zeilen). "
         "Der Lauf ist abgebrochen; ihre Zeilen fehlen in den Ausgaben. Bitte den Lauf wiederholen, wenn die Datei "
         "fertig geschrieben ist.";
}
// Unlike interrupted, this gives no count of finished files: a table that is written anew is not
// kept in part, so after the interrupt there is only the earlier file or none.
std::string csvInterrupted(const std::string& signal, const std::string& path) {
  return "Der Lauf wurde abgebrochen (" + signal + "). Die Tabelle " + quoted(path) +
         " wurde nicht geschrieben; eine fr\u00FChere Datei unter diesem Namen bleibt unver\u00E4ndert.";
}
std::string csvPairUnlockable(const std::string& path, const std::string& reason) {
  return "Warnung: Die Tabelle " + quoted(path) +
         " und ihre Beschreibung k\u00F6nnen nicht gegen andere L\u00E4ufe "
         "gesperrt werden (" +
         reason +
         "); ein gleichzeitiger Lauf auf dieselbe Datei k\u00F6nnte eine Tabelle und "
         "eine Beschreibung verschiedener L\u00E4ufe hinterlassen.";
}
// Separates a lack of memory or file handles from a file that is itself unreadable. Skipping would
// be wrong here, since the following files would meet the same shortage, so the text tells of an
// aborted run and explains how each type of table is left.
std::string inputResourcesExhausted(const std::string& path, const std::string& reason, int64_t filesDone,
                                    int64_t fileCount) {
  return "Die Baumliste " + quoted(path) +
         " kann nicht gelesen werden, weil dem Programm oder dem System "
         "die Mittel dazu fehlen (" +
         reason + "); an der Datei liegt es nicht. Der Lauf ist abgebrochen; fertig: " + std::to_string(filesDone) +
         " von " + std::to_string(fileCount) +
         " Dateien. Eine angeh\u00E4ngte Ergebnistabelle endet mit der letzten vollst\u00E4ndigen Datei, eine neu "
         "geschriebene bleibt, wie sie vor dem Lauf war. Abhilfe: mehr offene Dateien erlauben (ulimit -n) oder "
         "Speicher freigeben, dann neu starten.";
}
std::string csvTableTitle(bool wide) {
  return wide ? "Biomasse je Fl\u00E4che und Periode (breite Tabelle)"
              : "Biomasse je Fl\u00E4che, Periode, Baumartengruppe, B\u00E4ume (alle, Toth, Fst) und Teil (lange "
                "Tabelle)";
}

std::string formatNeedsOutput(const std::string& format) {
  return "--format " + format +
         " braucht -o DATEI (oder -o - f\u00FCr die Standardausgabe): die Tabelle wird bei "
         "jedem Lauf neu geschrieben, nicht an die Ergebnistabelle im Datenverzeichnis angeh\u00E4ngt.";
}
// This and the similar phrases are objects in the accusative, made to follow "erwartet" in
// usageBadValue and usageMissingValue. A new phrase has to fit that place.
std::string usageFraction() {
  return "einen Anteil gr\u00F6\u00DFer als 0 und h\u00F6chstens 1, mit Punkt (z. B. 0.47)";
}

std::string usageArea() {
  return "eine Fl\u00E4che in Hektar von " + areaBoundsText() + ", mit Komma oder Punkt (z. B. 0,25 oder 0.25)";
}
std::string areaOptionsTogether() {
  return "--flaeche und --flaechen schlie\u00DFen einander aus: eine Fl\u00E4che f\u00FCr alle Dateien oder eine "
         "Tabelle mit der Fl\u00E4che jeder Datei.";
}
std::string areasWithoutOutput() {
  return "Warnung: Die Fl\u00E4chen (--flaeche, --flaechen) ergeben Werte in t/ha nur in --format csv oder long und im "
         "Bericht (--report); die Ergebnistabelle (--format legacy) bleibt in Tonnen je Fl\u00E4che.";
}
std::string dialectWithoutCsv() {
  return "Warnung: --csv-dialect gilt f\u00FCr die CSV-Dateien (--format csv oder long, --trees); dieser Lauf "
         "schreibt keine.";
}

std::string areaTableUnreadable(const std::string& path, const std::string& reason) {
  return "Die Fl\u00E4chentabelle " + quoted(path) + " (--flaechen) kann nicht gelesen werden: " + reason;
}
// Each message begins with the table and, where known, the line. Which fields of problem count
// depends on the kind: count is a number of fields for FieldCount, but a number of matching files
// for Ambiguous.
std::string areaProblem(const std::string& path, const AreaProblem& problem) {
  std::string where = "Fl\u00E4chentabelle " + quoted(path);
  // Lines count from 1; a value of 0 marks a problem of the whole table, such as one without rows,
  // and the place is then left out.
  if (problem.line > 0) where += ", Zeile " + std::to_string(problem.line);
  where += ": ";
  switch (problem.kind) {
    case AreaProblemKind::FieldCount:
      // More than two fields often come from a decimal comma: "Plot1,0,25" split at commas gives
      // Plot1, 0 and 25, which are three. Only then is the hint about quotation marks or
      // semicolons added; with a single field it would mislead.
      return where + "zwei Felder erwartet (Name und Fl\u00E4che in ha), gefunden: " + std::to_string(problem.count) +
             (problem.count > 2 ? " (eine Dezimalzahl mit Komma braucht Anf\u00FChrungszeichen, wenn Kommas die "
                                  "Felder trennen, oder Semikolons als Trenner)"
                                : "") +
             ".";
    case AreaProblemKind::OpenQuote:
      return where + "ein Anf\u00FChrungszeichen wird nicht geschlossen.";
    case AreaProblemKind::EmptyName:
      return where + "der Name der Fl\u00E4che fehlt.";
    case AreaProblemKind::BadArea:
      return where + quotedCut(problem.text) + " ist keine Fl\u00E4che in Hektar (erwartet: eine Zahl von " +
             areaBoundsText() + ", mit Komma oder Punkt, z. B. 0,25).";
    case AreaProblemKind::AreaOutOfRange:
      return where + quotedCut(problem.text) +
             " ist keine Fl\u00E4che, die eine Probefl\u00E4che haben kann: erlaubt sind " + areaBoundsText() + ".";
    case AreaProblemKind::TwoRows:
      return where + "die Zeilen " + std::to_string(problem.earlierLine) + " und " + std::to_string(problem.line) +
             " geben beide " + quoted(problem.text) +
             " eine Fl\u00E4che (auch gleiche Werte z\u00E4hlen); jede Datei darf nur eine Zeile haben.";
    // The braces give the list a scope of its own; without them the jump to a later case would
    // cross its initialisation, which C++ does not allow.
    case AreaProblemKind::Ambiguous: {
      std::string list;
      for (size_t i = 0; i < problem.files.size(); ++i) list += (i > 0 ? ", " : "") + quoted(problem.files[i]);
      // count is the number of all matches, while files holds only those that were kept for
      // naming: 7 matches with 5 names add "und 2 weitere". The cast keeps the comparison and the
      // subtraction in signed numbers.
      if (problem.count > static_cast<int64_t>(problem.files.size())) {
        list += " und " + std::to_string(problem.count - static_cast<int64_t>(problem.files.size())) + " weitere";
      }
      return where + quotedCut(problem.text) + " passt zu " + filesText(problem.count) + " des Laufs (" + list +
             "); bitte jede mit ihrem Dateinamen angeben.";
    }
    case AreaProblemKind::TooLong:
      return where + "die Zeile ist " + tableLineTooLong(problem.text) + ".";
    case AreaProblemKind::NoHeader:
      return where +
             "die erste Zeile ist die Kopfzeile (z. B. \u201EDatei;Flaeche_ha\u201C), hier stehen schon "
             "Werte (" +
             quotedCut(problem.text) + ").";
    case AreaProblemKind::NoRows:
      break;
  }
  return where + "keine Zeile mit einer Fl\u00E4che.";
}
// Puts each problem on a line of its own, which lets statusText set its prefix before each one. A
// reader without problems gives an empty text.
std::string areaProblems(const std::string& path, const AreaTableReader& table) {
  std::string text;
  for (const AreaProblem& problem : table.problems()) text += (text.empty() ? "" : "\n") + areaProblem(path, problem);
  // The reader keeps some of the problems but counts all of them; the difference goes into one
  // closing line. With 25 counted and 20 kept it says "... und 5 weitere Fehler".
  int64_t more = table.problemCount() - static_cast<int64_t>(table.problems().size());
  if (more > 0) {
    text += "\n... und " + std::to_string(more) + (more == 1 ? " weiterer Fehler" : " weitere Fehler") +
            " in der Fl\u00E4chentabelle " + quoted(path) + ".";
  }
  return text;
}
// The sentence states the number of all files without an area, the list names at most PathsNamed
// of them. The text also gives the three spellings that are looked up, so it has to follow any
// change to the matching.
std::string areasMissing(const std::string& tablePath, const std::vector<std::string>& filePaths) {
  std::string list;
  for (size_t i = 0; i < filePaths.size() && i < PathsNamed; ++i) list += (i > 0 ? ", " : "") + quoted(filePaths[i]);
  if (filePaths.size() > PathsNamed) list += " und " + std::to_string(filePaths.size() - PathsNamed) + " weitere";
  return "Die Fl\u00E4chentabelle " + quoted(tablePath) + " hat keine Fl\u00E4che f\u00FCr " +
         filesText(static_cast<int64_t>(filePaths.size())) +
         " des Laufs (gesucht: der Dateiname, der Name ohne "
         "Endung, der Fl\u00E4chenname aus den ersten 10 Zeichen): " +
         list + ".";
}
// rows is the number of all unused rows and firstRows only the ones kept to be named. The names
// come from the user's table and can be of any length, so they are cut as well as quoted.
std::string areasUnused(const std::string& tablePath, int64_t rows, const std::vector<UnusedAreaRow>& firstRows) {
  std::string list;
  for (const UnusedAreaRow& row : firstRows) {
    list += (list.empty() ? "" : ", ") + quotedCut(row.name) + " (Zeile " + std::to_string(row.line) + ")";
  }
  if (rows > static_cast<int64_t>(firstRows.size())) {
    list += " und " + std::to_string(rows - static_cast<int64_t>(firstRows.size())) + " weitere";
  }
  return "Warnung: " + std::to_string(rows) + (rows == 1 ? " Zeile" : " Zeilen") + " der Fl\u00E4chentabelle " +
         quoted(tablePath) + " " + (rows == 1 ? "nennt" : "nennen") + " keine Datei dieses Laufs und " +
         (rows == 1 ? "bleibt" : "bleiben") + " unbenutzt: " + list + ".";
}

std::string runOutOfMemory() {
  return "Dem Programm fehlt Arbeitsspeicher; der Lauf ist abgebrochen. Eine neu geschriebene Datei "
         "bleibt, wie sie vor dem Lauf war. Abhilfe: mehr Speicher erlauben (ulimit -v) oder weniger Threads (-j).";
}
std::string runOutOfResources() {
  return "Dem Programm fehlen Mittel des Systems (Arbeitsspeicher, Threads); es ist abgebrochen. Eine neu "
         "geschriebene Datei bleibt, wie sie vorher war. Abhilfe: mehr erlauben (ulimit) oder weniger Threads (-j).";
}
// The description of the error can be long or hold odd characters, so it is cut and escaped like a
// text from outside.
std::string internalError(const std::string& what) {
  return "Interner Fehler des Programms (" + quotedCut(what) +
         "); es ist abgebrochen. Eine neu geschriebene Datei bleibt, wie sie vorher war. Bitte melden.";
}
std::string conversionOutOfMemory(const std::string& tablePath) {
  return "Dem Programm fehlt Arbeitsspeicher; die Umwandlung von " + quoted(tablePath) +
         " ist abgebrochen. Eine fr\u00FChere Datei unter dem Namen der CSV-Datei bleibt unver\u00E4ndert. Abhilfe: "
         "mehr Speicher erlauben (ulimit -v).";
}

// Each case only supplies the reason; the sentence around it, with the way to run without a
// window, is shared. detail is needed for Library, FontUnusable, NoThread and ModuleUnusable, and
// the last of these and ModuleMismatch also need at least one entry in modulePaths, since they
// read the first.
std::string windowUnavailable(const WindowFailure& failure) {
  std::string reason;
  switch (failure.problem) {
    case WindowProblem::NoDesktop:
      reason = "keine grafische Anzeige (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt)";
      break;
    case WindowProblem::NoVisibleDesktop:
      reason = "keine sichtbare Arbeitsfl\u00E4che (ein Dienst oder eine Sitzung ohne Bildschirm)";
      break;
    case WindowProblem::Library:
      reason = failure.detail;
      break;
    case WindowProblem::NoFont:
      reason = "keine Festbreitenschrift gefunden (fontconfig: monospace)";
      break;
    case WindowProblem::FontUnusable:
      reason = "Schrift " + failure.detail;
      break;
    case WindowProblem::NoThread:
      reason = "kein Thread f\u00FCr das Fenster: " + failure.detail;
      break;
    case WindowProblem::ConnectionLost:
      reason = "die Verbindung zur Anzeige ist abgerissen";
      break;
    case WindowProblem::ModuleMissing: {
      std::vector<std::string> places;
      for (const std::string& path : failure.modulePaths) places.push_back(quoted(path));
      // The number of places searched decides the grammar: none means that the program does not
      // know its own location, one gives a plain statement, and two or more give "weder A noch B
      // ist vorhanden" through listed.
      if (places.empty()) {
        reason = "das Fenstermodul ist nicht zu finden, da der Ort des Programms unbekannt ist";
      } else if (places.size() == 1) {
        reason = "das Fenstermodul fehlt (" + places.front() + " ist nicht vorhanden)";
      } else {
        reason = "das Fenstermodul fehlt (weder " + listed(places, " noch ") + " ist vorhanden)";
      }
      break;
    }
    case WindowProblem::ModuleUnusable:
      reason = "das Fenstermodul " + quoted(failure.modulePaths.front()) +
               " l\u00E4sst sich nicht laden: " + failure.detail;
      break;
    case WindowProblem::ModuleMismatch:
      reason = "das Fenstermodul " + quoted(failure.modulePaths.front()) +
               " stammt aus einem anderen Build als das Programm; beide m\u00FCssen aus demselben Build "
               "stammen";
      break;
  }
  return "Das Fortschrittsfenster l\u00E4sst sich nicht \u00F6ffnen: " + reason +
         ". Ohne Fenster: --display terminal oder --display none.";
}

namespace {
// The labels of the progress, in the window and on the status line alike.
const char* const FileNumberLabel = "Datei Nr.:";
const char* const ElapsedLabel = "Laufzeit (Sek.):";
const char* const ProgressLabel = "Fortschritt (%):";
}  // namespace

// Collects the texts a display needs, so that it holds no wording itself. The picture warnings are
// templates: %1 stands for the name, %2 and %3 for width and height, %4 for the limit of a side
// and %5 for the limit of all pixels. A new wording has to keep these marks, as the display fills
// them in.
DisplayTexts displayTexts() {
  DisplayTexts texts;
  texts.start = "Starte";
  texts.calculating = "Berechnung...";
  texts.fileNumber = FileNumberLabel;
  texts.elapsed = ElapsedLabel;
  texts.progress = ProgressLabel;
  texts.finished = "Fertig...";
  texts.connectionLost = windowConnectionLost();
  texts.pictureTooLarge =
      "Warnung: Das Hintergrundbild \u201E%1\u201C ist %2 x %3 Pixel gro\u00DF, mehr als das Fenster nimmt "
      "(h\u00F6chstens %4 "
      "Pixel je Seite und %5 Pixel insgesamt); das Fenster erscheint ohne dieses Bild.";
  texts.pictureNotPng =
      "Warnung: Das Hintergrundbild \u201E%1\u201C ist kein lesbares PNG-Bild; das Fenster erscheint ohne dieses Bild.";
  return texts;
}

std::string windowConnectionLost() {
  return "Warnung: Die Verbindung zur Anzeige ist abgerissen; die Berechnung l\u00E4uft ohne Fenster weiter.";
}

std::string error(const std::string& text) { return "Fehler: " + text; }

// Adds what the kind of status calls for: a success or an interrupt is passed on unchanged, a
// usage error is framed by its prefix and the hint at the help, and the remaining kinds get
// "Fehler: " before each line, since one message can hold several problems.
std::string statusText(const RunStatus& status) {
  switch (status.kind) {
    case StatusKind::Ok:
    case StatusKind::Interrupted:
      return status.message;
    case StatusKind::Usage:
      return usagePrefix() + status.message + "\n" + usageHelpHint();
    case StatusKind::Input:
    case StatusKind::Output:
    case StatusKind::Exhausted:
      break;
  }
  std::string text;
  size_t begin = 0;
  // The test comes last so that an empty message still gives one "Fehler: ". For "a\nb", begin
  // goes from 0 to 2 and then to 4, past the size of 3, after two lines.
  do {
    // Without a further line break find returns npos, the largest size_t, and the minimum turns it
    // into the end of the text.
    size_t end = std::min(status.message.find('\n', begin), status.message.size());
    text += (begin == 0 ? "" : "\n") + error(status.message.substr(begin, end - begin));
    begin = end + 1;
  } while (begin <= status.message.size());
  return text;
}

namespace {

// A count of tenths as "12.3".
std::string tenthsText(int64_t tenths) { return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10); }

// "45 s", "3 min 07 s", "2 h 05 min": the time left, rounded up to the second.
std::string timeLeftText(double seconds) {
  // Rounding up means that 0.2 seconds show as "1 s", so the display does not claim zero while
  // work is left.
  int64_t s = static_cast<int64_t>(std::ceil(seconds));
  auto twoDigits = [](int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  if (s < 60) return std::to_string(s) + " s";
  if (s < 3600) return std::to_string(s / 60) + " min " + twoDigits(s % 60) + " s";
  // From an hour on seconds are dropped, again upwards: 7441 seconds are 2 h 4 min 1 s, and (7441
  // + 59) / 60 = 125 minutes gives "2 h 05 min". Exactly 7200 stays at 120 minutes.
  int64_t minutes = (s + 59) / 60;
  return std::to_string(minutes / 60) + " h " + twoDigits(minutes % 60) + " min";
}

}  // namespace

// Builds the progress line from counts and elapsed time alone, so it can be called at any moment.
// It joins the file number, the time in seconds and the percentage, and adds the time left once
// there is something to estimate it from.
std::string statusLine(int64_t filesDone, int64_t fileCount, double elapsedMs) {
  std::string text = std::string(FileNumberLabel) + " " + std::to_string(filesDone) + " von " +
                     std::to_string(fileCount);
  // Tenths are cut and not rounded: 12340 ms become 123 and show as "12.3". A negative time is
  // raised to 0 first, because tenthsText would put a minus sign into both parts of the number.
  text += std::string("   ") + ElapsedLabel + " " + tenthsText(static_cast<int64_t>(std::max(0.0, elapsedMs) / 100.0));
  // A run without files counts as complete, which also avoids a division by zero.
  double fraction = fileCount > 0 ? static_cast<double>(filesDone) / static_cast<double>(fileCount) : 1.0;
  // Rounds to the nearest tenth of a percent: 2 of 3 files give 666.67, then 667, shown as "66.7".
  auto percentTenths = static_cast<int64_t>(std::floor(fraction * 1000.0 + 0.5));
  // Rounding must not announce the end too early: 2499 of 2500 files give 999.6 and would round to
  // 1000, but are held at "99.9" until the last file is done.
  if (filesDone < fileCount) percentTenths = std::min<int64_t>(percentTenths, 999);
  text += std::string("   ") + ProgressLabel + " " + tenthsText(percentTenths);
  // Assumes that the remaining files take as long on average as those done: 4 of 10 files after 20
  // seconds give 20 * 6 / 4 = 30 seconds. Without a finished file there would be a division by
  // zero, in the first second the average says little, and after the last file nothing is left.
  if (elapsedMs >= 1000.0 && filesDone > 0 && filesDone < fileCount) {
    text += "   Restzeit: " + timeLeftText(elapsedMs / 1000.0 * static_cast<double>(fileCount - filesDone) /
                                           static_cast<double>(filesDone));
  }
  return text;
}

std::string usagePrefix() { return "Fehler im Aufruf: "; }
std::string usageHelpHint() { return "Hilfe: biomasse --help"; }
std::string usageOneOf(const std::vector<std::string>& words) { return listed(words, " oder "); }
std::string usageWholeNumber(int64_t min, int64_t max) {
  return "eine ganze Zahl von " + std::to_string(min) + " bis " + std::to_string(max);
}
std::string usageFileName(bool dashIsStandardOutput) {
  std::string text = "einen Dateinamen";
  if (dashIsStandardOutput) text += " oder " + quoted("-") + " f\u00FCr die Standardausgabe";
  return text;
}
// Joins an option with one of the phrases for accepted values. "-j", a whole number from 1 to 64
// and "abc" give "-j erwartet eine ganze Zahl von 1 bis 64, nicht „abc“." The value is the user's
// input and is therefore cut and escaped.
std::string usageBadValue(const std::string& option, const std::string& accepts, const std::string& value) {
  return option + " erwartet " + accepts + ", nicht " + quotedCut(value) + ".";
}
// Treats an option without effect as an error, so that the user does not believe it was obeyed.
// action has to be a phrase that fits both after "für" and before "nimmt", as runActionName does.
std::string usageOptionIgnored(const std::string& option, const std::string& action,
                               const std::vector<std::string>& taken) {
  return option + " gilt nicht f\u00FCr " + action + " und w\u00FCrde nicht beachtet; " + action + " nimmt dazu nur " +
         listed(taken, " und ") + ". Bitte " + option + " weglassen.";
}
std::string runActionName() { return "einen Lauf \u00FCber ein Datenverzeichnis"; }
// Begins with a semicolon because it continues a help text; it cannot stand alone.
std::string helpConversionTakes(const std::vector<std::string>& taken) {
  return "; dazu gelten nur " + listed(taken, " und ") + ", jede andere Option ist ein Fehler im Aufruf";
}
std::string usageMissingValue(const std::string& option, const std::string& accepts) {
  return option + " erwartet " + accepts + "; der Wert fehlt.";
}
std::string usageRepeated(const std::string& option) {
  return option + " ist mehr als einmal angegeben; jede Option gilt nur einmal.";
}
std::string usageFlagWithValue(const std::string& option) { return option + " nimmt keinen Wert an."; }
std::string usageUnknownOption(const std::string& argument) {
  return "Die Option " + quoted(argument) + " gibt es nicht.";
}
// extra holds only the arguments after the accepted directory, and its size decides between "ist"
// and "sind".
std::string usageTooManyArguments(const std::string& dataDir, const std::vector<std::string>& extra) {
  std::string list;
  for (const std::string& argument : extra) list += (list.empty() ? "" : " ") + quoted(argument);
  return "Zu viele Argumente: Es gibt nur ein Datenverzeichnis (" + quoted(dataDir) + "); " + list +
         (extra.size() == 1 ? " ist" : " sind") + " zu viel.";
}
std::string usageUnreadable() { return "Die Befehlszeile kann nicht gelesen werden."; }

}  // namespace biomasse::messages

namespace biomasse::messages {

namespace {

// The exit statuses, with those of the interrupts the platform has:
// "130/143/129 abgebrochen durch Strg+C, SIGTERM oder SIGHUP".
std::string exitStatusHelp(const std::vector<InterruptKind>& kinds) {
  // Both lists are filled in one loop, so the first number belongs to the first name and so on.
  // The numbers come from the interrupt kinds themselves and follow the platform.
  std::string statuses, names;
  for (size_t i = 0; i < kinds.size(); ++i) {
    statuses += (i > 0 ? "/" : "") + std::to_string(kinds[i].exitStatus);
    names += (i == 0 ? "" : i + 1 == kinds.size() ? " oder " : ", ") + kinds[i].name;
  }
  return "Exit-Status: 0 Lauf erfolgreich (Warnungen m\u00F6glich), 1 Lauf fehlgeschlagen, 2 falscher Aufruf, " +
         statuses + " abgebrochen durch " + names + " (die Tabelle endet mit einer ganzen Zeile).\n";
}

}  // namespace

// The texts are built on the first call and kept until the program ends, so the returned reference
// stays valid. The language makes sure that a local static is set up once, even if several threads
// arrive together.
const HelpTexts& helpTexts() {
  static const HelpTexts texts = [] {
    HelpTexts t;
    t.description =
        "Biomasse berechnet aus einem Verzeichnis von Baumlisten (eine Datei je Probefl\u00E4che, eine Zeile je "
        "Baum und Periode) die ober- und unterirdische Biomasse je Fl\u00E4che und Periode 1 bis 11, gesamt und "
        "f\u00FCr neun Baumartengruppen, f\u00FCr alle B\u00E4ume, das Totholz (\"Toth\") und die \"Fst\"-B\u00E4ume. "
        "Jeder Lauf h\u00E4ngt an die Ergebnistabelle eine Kopfzeile und je Datei elf Zeilen an (Tabulator-getrennt, "
        "Windows-1252, CR LF).";
    // The examples with the commands and paths of the system the program runs on.
    const bool windows = windowsConventions();
    // Starts with a std::string because two string literals cannot be added with +. The choice
    // between the two sets of examples stands in brackets, as + would otherwise bind before the
    // question mark.
    t.footer =
        std::string("Beispiele:\n") +
        (windows ? "  biomasse                       liest .\\Data, h\u00E4ngt an Data\\Zdatei_schreiben.txt an\n"
                   "  biomasse -o ergebnis.txt Lauf7 liest .\\Lauf7, h\u00E4ngt an ergebnis.txt an\n"
                   "  biomasse -o - Data | more      schreibt die Tabelle auf die Standardausgabe\n"
                   "  biomasse D:\\Daten\\Lauf7        liest D:\\Daten\\Lauf7 (oder den Ordner mit der Maus auf "
                   "biomasse.exe ziehen)\n"
                 : "  biomasse                       liest ./Data, h\u00E4ngt an Data/Zdatei_schreiben.txt an\n"
                   "  biomasse -o ergebnis.txt Lauf7 liest ./Lauf7, h\u00E4ngt an ergebnis.txt an\n"
                   "  biomasse -o - Data | less      schreibt die Tabelle auf die Standardausgabe\n") +
        "  biomasse --report bericht.html --log hinweise.txt\n"
        "                                 dazu ein Bericht mit Diagrammen und alle Eingabehinweise\n"
        "  biomasse --format csv -o biomasse.csv Data\n"
        "                                 schreibt eine CSV-Tabelle f\u00FCr R, pandas und Tabellenkalkulation neu, "
        "dazu biomasse.csv.json (Spalten, Einheiten, der Lauf)\n"
        "  biomasse --format csv --flaechen flaechen.csv -o je_ha.csv Data\n"
        "                                 die CSV-Tabelle in t/ha, mit der Fl\u00E4che jeder Datei aus flaechen.csv\n"
        "  biomasse --format csv --csv-dialect semikolon -o excel.csv Data\n"
        "                                 eine CSV-Tabelle, die deutsches Excel und LibreOffice als Zahlen lesen\n"
        "  biomasse --trees baeume.csv Data\n"
        "                                 dazu Ag und Bg jedes Baums in kg\n"
        "  biomasse --convert-table Data/Zdatei_schreiben.txt -o alt.csv\n"
        "                                 eine alte Ergebnistabelle mit allen L\u00E4ufen als CSV\n"
        "\n" +
        exitStatusHelp(interruptKinds());
    // Pairs each English word with the one to be shown in its place. The words on the left are
    // keys and must not be translated.
    t.labels = {{"Usage", "Aufruf"}, {"OPTIONS", "OPTIONEN"}, {"Positionals", "Argumente"},
                {"TEXT", "TEXT"},    {"INT", "ZAHL"},         {"REQUIRED", "PFLICHT"}};
    t.group = "Optionen";
    t.directoryValue = "VERZEICHNIS";
    t.fileValue = "DATEI";
    t.numberValue = "N";
    t.modeValue = "MODUS";
    t.formatValue = "FORMAT";
    t.fractionValue = "ANTEIL";
    t.areaValue = "HA";
    // The short forms with a question mark are mentioned only under Windows, where they are
    // customary.
    t.help = windows ? "diese Hilfe zeigen und beenden (auch /? oder -?)" : "diese Hilfe zeigen und beenden";
    t.version = "Version zeigen und beenden";
    t.dataDir = "Verzeichnis der Baumlisten (Vorgabe: Data)";
    t.output =
        "Ergebnistabelle, an die angeh\u00E4ngt wird (Vorgabe: DATA_DIR/Zdatei_schreiben.txt); "
        "\"-\" schreibt auf die Standardausgabe. Tabelle, DATEI.json, --trees, --log und --report m\u00FCssen "
        "verschiedene Dateien sein und d\u00FCrfen keine Datei des Datenverzeichnisses \u00FCberschreiben (nur "
        "die Tabelle selbst darf dort liegen); sonst Exit-Status 2, nichts wird geschrieben";
    // The defaults named in these texts, such as 2500 here or 0.5 for the carbon fraction, are
    // plain words and not taken from constants, so a changed default has to be changed here too.
    t.maxFiles =
        "h\u00F6chstens N Baumlisten verarbeiten (Vorgabe: 2500); die \u00FCbrigen nennen Protokoll, Bericht "
        "und DATEI.json";
    t.precision =
        "legacy: wie das fr\u00FChere Programm, jede Rechenoperation auf 24 Bit gerundet (Vorgabe); "
        "double: volle doppelte Genauigkeit";
    t.jobs = "N Rechen-Threads (Vorgabe: einer je Prozessorkern)";
    t.log =
        "alle Eingabehinweise (Datei, Art, erste Zeile, Anzahl) und \u00FCbersprungenen Dateien am Ende "
        "des Laufs in diese Textdatei schreiben";
    t.report = "am Ende des Laufs einen Bericht mit Diagrammen als HTML-Seite in diese Datei schreiben";
    t.format =
        "was -o schreibt: legacy (Vorgabe; die Tabelle des fr\u00FCheren Programms, angeh\u00E4ngt), csv (eine "
        "Zeile je Fl\u00E4che und Periode) oder long (eine Zeile je Wert); csv und long: UTF-8, Komma, bei jedem "
        "Lauf neu geschrieben, mit der Beschreibung DATEI.json daneben; brauchen -o DATEI (oder -o -, dann "
        "ohne Beschreibung)";
    t.trees =
        "dazu eine CSV-Datei mit einer Zeile je Baumzeile der Perioden 1 bis 11: Periode, Art (Code und "
        "Gruppe), Durchmesser, "
        "H\u00F6he, Kennungen, ob sie z\u00E4hlt (und warum nicht), Ag und Bg in kg";
    t.carbonFraction = "Kohlenstoffanteil der Biomasse f\u00FCr Kohlenstoff und CO2 im Bericht (Vorgabe: 0.5)";
    t.display =
        "Fortschrittsanzeige: auto (Vorgabe), window, terminal oder none. auto: aus einem Terminal oder einer "
        "Konsole die Statuszeile; nach einem Doppelklick unter Windows (Explorer startet das Programm mit einer "
        "eigenen, sichtbaren Konsole) das Fenster, das nach \"Fertig...\" wartet, bis es geschlossen wird; von "
        "einem anderen Programm gestartet (R, Python, Aufgabenplanung, cron) und unter Linux ohne Terminal nichts, "
        "das wartet. window: das Fenster, auch von einem Skript aus";
    t.closeWhenDone = "das Fenster nach \"Fertig...\" von selbst schlie\u00DFen (f\u00FCr Skripte)";
    t.quiet = "nichts ausgeben au\u00DFer Fehlern";
    t.convertTable =
        "statt eines Laufs eine Ergebnistabelle (dieses oder des fr\u00FCheren Programms, mit allen L\u00E4ufen) "
        "als CSV nach -o DATEI schreiben: Lauf, Zeile, Plot_Name, Periode, die 90 Werte und Laufzeit_s; jede "
        "Zeile, die keine ganze Ergebniszeile ist, wird mit ihrer Nummer gemeldet";
    // Takes the bounds from areaBoundsText, so help, usage errors and table errors state the same
    // range.
    t.plotArea =
        "die Fl\u00E4che jeder Probefl\u00E4che in Hektar (z. B. 0,25; " + areaBoundsText() +
        "): csv, long und der Bericht zeigen dann t/ha (Spalten ..._t_ha, Flaeche_ha); die Ergebnistabelle (legacy) "
        "bleibt in Tonnen";
    t.areas =
        "die Fl\u00E4che jeder Probefl\u00E4che aus einer Tabelle: Kopfzeile, dann je Zeile der Dateiname (oder "
        "der Name ohne Endung oder der Fl\u00E4chenname) und die Fl\u00E4che in ha; Semikolon oder Komma, UTF-8 "
        "oder Windows-1252; jede Datei des Laufs braucht genau eine Zeile (ein Name, der zu mehreren Dateien passt, "
        "ist ein Fehler), sonst endet der Aufruf mit Status 2, bevor etwas geschrieben wird";
    t.csvDialect =
        "Form der CSV-Dateien (csv, long, --trees, --convert-table): standard (Vorgabe; Komma, Dezimalpunkt, f\u00FCr "
        "R und pandas) oder semikolon (Semikolon, Dezimalkomma, UTF-8 mit BOM, nicht endliche Werte als #ZAHL!: "
        "deutsches Excel und LibreOffice lesen die Werte als Zahlen)";
    return t;
  }();
  return texts;
}

// A library caller's run (src/embed).
std::string withoutWarningPrefix(const std::string& text) {
  // Searching backwards from position 0 can match only at the very start: "Warnung: x" becomes
  // "x", while the same word later in a sentence stays, as does a text that begins with "Hinweis:
  // ".
  const std::string prefix = "Warnung: ";
  return text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : text;
}
std::string outOfMemory() {
  return "Nicht genug Arbeitsspeicher f\u00FCr den Lauf; es gibt keine Tabelle. Weniger Dateien auf einmal "
         "(max_files) oder die breite statt der langen Tabelle brauchen weniger.";
}
std::string threadUnstartable(const std::string& reason) {
  return "Der Lauf kann nicht gestartet werden: kein Thread (" + reason + ").";
}
std::string areasByNameEmpty(const std::string& argument) {
  return argument + " nennt keine Fl\u00E4che: es braucht mindestens einen Namen mit seiner Fl\u00E4che.";
}
// The number is printed as it comes and read as an ordinal, so entry has to count from 1.
std::string areaNameEmpty(const std::string& argument, int64_t entry) {
  return argument + ": der Name des " + std::to_string(entry) + ". Eintrags ist leer.";
}
std::string areaNameLineBreak(const std::string& argument, int64_t entry) {
  return argument + ": der Name des " + std::to_string(entry) + ". Eintrags enth\u00E4lt einen Zeilenumbruch.";
}
std::string areaNameRepeated(const std::string& argument, const std::string& name) {
  return argument + ": " + quoted(name) + " steht mehr als einmal da.";
}
// Reuses usageArea after "muss", which works because the feminine "eine Fläche" reads the same as
// subject and as object.
std::string areaOfNameBad(const std::string& argument, const std::string& name, const std::string& value) {
  return argument + ": die Fl\u00E4che von " + quoted(name) + " muss " + usageArea() + " sein, nicht " + quoted(value) +
         ".";
}

// Outputs by what they reach.
std::string outputLinkLoop(OutputRole role, const std::string& path) {
  // The limit of 40 links is written out in the text and has to match the one used when the path
  // is followed.
  return outputName(role) + " nennt " + quoted(path) +
         ", doch die symbolischen Verkn\u00FCpfungen auf dem Weg dorthin f\u00FChren im Kreis oder \u00FCber zu "
         "viele Verkn\u00FCpfungen (mehr als 40); es ist keine Datei zu erreichen. Es wurde nichts geschrieben.";
}
// One refusal with two reasons. With dangling set, the link leads to no file, and creating one
// through it could place the output wherever the link's owner chose. Otherwise the file exists,
// but the link belongs neither to the user nor to the owner of the folder. The advice at the end
// is the same for both.
std::string outputThroughSharedLink(OutputRole role, const std::string& path, const std::string& link, bool dangling) {
  std::string text = outputName(role) + " nennt " + quoted(path) +
                     ", doch der Weg dorthin f\u00FChrt \u00FCber die "
                     "symbolische Verkn\u00FCpfung " +
                     quoted(link) + " in einem Ordner, in den alle schreiben d\u00FCrfen (Sticky-Bit, wie /tmp). ";
  if (dangling) {
    text +=
        "Sie f\u00FChrt zu keiner vorhandenen Datei; durch eine Verkn\u00FCpfung in einem solchen Ordner legt "
        "Biomasse keine neue Datei an, denn dort kann jeder Verkn\u00FCpfungen auf fremde Orte legen.";
  } else {
    text +=
        "Sie geh\u00F6rt weder Ihnen noch dem Besitzer des Ordners; einer solchen Verkn\u00FCpfung folgt "
        "Biomasse nicht (wie das System mit protected_symlinks), denn sie k\u00F6nnte die Ausgabe auf eine "
        "fremde Datei lenken.";
  }
  return text + " Bitte den Pfad der Datei selbst angeben. Es wurde nichts geschrieben.";
}
std::string outputOntoAreaTable(OutputRole role, const std::string& path, const std::string& areasPath) {
  return outputName(role) + " nennt " + quoted(path) + sameFileAs(path, areasPath) +
         ", die Fl\u00E4chentabelle (--flaechen), die dieser Lauf liest; sie w\u00FCrde \u00FCberschrieben. Bitte "
         "eine andere Datei angeben. Es wurde nichts geschrieben.";
}
// For a clash that shows only once the output is open: the paths were checked before, but a link
// on the way can be replaced in between, so the opened file has to be compared with the inputs
// again.
std::string openedOutputIsInput(OutputRole role, const std::string& path, const std::string& inputPath) {
  return "Die Ausgabe " + outputName(role) + " " + quoted(path) + " f\u00FChrt beim \u00D6ffnen zu " +
         quoted(inputPath) +
         ", einer Datei, die dieser Lauf liest: der Weg dorthin hat sich seit der Pr\u00FCfung ge\u00E4ndert "
         "(eine Verkn\u00FCpfung wurde ersetzt). Es wurde nichts geschrieben.";
}
std::string staleTemporaryRemoved(const std::string& path) {
  return "Hinweis: " + quoted(path) +
         " war die Zwischendatei eines abgebrochenen Laufs (der Prozess l\u00E4uft nicht mehr) und wurde "
         "entfernt.";
}
std::string staleTemporaryKind() { return "Zwischendatei eines abgebrochenen Laufs entfernt"; }

namespace {
// "5", "5 und 6", "3, 4, 7 und 8".
std::string periodList(const std::vector<int>& periods) {
  std::string text;
  for (size_t i = 0; i < periods.size(); ++i) {
    if (i > 0) text += i + 1 == periods.size() ? " und " : ", ";
    text += std::to_string(periods[i]);
  }
  return text;
}
}  // namespace

std::string periodGapWarning(const std::string& path, const std::vector<int>& periods, int64_t lineAfter) {
  // Decides the number of nouns, verbs and pronouns throughout the sentence, so a new wording has
  // to be tried with one period and with several.
  const bool one = periods.size() == 1;
  return "Warnung: " + quoted(path) + ": " + (one ? "Periode " : "Perioden ") + periodList(periods) +
         (one ? " hat" : " haben") +
         " keine gez\u00E4hlte Baumzeile, fr\u00FChere und sp\u00E4tere Perioden haben welche (L\u00FCcke zwischen "
         "Perioden; die "
         "Periode nach der " +
         (one ? "" : "ersten ") + "L\u00FCcke beginnt in Zeile " + std::to_string(lineAfter) + "); " +
         (one ? "ihre Zeile in der Ergebnistabelle ist" : "ihre Zeilen in der Ergebnistabelle sind") + " 0.";
}
std::string periodGapNote(const std::vector<int>& periods) {
  return "L\u00FCcke zwischen Perioden: " + periodList(periods) + " ohne gez\u00E4hlte Baumzeile";
}
// Returns nothing for zero files and otherwise brings its own leading space, so endScreenOutcome
// can append it without a test.
std::string periodGapOutcome(int64_t files) {
  if (files == 0) return "";
  return " (" + filesText(files) + " mit Periodenl\u00FCcke)";
}

}  // namespace biomasse::messages

// The Python module's texts.
namespace biomasse::messages {

namespace {
std::string treesText(int64_t n) { return std::to_string(n) + (n == 1 ? " Baum" : " B\u00E4ume"); }
}  // namespace

// Combines two different findings: trees whose input cannot be used get NaN, while trees that were
// calculated may still come out infinite or undefined. Each gets its own part with its first
// index, and an empty result means that there is nothing to report.
std::string pythonTreesWithoutValues(int64_t invalidSpecies, int64_t missing, int64_t firstWithout, int64_t nonFinite,
                                     int64_t firstNonFinite) {
  std::vector<std::string> parts;
  if (invalidSpecies > 0 || missing > 0) {
    std::vector<std::string> kinds;
    if (invalidSpecies > 0) kinds.push_back(treesText(invalidSpecies) + " ohne g\u00FCltige Baumartengruppe (1 bis 9)");
    if (missing > 0)
      kinds.push_back(treesText(missing) + " mit fehlender Art, fehlendem Durchmesser oder fehlender H\u00F6he (NaN)");
    // Both kinds of unusable input share one index, that of the first tree concerned, so the
    // wording depends on their sum: 1 invalid species and no missing value give "Index 4", one of
    // each gives "der erste: Index 4".
    parts.push_back(listed(kinds, " und ") + ": Ag und Bg sind NaN (" +
                    (invalidSpecies + missing == 1 ? "Index " : "der erste: Index ") + std::to_string(firstWithout) +
                    ")");
  }
  if (nonFinite > 0) {
    parts.push_back(treesText(nonFinite) + " ohne endliche Biomasse (etwa Durchmesser oder H\u00F6he 0 oder kleiner; " +
                    (nonFinite == 1 ? "Index " : "der erste: Index ") + std::to_string(firstNonFinite) +
                    "): Ag oder Bg ist inf, -inf oder NaN, wie das Programm sie rechnet");
  }
  if (parts.empty()) return "";
  // There are at most two parts, so only the semicolon is used as a separator and the comma of
  // listed does not occur.
  return listed(parts, "; ") + ".";
}

// Sets the value in as it is, without quotation marks, cutting or escaping, so the caller has to
// pass a text that is ready to be shown.
std::string pythonBadArgument(const std::string& name, const std::string& accepts, const std::string& value) {
  return name + " erwartet " + accepts + ", nicht " + value + ".";
}

// Translates a short key into the phrase that follows "erwartet". A key without a branch of its
// own gets "eine Zahl", so a new type of argument needs its branch before that last line.
std::string pythonAccepted(const std::string& what) {
  if (what == "path") return "einen Pfad (str, bytes oder os.PathLike)";
  if (what == "areas") {
    return "None, eine Fl\u00E4che in ha f\u00FCr jede Probefl\u00E4che, ein dict {Name: Fl\u00E4che in ha}, "
           "einen DataFrame mit den Spalten Name und Fl\u00E4che oder den Pfad einer Fl\u00E4chentabelle";
  }
  if (what == "areas_frame") {
    return "als DataFrame genau zwei Spalten: den Namen (Datei, Name ohne Endung oder Fl\u00E4chenname) und die "
           "Fl\u00E4che in ha";
  }
  if (what == "jobs")
    return "None (einen Thread je Prozessorkern) oder eine ganze Zahl von 1 bis " + std::to_string(MaxJobs);
  if (what == "text") return "einen Text (str)";
  if (what == "numbers") return "Zahlen (eine Zahl, eine Liste, ein numpy-Array oder eine Series)";
  return "eine Zahl";
}

std::string pythonFrameColumns(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return std::to_string(names.size()) + (names.size() == 1 ? " Spalte (" : " Spalten (") + list + ")";
}

// The three shapes arrive as finished texts and are shown unchanged, in the order species, d, h
// that the sentence names.
std::string pythonShapesDiffer(const std::string& species, const std::string& d, const std::string& h) {
  return "species, d und h m\u00FCssen gleich lang sein oder sich auf eine Form bringen lassen (wie numpy "
         "sie ausweitet: eine einzelne Zahl gilt f\u00FCr alle); ihre Formen sind " +
         species + ", " + d + " und " + h + ".";
}

}  // namespace biomasse::messages
