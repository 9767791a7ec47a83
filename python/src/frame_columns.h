// A table handed to the package's Python code as columns, never as text:
// the float64 columns in one block (columns x rows, C order: the layout
// pandas keeps them in, so that the DataFrame takes the block without a
// copy), int64 columns, text columns (each row an index into the column's
// distinct texts, which become one str object each) and category columns
// (int8 codes into their categories, in code order). biomasse/_frames.py
// makes the DataFrame of it.
//
// Filled without the GIL, made into Python objects with it (toPython, which
// hands the blocks' memory to the arrays without copying). Not thread-safe.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace biomasse::python {

struct TextColumn {
  std::vector<std::string> texts;  // UTF-8
  std::vector<uint32_t> rows;      // per row: the index of its text
};

class FrameColumns {
 public:
  explicit FrameColumns(int64_t rows) : rows_(rows) {}

  int64_t rows() const { return rows_; }
  // The float block of these columns (zeroed); floatColumn(c) is column c's
  // rows.
  void setFloatColumns(std::vector<std::string> names);
  double* floatColumn(size_t column) { return floats_.get() + column * static_cast<size_t>(rows_); }
  // Int64, text and category columns of rows() rows.
  int64_t* addIntegerColumn(std::string name);
  TextColumn* addTextColumn(std::string name);
  int8_t* addCategoryColumn(std::string name, std::vector<std::string> categories);
  // The order of all columns in the frame (float columns by their names).
  void setOrder(std::vector<std::string> names) { order_ = std::move(names); }

  // {"order": [...], "rows": n, "float_names": [...], "floats": 2-D array,
  // "integers": {name: array}, "texts": {name: object array},
  // "categories": {name: (codes, categories)}}.
  pybind11::dict toPython();

 private:
  struct Integers {
    std::string name;
    std::unique_ptr<int64_t[]> values;
  };
  struct Texts {
    std::string name;
    TextColumn column;
  };
  struct Categories {
    std::string name;
    std::vector<std::string> categories;
    std::unique_ptr<int8_t[]> codes;
  };
  int64_t rows_ = 0;
  std::vector<std::string> floatNames_;
  std::unique_ptr<double[]> floats_;
  std::vector<Integers> integers_;
  std::vector<std::unique_ptr<Texts>> texts_;
  std::vector<Categories> categories_;
  std::vector<std::string> order_;
};

// A UTF-8 text as str; bytes that are no UTF-8 become U+FFFD.
pybind11::str utf8Str(const std::string& text);

}  // namespace biomasse::python
