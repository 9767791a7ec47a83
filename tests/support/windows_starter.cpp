// explorer.exe of the Wine tests: starts a console program the way another
// Windows program does, waits for it and returns its exit status.
//   explorer.exe PROGRAM [ARGUMENTS...]
//     as Explorer does on a double-click: ShellExecuteEx, which gives the
//     program a new console of its own, shown; and this program, named as
//     Explorer is, is its parent.
//   explorer.exe --hidden-console PROGRAM [ARGUMENTS...]
//     as R's system2 does: CreateProcess with a new console, hidden.
//   explorer.exe --no-window PROGRAM [ARGUMENTS...]
//     CreateProcess with CREATE_NO_WINDOW: a console without a window.
// The program starts in the working directory of this one.
#include <windows.h>

#include <shellapi.h>  // after windows.h, whose types it uses

#include <string>

namespace {

// One argument as CommandLineToArgvW reads it back.
std::wstring quoted(const std::wstring& argument) {
  std::wstring text = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    text += c;
  }
  text.append(backslashes * 2, L'\\');
  return text + L"\"";
}

int waitForExit(HANDLE process) {
  WaitForSingleObject(process, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return static_cast<int>(code);
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!argv || count < 2) return 125;
  int first = 1;
  std::wstring mode = argv[1];
  if (mode == L"--hidden-console" || mode == L"--no-window") ++first;
  if (first >= count) return 125;
  std::wstring program = argv[first];
  std::wstring parameters;
  for (int i = first + 1; i < count; ++i) parameters += (parameters.empty() ? L"" : L" ") + quoted(argv[i]);

  if (first == 1) {
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpFile = program.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info) || !info.hProcess) return 126;
    return waitForExit(info.hProcess);
  }
  std::wstring commandLine = quoted(program) + (parameters.empty() ? L"" : L" " + parameters);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  DWORD flags = 0;
  if (mode == L"--hidden-console") {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    flags = CREATE_NEW_CONSOLE;
  } else {
    flags = CREATE_NO_WINDOW;
  }
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup,
                      &process)) {
    return 126;
  }
  CloseHandle(process.hThread);
  return waitForExit(process.hProcess);
}
