// Work that runs on a thread of its own while the calling thread, the one
// holding Python's GIL, waits for it and every 50 ms asks Python whether a
// signal came (PyErr_CheckSignals runs the Python handler: Ctrl+C's raises
// KeyboardInterrupt). When one did, the stop flag is set, the wait goes on
// until the work has stopped, and the Python exception is thrown
// (py::error_already_set), so that the interpreter goes on as after any
// interrupt. The GIL is released while waiting.
#pragma once

#include <atomic>
#include <functional>

namespace biomasse::python {

// Calls work() on a new thread; work must return soon after stop is set. An
// exception thrown by work is thrown here again. Call with the GIL held.
void runPolled(const std::function<void()>& work, std::atomic<bool>& stop);

}  // namespace biomasse::python
