#include "platform/path_text.h"

#include <vector>

namespace biomasse {

std::string lexicallyNormal(std::string_view absolute, size_t rootLength, char separator) {
  if (rootLength > absolute.size()) rootLength = absolute.size();
  std::string root(absolute.substr(0, rootLength));
  std::vector<std::string_view> parts;
  std::string_view rest = absolute.substr(rootLength);
  while (!rest.empty()) {
    size_t end = rest.find(separator);
    std::string_view part = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string path = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0 || (!path.empty() && path.back() != separator)) path += separator;
    path += parts[i];
  }
  return path;
}

std::string parentDirectory(std::string_view path) {
  size_t separator = path.find_last_of("/\\");
  if (separator == std::string_view::npos) return ".";
  if (separator == 0 || path[separator - 1] == ':') return std::string(path.substr(0, separator + 1));
  return std::string(path.substr(0, separator));
}

}  // namespace biomasse
