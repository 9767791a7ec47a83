#include "run/table_sink.h"

#include "run/table_sinks.h"

namespace biomasse {

std::unique_ptr<TableSink> makeTableSink(TableFormat format, Precision precision, const std::string& outputPath,
                                         const CsvTableForm& form) {
  if (format == TableFormat::Legacy || outputPath == "-") {
    return makeAppendingTableSink(format, precision, outputPath, form);
  }
  return makeAtomicTableSink(format, precision, outputPath, form);
}

}  // namespace biomasse
