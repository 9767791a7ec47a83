# The options of a run as the command line takes them, checked in R.
batch_options <- function(data_dir, precision, jobs, max_files) {
  if (!is.character(data_dir) || length(data_dir) != 1L || is.na(data_dir)) {
    stop("data_dir muss ein Verzeichnisname sein", call. = FALSE)
  }
  if (is.null(jobs)) jobs <- 0L
  if (!is.numeric(jobs) || length(jobs) != 1L || is.na(jobs) || jobs < 0 || jobs > 1024 || jobs != round(jobs)) {
    stop("jobs muss eine ganze Zahl von 1 bis 1024 sein (oder NULL: einer je Prozessorkern)", call. = FALSE)
  }
  if (!is.numeric(max_files) || length(max_files) != 1L || is.na(max_files) || max_files < 0 ||
      max_files != round(max_files)) {
    stop("max_files muss eine ganze Zahl ab 0 sein", call. = FALSE)
  }
  if (jobs == 0) jobs <- max(1L, parallel::detectCores(logical = TRUE), na.rm = TRUE)
  list(data_dir = path.expand(data_dir), precision = precision_arg(precision), jobs = as.integer(jobs),
       max_files = as.double(max_files))
}

# Runs the batch in-process; the run's messages become warnings, its failure
# or an interrupt an error.
call_batch <- function(options, format, trees) {
  result <- .Call(biomasse_run_batch, options$data_dir, format, options$precision, options$jobs,
                  options$max_files, trees)
  for (message in result$messages) warning(sub("^Warnung: ", "", message), call. = FALSE)
  # The run's message names the file and the problem; R says "Fehler" itself.
  if (result$kind != "ok") stop(result$error, call. = FALSE)
  table <- as.data.frame(result$columns, stringsAsFactors = FALSE, optional = TRUE)
  attr(table, "files") <- result$files
  attr(table, "skipped") <- result$skipped
  table
}

run_batch <- function(data_dir = "Data", format = c("wide", "long"), precision = c("legacy", "double"),
                      jobs = NULL, max_files = 2500) {
  format <- match.arg(format)
  call_batch(batch_options(data_dir, precision, jobs, max_files), format, FALSE)
}

tree_rows <- function(data_dir = "Data", precision = c("legacy", "double"), jobs = NULL, max_files = 2500) {
  call_batch(batch_options(data_dir, precision, jobs, max_files), "wide", TRUE)
}
