#include "run/messages.h"

namespace biomasse::messages {

namespace {
std::string quoted(const std::string& text) { return "\u201E" + text + "\u201C"; }
}  // namespace

std::string dataDirUnreadable(const std::string& dir, const std::string& reason) {
  return "Fehler: Das Datenverzeichnis " + quoted(dir) + " kann nicht gelesen werden: " + reason;
}
std::string resultFileUnopenable(const std::string& path, const std::string& reason) {
  return "Fehler: Die Ergebnisdatei " + quoted(path) + " kann nicht zum Anh\u00E4ngen ge\u00F6ffnet werden: " + reason;
}
std::string resultFileWriteFailed(const std::string& path, const std::string& reason) {
  return "Fehler: Schreiben in die Ergebnisdatei " + quoted(path) + " fehlgeschlagen: " + reason +
         ". Die Datei endet mit der letzten vollst\u00E4ndigen Zeile; der Lauf ist abgebrochen.";
}
std::string resultFileCloseFailed(const std::string& path, const std::string& reason) {
  return "Fehler: Die Ergebnisdatei " + quoted(path) + " konnte nicht vollst\u00E4ndig gespeichert werden: " + reason;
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
std::string skippedVanished(const std::string& path, const std::string& reason) {
  return "Warnung: " + quoted(path) + " konnte nicht gelesen werden (" + reason +
         "); f\u00FCr diese Datei werden keine Zeilen geschrieben.";
}
std::string passedOverLines(const std::string& path, int64_t count) {
  return "Warnung: " + quoted(path) + ": " + std::to_string(count) +
         (count == 1 ? " Zeile steht" : " Zeilen stehen") +
         " hinter einer sp\u00E4teren Periode und " + (count == 1 ? "wird" : "werden") +
         " nicht gez\u00E4hlt (die Zeilen m\u00FCssen nach Perioden aufsteigend sortiert sein).";
}
std::string noInputFiles(const std::string& dir) {
  return "Warnung: Im Datenverzeichnis " + quoted(dir) + " wurde keine Baumlisten-Datei gefunden.";
}

std::string summary(int64_t files, int64_t skipped, int64_t rows, int64_t warnings, const std::string& seconds) {
  std::string text = std::to_string(files) + (files == 1 ? " Datei" : " Dateien") + " verarbeitet, ";
  if (skipped > 0) text += std::to_string(skipped) + " \u00FCbersprungen, ";
  text += std::to_string(rows) + (rows == 1 ? " Zeile" : " Zeilen") + " geschrieben, ";
  text += std::to_string(warnings) + (warnings == 1 ? " Warnung, " : " Warnungen, ");
  text += seconds + " Sekunden.";
  return text;
}

}  // namespace biomasse::messages
