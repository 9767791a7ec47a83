/*
 * Two threads share the failure pointer and the stop flag; the caller polls the future and throws
 * only once the worker has ended.
 */
#include "polled_work.h"

#include <pybind11/pybind11.h>

#include <chrono>
#include <exception>
#include <future>

namespace py = pybind11;

namespace biomasse::python {

void runPolled(const std::function<void()>& work, std::atomic<bool>& stop) {
  std::exception_ptr failure;
  bool signalled = false;
  {
    py::gil_scoped_release released;
    std::future<void> done = std::async(std::launch::async, [&] {
      try {
        work();
      } catch (...) {
        failure = std::current_exception();
      }
    });
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
      // With a Python exception already pending, handlers must not run again, so later rounds only
      // wait.
      if (signalled) continue;
      py::gil_scoped_acquire held;
      if (PyErr_CheckSignals() != 0) {
        // The exception stays set in this thread's state until it is thrown.
        signalled = true;
        stop.store(true);
      }
    }
  }
  // The GIL is held again here, as error_already_set needs; an interrupt takes precedence over
  // work's own exception.
  if (signalled) throw py::error_already_set();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace biomasse::python
