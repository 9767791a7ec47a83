#include "run/table_sink.h"

#include "run/table_sinks.h"

namespace biomasse {

std::unique_ptr<TableSink> makeTableSink(TableFormat format, Precision precision, const std::string& outputPath) {
  if (format == TableFormat::Legacy || outputPath == "-") return makeAppendingTableSink(format, precision, outputPath);
  return makeAtomicTableSink(format, precision, outputPath);
}

}  // namespace biomasse
