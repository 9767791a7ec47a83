#include "frame_columns.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace py = pybind11;

namespace biomasse::python {

namespace {

// Not written here: every element is written by the filler, and a page not
// yet written costs no memory, so that the table handed over piece by piece
// and the arrays filled from it are never both whole in memory. The memory is
// the program's own (the array owns it through a capsule), not numpy's:
// numpy asks for huge pages for large arrays, and a 2 MiB page is resident
// as a whole once one byte of it is written, so that writing the first rows
// of a block's columns would make all of it resident at once.
template <typename T>
py::array_t<T> emptyArray(std::vector<py::ssize_t> shape) {
  size_t count = 1;
  for (py::ssize_t extent : shape) count *= static_cast<size_t>(extent);
  T* data = new T[std::max<size_t>(count, 1)];
  py::capsule owner(data, [](void* p) { delete[] static_cast<T*>(p); });
  return py::array_t<T>(shape, data, owner);
}

}  // namespace

py::str utf8Str(const std::string& text) {
  PyObject* object = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
  if (!object) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(object);
}

void widenInPlace(int64_t* column, int64_t rows) {
  // From the end: value i's 8 bytes cover the 4-byte values 2i and 2i + 1,
  // which are widened already (or are value i itself, read first).
  auto* bytes = reinterpret_cast<unsigned char*>(column);
  for (int64_t i = rows - 1; i >= 0; --i) {
    int32_t narrow = 0;
    std::memcpy(&narrow, bytes + 4 * i, sizeof narrow);
    const int64_t wide = narrow;
    std::memcpy(bytes + 8 * i, &wide, sizeof wide);
  }
}

void fillText(PyObject** column, int64_t first, int64_t count, const py::str& text) {
  for (int64_t i = first; i < first + count; ++i) {
    Py_INCREF(text.ptr());
    Py_XSETREF(column[i], text.ptr());
  }
}

void FrameColumns::setFloatColumns(const std::vector<std::string>& names) {
  floatNames_ = py::list();
  for (const std::string& name : names) floatNames_.append(utf8Str(name));
  floats_ = emptyArray<double>({static_cast<py::ssize_t>(names.size()), static_cast<py::ssize_t>(rows_)});
}

double* FrameColumns::floatColumn(size_t column) {
  return floats_.mutable_data() + column * static_cast<size_t>(rows_);
}

int64_t* FrameColumns::addInteger64Column(const std::string& name) {
  auto array = emptyArray<int64_t>({static_cast<py::ssize_t>(rows_)});
  integers_[utf8Str(name)] = array;
  return array.mutable_data();
}

int32_t* FrameColumns::addInteger32Column(const std::string& name) {
  auto array = emptyArray<int32_t>({static_cast<py::ssize_t>(rows_)});
  integers_[utf8Str(name)] = array;
  return array.mutable_data();
}

int32_t* FrameColumns::addBooleanColumn(const std::string& name) {
  auto array = emptyArray<int32_t>({static_cast<py::ssize_t>(rows_)});
  booleans_[utf8Str(name)] = array;
  return array.mutable_data();
}

PyObject** FrameColumns::addTextColumn(const std::string& name) {
  // numpy fills a new object array with None.
  py::array objects(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(rows_)});
  texts_[utf8Str(name)] = objects;
  return static_cast<PyObject**>(objects.mutable_data());
}

int8_t* FrameColumns::addCategoryColumn(const std::string& name, const std::vector<std::string>& categories,
                                        bool ordered) {
  if (categories.size() > 127) throw std::length_error("more categories than int8 codes");
  py::list names;
  for (const std::string& category : categories) names.append(utf8Str(category));
  auto codes = emptyArray<int8_t>({static_cast<py::ssize_t>(rows_)});
  categories_[utf8Str(name)] = py::make_tuple(codes, names, ordered);
  return codes.mutable_data();
}

void FrameColumns::setOrder(const std::vector<std::string>& names) {
  order_ = py::list();
  for (const std::string& name : names) order_.append(utf8Str(name));
}

py::dict FrameColumns::toPython() const {
  py::dict frame;
  frame["order"] = order_;
  frame["rows"] = rows_;
  frame["float_names"] = floatNames_;
  frame["floats"] = floats_.ndim() == 2 ? floats_ : emptyArray<double>({0, static_cast<py::ssize_t>(rows_)});
  frame["integers"] = integers_;
  frame["booleans"] = booleans_;
  frame["texts"] = texts_;
  frame["categories"] = categories_;
  return frame;
}

}  // namespace biomasse::python
