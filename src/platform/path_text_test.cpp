#include "platform/path_text.h"

#include <gtest/gtest.h>

namespace biomasse {
namespace {

TEST(LexicallyNormal, ResolvesDotsAndSeparators) {
  struct Case {
    const char* path;
    size_t root;
    char separator;
    const char* normal;
  };
  const Case cases[] = {
      {"/a/b/c.txt", 1, '/', "/a/b/c.txt"},
      {"/a/./b//c.txt", 1, '/', "/a/b/c.txt"},
      {"/a/x/../b/c.txt", 1, '/', "/a/b/c.txt"},
      {"/a/b/", 1, '/', "/a/b"},
      {"/../../a", 1, '/', "/a"},
      {"/", 1, '/', "/"},
      {"/a/..", 1, '/', "/"},
      {"C:\\Daten\\.\\x\\..\\t.txt", 3, '\\', "C:\\Daten\\t.txt"},
      {"C:\\..\\t.txt", 3, '\\', "C:\\t.txt"},
      {"\\\\server\\share\\a\\\\b", 15, '\\', "\\\\server\\share\\a\\b"},
  };
  for (const Case& c : cases) EXPECT_EQ(lexicallyNormal(c.path, c.root, c.separator), c.normal) << c.path;
}

TEST(ParentDirectory, KeepsTheRootWhole) {
  struct Case {
    const char* path;
    const char* parent;
  };
  const Case cases[] = {
      {"out/t.csv", "out"},  {"/a/b/c.txt", "/a/b"},    {"/t.csv", "/"},    {"t.csv", "."},
      {"C:\\t.csv", "C:\\"}, {"C:\\D\\t.csv", "C:\\D"}, {"a\\b/c", "a\\b"},
  };
  for (const Case& c : cases) EXPECT_EQ(parentDirectory(c.path), c.parent) << c.path;
}

}  // namespace
}  // namespace biomasse
