#include "output/result_file.h"

#include "output/result_table.h"

namespace biomasse {

bool ResultFile::writeHeader(std::string* error) { return file.append(headerLine(), error); }

}  // namespace biomasse
