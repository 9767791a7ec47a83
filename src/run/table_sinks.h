// The two sinks of the program's own (table_sink.h), for makeTableSink.
#pragma once

#include <memory>
#include <string>

#include "run/table_sink.h"

namespace biomasse {

// The earlier program's table appended to (or any format onto standard output).
std::unique_ptr<TableSink> makeAppendingTableSink(TableFormat format, Precision precision, const std::string& path,
                                                  const CsvTableForm& form);
// A CSV table written anew, with its description PATH.json.
std::unique_ptr<TableSink> makeAtomicTableSink(TableFormat format, Precision precision, const std::string& path,
                                               const CsvTableForm& form);

}  // namespace biomasse
