// Reading a tree-list file in large blocks. The object owns its descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace biomasse {

class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // False, with *error set to the system's reason, when the file cannot be
  // opened for reading or is no regular file.
  bool open(const std::string& path, std::string* error);
  // Reads up to capacity bytes into buffer: the count read, 0 at the end of
  // the file, -1 on an error (*error set).
  int64_t read(char* buffer, size_t capacity, std::string* error);
  void close();

 private:
  int fd_ = -1;
};

}  // namespace biomasse
