# Ctrl+C is R's own interrupt in run_batch and read_result_table: a SIGINT
# to the R process a third of a second into a call of some seconds reaches a
# tryCatch(interrupt = ) handler soon, and R goes on.
#   Rscript tests/r/interrupt.R BIOMASSE PLOTGEN LIBRARY
args <- commandArgs(trailingOnly = TRUE)
library(biomasse, lib.loc = args[3])
data_dir <- tempfile("biomasse-interrupt-")
dir.create(data_dir)
stopifnot(system2(args[2], c(shQuote(data_dir), "1000", "1", "1500", "1600"), stdout = FALSE) == 0)

interrupted_after <- function(call) {
  system(sprintf("(sleep 0.3; kill -INT %d) >/dev/null 2>&1 &", Sys.getpid()))
  started <- Sys.time()
  caught <- NULL
  outcome <- tryCatch(call(), interrupt = function(i) caught <<- Sys.time())
  if (is.null(caught)) stop("kein interrupt: ", class(outcome)[1])
  as.numeric(difftime(caught, started, units = "secs")) - 0.3
}

latency <- interrupted_after(function() run_batch(data_dir, jobs = 1))
message(sprintf("run_batch: Strg+C nach %.3f s beantwortet", latency))
stopifnot(latency < 0.2)

# A legacy table of 11,000 rows per run, written 25 times over: some 300 MB.
table <- file.path(data_dir, "Zdatei_schreiben.txt")
stopifnot(system2(args[1], c("--display", "none", "-q", "-n", "1000", shQuote(data_dir)), stdout = FALSE) == 0)
one_run <- readBin(table, "raw", file.size(table))
big <- file.path(tempdir(), "gross.txt")
connection <- file(big, "wb")
for (i in 1:25) writeBin(one_run, connection)
close(connection)
latency <- interrupted_after(function() read_result_table(big))
message(sprintf("read_result_table: Strg+C nach %.3f s beantwortet", latency))
stopifnot(latency < 0.2)

# R is still there and the package still works.
stopifnot(nrow(suppressWarnings(run_batch(data_dir, max_files = 3, jobs = 1))) == 33)
unlink(c(data_dir, big), recursive = TRUE)
