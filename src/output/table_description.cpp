#include "output/table_description.h"

#include <cstdlib>

#include "output/utf8_text.h"
#include "platform/text_encoding.h"

namespace biomasse {

namespace {

std::string twoDigits(int value) {
  std::string text = std::to_string(value);
  return text.size() < 2 ? "0" + text : text;
}

std::string integer(int64_t value) { return std::to_string(value); }

struct Json {
  std::string text;
  std::string indent = "\n";
  bool first = true;

  void key(const std::string& name) {
    if (!first) text += ',';
    first = false;
    text += indent + jsonString(name) + ": ";
  }
  void open(char bracket) {
    text += bracket;
    indent += "  ";
    first = true;
  }
  void close(char bracket) {
    indent.resize(indent.size() - 2);
    if (!first) text += indent;
    text += bracket;
    first = false;
  }
  void item() {
    if (!first) text += ',';
    first = false;
    text += indent;
  }
  void string(const std::string& name, const std::string& value) {
    key(name);
    text += jsonString(value);
  }
  void raw(const std::string& name, const std::string& value) {
    key(name);
    text += value;
  }
};

}  // namespace

std::string isoLocalTime(const LocalTime& time) {
  std::string text = std::to_string(time.year) + "-" + twoDigits(time.month) + "-" + twoDigits(time.day) + "T" +
                     twoDigits(time.hour) + ":" + twoDigits(time.minute) + ":" + twoDigits(time.second);
  int offset = std::abs(time.utcOffsetMinutes);
  text += time.utcOffsetMinutes < 0 ? "-" : "+";
  text += twoDigits(offset / 60) + ":" + twoDigits(offset % 60);
  return text;
}

std::string renderTableDescription(const TableDescription& description) {
  Json json;
  json.open('{');
  json.string("profile", "tabular-data-resource");
  json.string("name", description.name);
  json.string("title", description.title);
  json.string("path", description.path);
  json.string("format", "csv");
  json.string("mediatype", "text/csv");
  json.string("encoding", "utf-8");
  json.key("dialect");
  json.open('{');
  json.string("delimiter", std::string(1, csvSeparator(description.dialect)));
  json.string("lineTerminator", "\r\n");
  json.string("quoteChar", "\"");
  json.raw("doubleQuote", "true");
  json.raw("header", "true");
  json.close('}');
  json.key("schema");
  json.open('{');
  json.key("fields");
  json.open('[');
  for (const CsvColumn& column : description.columns) {
    json.item();
    json.open('{');
    json.string("name", column.name);
    json.string("type", column.type);
    if (!column.unit.empty()) json.string("unit", column.unit);
    json.string("description", column.description);
    if (column.type == "boolean") {
      json.raw("trueValues", "[" + jsonString(csvBoolean(true, description.dialect)) + "]");
      json.raw("falseValues", "[" + jsonString(csvBoolean(false, description.dialect)) + "]");
    }
    if (column.type == "number" && description.dialect != CsvDialect::Standard) {
      json.string("decimalChar", std::string(1, csvDecimalMark(description.dialect)));
    }
    if (!column.categories.empty()) {
      std::string list = "[";
      for (const std::string& value : column.categories) list += (list.size() > 1 ? ", " : "") + jsonString(value);
      list += "]";
      json.raw("categories", list);
      json.raw("categoriesOrdered", "true");
      json.key("constraints");
      json.open('{');
      json.raw("enum", list);
      json.close('}');
    }
    json.close('}');
  }
  json.close(']');
  json.raw("missingValues", description.dialect == CsvDialect::Standard
                                ? std::string("[\"\"]")
                                : "[\"\", " + jsonString(std::string(SpreadsheetNonFinite)) + "]");
  if (!description.primaryKey.empty()) {
    json.key("primaryKey");
    json.open('[');
    for (const std::string& name : description.primaryKey) {
      json.item();
      json.text += jsonString(name);
    }
    json.close(']');
  }
  json.close('}');
  json.key("biomasse");
  json.open('{');
  json.string("version", description.version);
  json.string("started", isoLocalTime(description.startedAt));
  json.string("dataDirectory", escapedName(description.dataDir));
  json.string("precision", description.precision);
  json.string("format", description.format);
  json.string("csvDialect", std::string(csvDialectName(description.dialect)));
  json.raw("perHectare", description.perHectare ? "true" : "false");
  json.raw("filesProcessed", integer(description.filesProcessed));
  json.raw("filesSkipped", integer(description.filesSkipped));
  json.raw("rows", integer(description.rows));
  json.raw("maxFiles", integer(description.maxFiles));
  json.raw("filesLeftOut", integer(description.filesLeftOut));
  json.key("withoutTreeLines");
  json.open('[');
  for (const std::string& path : description.withoutTreeLines) {
    json.item();
    json.text += jsonString(escapedName(path));
  }
  json.close(']');
  // Only when there is one: a run without a gap describes its table as before.
  if (!description.periodGaps.empty()) {
    json.key("periodGaps");
    json.open('[');
    for (const DescribedGap& gap : description.periodGaps) {
      json.item();
      json.open('{');
      json.string("path", gap.path);
      json.key("missingPeriods");
      json.open('[');
      for (int period : gap.missingPeriods) {
        json.item();
        json.text += integer(period);
      }
      json.close(']');
      json.close('}');
    }
    json.close(']');
  }
  json.key("skipped");
  json.open('[');
  for (const DescribedSkip& skip : description.skipped) {
    json.item();
    json.open('{');
    json.string("path", escapedName(skip.path));
    json.string("reason", skip.reason);
    json.close('}');
  }
  json.close(']');
  json.close('}');
  json.close('}');
  json.text += '\n';
  return json.text;
}

}  // namespace biomasse
