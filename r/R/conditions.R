# The package's conditions: errors of class biomasse_error with a subclass
# for what went wrong (biomasse_usage_error: an argument or the call;
# biomasse_input_error: an input cannot be read or does not fit;
# biomasse_output_error; biomasse_exhausted_error: out of memory or other
# means), warnings of class biomasse_warning. Messages are the program's
# German texts as they are, without a prefix of their own.

biomasse_error <- function(kind, message) {
  structure(class = c(paste0("biomasse_", kind, "_error"), "biomasse_error", "error", "condition"),
            list(message = message, call = NULL))
}

stop_biomasse <- function(kind, message) stop(biomasse_error(kind, message))

warn_biomasse <- function(message) {
  warning(structure(class = c("biomasse_warning", "warning", "condition"), list(message = message, call = NULL)))
}

# The user's Ctrl+C, caught by the C++ side while the program's code ran:
# R's own interrupt again, so that tryCatch(interrupt = ) handlers run, and
# then back to the top level as after any interrupt.
resignal_interrupt <- function() {
  signalCondition(structure(class = c("interrupt", "condition"), list(message = "", call = NULL)))
  invokeRestart("abort")
}

# A single value of an argument: its shape checked here, its value by the
# program's own rules in C++.
check_string <- function(value, argument) {
  if (!is.character(value) || length(value) != 1L || is.na(value) || !nzchar(value)) {
    stop_biomasse("usage", sprintf("%s muss ein Text sein (eine Zeichenkette der L\u00e4nge 1).", argument))
  }
  enc2utf8(value)
}

check_number <- function(value, argument, null_ok = FALSE) {
  if (null_ok && is.null(value)) return(NA_real_)
  if (!is.numeric(value) || length(value) != 1L || is.na(value)) {
    stop_biomasse("usage", sprintf("%s muss eine Zahl sein (ein numerischer Wert der L\u00e4nge 1, nicht NA)%s.",
                                   argument, if (null_ok) " oder NULL" else ""))
  }
  as.double(value)
}
