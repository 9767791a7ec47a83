// Memory in whole pages straight from the system, for large blocks that must
// go back to it as soon as they are freed: a C library may keep freed blocks
// of its heap for the process, so that a program that copies a table block by
// block out of them would hold both at once. Pages count only once written.
// Any thread may allocate and free; freePages takes what allocatePages gave,
// with the same size.
#pragma once

#include <cstddef>
#include <new>

namespace biomasse {

// nullptr when the system has no more.
void* allocatePages(size_t bytes);
void freePages(void* pages, size_t bytes);

// An allocator for standard containers over allocatePages.
template <class T>
struct PageAllocator {
  using value_type = T;
  PageAllocator() = default;
  template <class U>
  PageAllocator(const PageAllocator<U>&) {}
  T* allocate(size_t n) {
    if (void* pages = allocatePages(n * sizeof(T))) return static_cast<T*>(pages);
    throw std::bad_alloc();
  }
  void deallocate(T* pointer, size_t n) { freePages(pointer, n * sizeof(T)); }
  template <class U>
  bool operator==(const PageAllocator<U>&) const {
    return true;
  }
};

}  // namespace biomasse
