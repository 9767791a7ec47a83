#include "frame_columns.h"

#include <cstring>
#include <utility>

namespace py = pybind11;

namespace biomasse::python {

namespace {

// An array over memory it now owns.
template <typename T>
py::array_t<T> arrayOwning(std::unique_ptr<T[]> data, std::vector<py::ssize_t> shape) {
  T* raw = data.release();
  py::capsule owner(raw, [](void* p) { delete[] static_cast<T*>(p); });
  return py::array_t<T>(shape, raw, owner);
}

template <typename T>
std::unique_ptr<T[]> zeroed(int64_t n) {
  // new T[n]() value-initialises: zeros for numbers.
  return std::unique_ptr<T[]>(new T[static_cast<size_t>(n)]());
}

}  // namespace

py::str utf8Str(const std::string& text) {
  PyObject* object = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
  if (!object) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(object);
}

void FrameColumns::setFloatColumns(std::vector<std::string> names) {
  floatNames_ = std::move(names);
  floats_ = zeroed<double>(static_cast<int64_t>(floatNames_.size()) * rows_);
}

int64_t* FrameColumns::addIntegerColumn(std::string name) {
  integers_.push_back({std::move(name), zeroed<int64_t>(rows_)});
  return integers_.back().values.get();
}

TextColumn* FrameColumns::addTextColumn(std::string name) {
  texts_.push_back(std::make_unique<Texts>());
  texts_.back()->name = std::move(name);
  texts_.back()->column.rows.resize(static_cast<size_t>(rows_));
  return &texts_.back()->column;
}

int8_t* FrameColumns::addCategoryColumn(std::string name, std::vector<std::string> categories) {
  categories_.push_back({std::move(name), std::move(categories), zeroed<int8_t>(rows_)});
  return categories_.back().codes.get();
}

py::dict FrameColumns::toPython() {
  py::dict frame;
  py::list order;
  for (const std::string& name : order_) order.append(utf8Str(name));
  frame["order"] = order;
  frame["rows"] = rows_;

  py::list floatNames;
  for (const std::string& name : floatNames_) floatNames.append(utf8Str(name));
  frame["float_names"] = floatNames;
  const auto columns = static_cast<py::ssize_t>(floatNames_.size());
  if (!floats_) floats_ = zeroed<double>(0);
  frame["floats"] = arrayOwning(std::move(floats_), {columns, static_cast<py::ssize_t>(rows_)});

  py::dict integers;
  for (Integers& column : integers_) {
    integers[utf8Str(column.name)] = arrayOwning(std::move(column.values), {static_cast<py::ssize_t>(rows_)});
  }
  frame["integers"] = integers;

  py::dict texts;
  for (const std::unique_ptr<Texts>& column : texts_) {
    std::vector<py::str> distinct;
    distinct.reserve(column->column.texts.size());
    for (const std::string& text : column->column.texts) distinct.push_back(utf8Str(text));
    py::array objects(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(rows_)});
    auto** slots = static_cast<PyObject**>(objects.mutable_data());
    for (size_t i = 0; i < column->column.rows.size(); ++i) {
      PyObject* text = distinct.at(column->column.rows[i]).ptr();
      Py_INCREF(text);
      Py_XSETREF(slots[i], text);
    }
    texts[utf8Str(column->name)] = objects;
    column->column = TextColumn{};
  }
  frame["texts"] = texts;

  py::dict categories;
  for (Categories& column : categories_) {
    py::list names;
    for (const std::string& name : column.categories) names.append(utf8Str(name));
    categories[utf8Str(column.name)] = py::make_tuple(
        arrayOwning(std::move(column.codes), {static_cast<py::ssize_t>(rows_)}), names);
  }
  frame["categories"] = categories;
  return frame;
}

}  // namespace biomasse::python
