// The read floor of bench/full_run: what merely reading a directory's files
// costs, with as many threads as the program's run would use.
//
//   read_floor THREADS DIR
//
// Each thread takes the next file of DIR (an atomic counter over the sorted
// listing), read()s it into a buffer of its own of 256 KiB and counts its
// line ends with memchr, as a program must at the least to find the lines.
// It prints the number of files and of line ends, so that the work cannot be
// optimised away. No parsing, no arithmetic, no output file: every run of the
// program takes at least this long on the same warm page cache.
//
// Why not `cat`: parallel `cat` processes pay for a process each, for the
// pipe or /dev/null they copy into and for their own buffer sizes, and are
// then slower than the program they should bound.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t BufferBytes = 256 * 1024;

std::vector<std::string> regularFiles(const std::string& dir) {
  std::vector<std::string> files;
  DIR* stream = opendir(dir.c_str());
  if (stream == nullptr) return files;
  while (dirent* entry = readdir(stream)) {
    std::string path = dir + "/" + entry->d_name;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) files.push_back(path);
  }
  closedir(stream);
  std::sort(files.begin(), files.end());
  return files;
}

// The line ends of one file; -1 when it cannot be read.
int64_t countLineEnds(const std::string& path, char* buffer) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  int64_t lineEnds = 0;
  for (;;) {
    ssize_t got = read(fd, buffer, BufferBytes);
    if (got < 0) {
      close(fd);
      return -1;
    }
    if (got == 0) break;
    const char* at = buffer;
    const char* end = buffer + got;
    while (const void* found = memchr(at, '\n', static_cast<size_t>(end - at))) {
      ++lineEnds;
      at = static_cast<const char*>(found) + 1;
    }
  }
  close(fd);
  return lineEnds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[1]) < 1) {
    std::fprintf(stderr, "Aufruf: read_floor THREADS DIR\n");
    return 2;
  }
  int threads = std::atoi(argv[1]);
  std::vector<std::string> files = regularFiles(argv[2]);
  std::atomic<size_t> next{0};
  std::atomic<int64_t> lineEnds{0};
  std::atomic<bool> failed{false};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      std::unique_ptr<char[]> buffer(new char[BufferBytes]);
      int64_t mine = 0;
      for (size_t i = next++; i < files.size(); i = next++) {
        int64_t count = countLineEnds(files[i], buffer.get());
        if (count < 0) {
          failed = true;
          return;
        }
        mine += count;
      }
      lineEnds += mine;
    });
  }
  for (std::thread& worker : workers) worker.join();
  if (failed) {
    std::fprintf(stderr, "read_floor: eine Datei in %s ist nicht lesbar\n", argv[2]);
    return 1;
  }
  std::printf("%zu Dateien, %lld Zeilenenden\n", files.size(), static_cast<long long>(lineEnds.load()));
  return 0;
}
