// The console on Windows. Text is UTF-8 inside the program. A console gets
// it as UTF-16 through WriteConsoleW, so that umlauts are right in cmd and
// PowerShell whatever their code page; a pipe gets it in the console's output
// code page, which more, findstr and PowerShell decode it by; a file gets
// UTF-8 with a byte-order mark (system.h). Data (a table on standard
// output) passes byte for byte. Where the console understands virtual-terminal sequences
// (Windows 10 and later, once asked for them) they pass through; on older
// consoles the few sequences the status line uses (cursor up, erase to the
// end of the line or screen) are done through the console API, and any
// other is left out.
#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "platform/system.h"
#include "platform/win32/console.h"
#include "platform/win32/wide_text.h"

#include <shellapi.h>
#include <tlhelp32.h>
#include <wchar.h>

namespace biomasse {

namespace {

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

// Whether the console takes virtual-terminal sequences, asking for them if
// they are off.
bool virtualTerminal(HANDLE handle) {
  DWORD mode = 0;
  if (!GetConsoleMode(handle, &mode)) return false;
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         SetConsoleMode(handle, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

void writeWide(HANDLE handle, std::wstring_view text) {
  while (!text.empty()) {
    DWORD done = 0;
    DWORD piece = static_cast<DWORD>(std::min<size_t>(text.size(), 16384));
    if (!WriteConsoleW(handle, text.data(), piece, &done, nullptr) || done == 0) return;
    text.remove_prefix(done);
  }
}

// Blanks count cells from the cursor on.
void eraseFromCursor(HANDLE handle, const CONSOLE_SCREEN_BUFFER_INFO& info, DWORD count) {
  DWORD done = 0;
  FillConsoleOutputCharacterW(handle, L' ', count, info.dwCursorPosition, &done);
  FillConsoleOutputAttribute(handle, info.wAttributes, count, info.dwCursorPosition, &done);
}

// Does what the CSI sequence with these parameters and final letter asks,
// where it is one the displays use: cursor up (A), erase to the end of the
// screen (J) or of the line (K). Others are left out.
void controlSequence(HANDLE handle, std::string_view parameters, char final) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(handle, &info)) return;
  int number = 0;
  for (char c : parameters) {
    if (c < '0' || c > '9') return;  // not a sequence of this kind
    number = std::min(number * 10 + (c - '0'), 1 << 20);
  }
  const DWORD width = static_cast<DWORD>(info.dwSize.X);
  const DWORD column = static_cast<DWORD>(info.dwCursorPosition.X);
  const DWORD row = static_cast<DWORD>(info.dwCursorPosition.Y);
  switch (final) {
    case 'A': {
      COORD up = info.dwCursorPosition;
      up.Y = static_cast<SHORT>(std::max(0, up.Y - std::max(number, 1)));
      SetConsoleCursorPosition(handle, up);
      break;
    }
    case 'J':
      if (number == 0) {
        DWORD rowsBelow = static_cast<DWORD>(std::max(0, info.dwSize.Y - static_cast<int>(row) - 1));
        eraseFromCursor(handle, info, width - column + width * rowsBelow);
      }
      break;
    case 'K':
      if (number == 0) eraseFromCursor(handle, info, width - column);
      break;
    default:
      break;
  }
}

// Writes text to a console without virtual-terminal sequences: CSI sequences
// (ESC [ parameters, final letter) are done through the console API.
void writePlainConsole(HANDLE handle, std::string_view text) {
  while (!text.empty()) {
    size_t escape = text.find("\x1b[");
    writeWide(handle, win32::toWide(text.substr(0, escape)));
    if (escape == std::string_view::npos) return;
    size_t end = escape + 2;
    while (end < text.size() && !(text[end] >= '@' && text[end] <= '~')) ++end;
    if (end >= text.size()) return;
    controlSequence(handle, text.substr(escape + 2, end - escape - 2), text[end]);
    text.remove_prefix(end + 1);
  }
}

std::atomic<bool> consoleGivenBack{false};

// UTF-8 text in a code page, "?" for what it lacks.
std::string inCodePage(std::string_view utf8, UINT codePage) {
  std::wstring wide = win32::toWide(utf8);
  if (wide.empty()) return "";
  int size = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string(utf8);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size, nullptr, nullptr);
  return out;
}

// Whether the file behind handle is empty and written from its start.
bool atStartOfEmptyFile(HANDLE handle) {
  LARGE_INTEGER size = {}, position = {}, zero = {};
  return GetFileSizeEx(handle, &size) && size.QuadPart == 0 &&
         SetFilePointerEx(handle, zero, &position, FILE_CURRENT) && position.QuadPart == 0;
}

enum class Content { Text, Data };

void writeTo(DWORD which, std::string_view text, Content content) {
  if (consoleGivenBack) return;  // nobody would read it
  HANDLE handle = GetStdHandle(which);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return;  // no console, no redirection
  if (isConsole(handle)) {
    win32::writeConsoleText(handle, text, virtualTerminal(handle));
    return;
  }
  std::string converted;
  if (content == Content::Text) {
    const DWORD type = GetFileType(handle);
    const UINT codePage = GetConsoleOutputCP();  // 0 without a console
    if (type == FILE_TYPE_PIPE && codePage != 0 && codePage != CP_UTF8) {
      converted = inCodePage(text, codePage);
      text = converted;
    } else if (type == FILE_TYPE_DISK && atStartOfEmptyFile(handle)) {
      converted = "\xEF\xBB\xBF" + std::string(text);
      text = converted;
    }
  }
  while (!text.empty()) {
    DWORD done = 0;
    DWORD piece = static_cast<DWORD>(std::min<size_t>(text.size(), size_t{1} << 30));
    if (!WriteFile(handle, text.data(), piece, &done, nullptr) || done == 0) return;
    text.remove_prefix(done);
  }
}

}  // namespace

void win32::writeConsoleText(HANDLE console, std::string_view utf8, bool virtualTerminal) {
  if (virtualTerminal) {
    writeWide(console, win32::toWide(utf8));
  } else {
    writePlainConsole(console, utf8);
  }
}

bool win32::consoleReleasedFlag() { return consoleGivenBack; }

bool win32::releaseOwnConsole() {
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) != 1) return false;
  consoleGivenBack = true;
  FreeConsole();
  return true;
}

std::vector<std::string> commandLineArguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(win32::toUtf8(wide[i]));
  LocalFree(wide);
  return arguments;
}

// Windows gives FormatMessageW's texts in the user's display language by
// itself; there is no locale to set.
void setMessageLocale() {}

std::string userStateDirectory(std::string* error) {
  wchar_t base[MAX_PATH + 1];
  DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", base, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) {
    *error = "LOCALAPPDATA ist nicht gesetzt";
    return "";
  }
  std::wstring path = std::wstring(base, length) + L"\\Biomasse";
  if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    *error = win32::systemReason(GetLastError());
    return win32::toUtf8(path);
  }
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    *error = win32::systemReason(attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_DIRECTORY);
    return win32::toUtf8(path);
  }
  return win32::toUtf8(path);
}

std::string startDirectory() {
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return "";
  std::wstring directory(size, L'\0');
  DWORD written = GetCurrentDirectoryW(size, directory.data());
  if (written == 0 || written >= size) return "";
  directory.resize(written);
  return win32::toUtf8(directory);
}

// The directory biomasse.exe lies in.
std::string directoryOfProgram() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD written = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (written == 0) return "";
    if (written < path.size()) {
      path.resize(written);
      break;
    }
    path.resize(path.size() * 2);
  }
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? "" : win32::toUtf8(path.substr(0, slash));
}

void keepBrokenPipesFromEndingTheProcess() {}  // Windows has no such signal

void writeStandardError(std::string_view utf8) { writeTo(STD_ERROR_HANDLE, utf8, Content::Text); }

void writeStandardOutput(std::string_view bytes) { writeTo(STD_OUTPUT_HANDLE, bytes, Content::Data); }

void writeStandardOutputText(std::string_view utf8) { writeTo(STD_OUTPUT_HANDLE, utf8, Content::Text); }

bool standardErrorIsTerminal() { return isConsole(GetStdHandle(STD_ERROR_HANDLE)); }

namespace {

int consoleColumns(DWORD which) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(which), &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

// The file name of the process that started this one ("explorer.exe"), or ""
// when it has ended or cannot be seen.
std::wstring parentProcessName() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return L"";
  const DWORD self = GetCurrentProcessId();
  DWORD parent = 0;
  std::vector<PROCESSENTRY32W> processes;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == self) parent = entry.th32ParentProcessID;
    processes.push_back(entry);
  }
  CloseHandle(snapshot);
  for (const PROCESSENTRY32W& process : processes) {
    if (parent != 0 && process.th32ProcessID == parent) return process.szExeFile;
  }
  return L"";
}

}  // namespace

int terminalColumns() { return consoleColumns(STD_ERROR_HANDLE); }

int standardOutputColumns() { return consoleColumns(STD_OUTPUT_HANDLE); }

StartFacts startFacts() {
  StartFacts facts;
  facts.standardErrorIsTerminal = standardErrorIsTerminal();
  DWORD processes[2];
  facts.ownConsole = GetConsoleProcessList(processes, 2) == 1;
  HWND console = GetConsoleWindow();
  facts.consoleHasWindow = console != nullptr;
  facts.consoleWindowVisible = console != nullptr && IsWindowVisible(console);
  wchar_t windowClass[64] = {};
  facts.pseudoConsole = console != nullptr && GetClassNameW(console, windowClass, 64) > 0 &&
                        wcscmp(windowClass, L"PseudoConsoleWindow") == 0;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  facts.startedHidden = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 && startup.wShowWindow == SW_HIDE;
  facts.standardHandlesGiven = (startup.dwFlags & STARTF_USESTDHANDLES) != 0;
  facts.startedByShell = _wcsicmp(parentProcessName().c_str(), L"explorer.exe") == 0;
  return facts;
}

bool consoleReleased() { return win32::consoleReleasedFlag(); }

bool windowsConventions() { return true; }

}  // namespace biomasse
