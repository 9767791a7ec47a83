#include "output/table_header.h"

#include <array>
#include <vector>

namespace biomasse {

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// The first fields of the line, quotes taken off; at most `wanted` of them.
std::vector<std::string_view> firstFields(std::string_view line, size_t wanted) {
  size_t separatorAt = line.find_first_of("\t,;");
  char separator = separatorAt == std::string_view::npos ? '\t' : line[separatorAt];
  std::vector<std::string_view> fields;
  while (fields.size() < wanted) {
    size_t end = line.find(separator);
    std::string_view field = line.substr(0, end);
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"') field = field.substr(1, field.size() - 2);
    fields.push_back(field);
    if (end == std::string_view::npos) break;
    line = line.substr(end + 1);
  }
  return fields;
}

}  // namespace

TableKind tableKindOf(std::string_view bytes) {
  if (bytes.substr(0, Utf8Bom.size()) == Utf8Bom) bytes.remove_prefix(Utf8Bom.size());
  std::string_view line = bytes.substr(0, bytes.find_first_of("\r\n"));
  std::vector<std::string_view> fields = firstFields(line, 3);
  if (fields.size() >= 2 && fields[0] == "Plot Name" && fields[1] == "Periode") return TableKind::Legacy;
  if (fields.size() < 3 || fields[0] != "Datei" || fields[2] != "Periode") return TableKind::None;
  bool csv = fields[1] == "Plot_Name" || fields[1] == "Plot" || fields[1] == "Zeile";
  return csv ? TableKind::Csv : TableKind::None;
}

}  // namespace biomasse
