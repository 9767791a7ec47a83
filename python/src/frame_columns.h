// A table handed to the package's Python code as numpy arrays, never as
// text: the float64 columns in one block (columns x rows, C order: the
// layout pandas keeps them in, so that the DataFrame takes the block without
// a copy), integer columns (int32 or int64), boolean columns, text columns
// (object arrays of str: one str object per distinct text, shared by its
// rows) and category columns (int8 codes into their categories, -1 for
// none: at most 127 categories). biomasse/_frames.py makes the DataFrame of it.
//
// The arrays are made when a column is added and are written through the
// pointers returned; all of it with the GIL held. Not thread-safe.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <vector>

namespace biomasse::python {

class FrameColumns {
 public:
  explicit FrameColumns(int64_t rows) : rows_(rows) {}

  int64_t rows() const { return rows_; }
  // The float block of these columns, not written; floatColumn(c) is column
  // c's rows.
  void setFloatColumns(const std::vector<std::string>& names);
  double* floatColumn(size_t column);
  // Columns of rows() rows, not written (texts: None): the caller writes
  // every element.
  int64_t* addInteger64Column(const std::string& name);
  int32_t* addInteger32Column(const std::string& name);
  int32_t* addBooleanColumn(const std::string& name);  // 1 true, 0 false
  PyObject** addTextColumn(const std::string& name);   // owned references; Py_XSETREF to write
  int8_t* addCategoryColumn(const std::string& name, const std::vector<std::string>& categories, bool ordered);
  // The order of all columns in the frame (float columns by their names).
  void setOrder(const std::vector<std::string>& names);

  // {"order": [...], "rows": n, "float_names": [...], "floats": 2-D array,
  // "integers": {name: array}, "booleans": {name: int32 array}, "texts":
  // {name: object array}, "categories": {name: (codes, categories,
  // ordered)}}.
  pybind11::dict toPython() const;

 private:
  int64_t rows_ = 0;
  pybind11::list floatNames_;
  pybind11::array_t<double> floats_;
  pybind11::dict integers_, booleans_, texts_, categories_;
  pybind11::list order_;
};

// A UTF-8 text as str; bytes that are no UTF-8 become U+FFFD.
pybind11::str utf8Str(const std::string& text);

// Widens the int32 values written at the start of an int64 column's memory
// to the column's int64 values, in place.
void widenInPlace(int64_t* column, int64_t rows);

// Writes text into rows [first, first + count) of a text column.
void fillText(PyObject** column, int64_t first, int64_t count, const pybind11::str& text);

}  // namespace biomasse::python
