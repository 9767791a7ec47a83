# Out of memory is a German biomasse_exhausted_error, never a crash, and R
# goes on: the long table of 20,000 plots (some 900 MB) in an R whose address
# space r_package_test.sh limits (ulimit -v) below that.
#   Rscript tests/r/out_of_memory.R PLOTGEN LIBRARY
args <- commandArgs(trailingOnly = TRUE)
library(biomasse, lib.loc = args[2])
data_dir <- tempfile("biomasse-speicher-")
dir.create(data_dir)
stopifnot(system2(args[1], c(shQuote(data_dir), "20000", "5", "3", "6"), stdout = FALSE) == 0)
condition <- tryCatch(run_batch(data_dir, "long", max_files = 1e6, jobs = 2), error = function(e) e)
message("run_batch lang: ", paste(class(condition), collapse = " "), ": ", conditionMessage(condition))
stopifnot(inherits(condition, "biomasse_exhausted_error"),
          grepl("^Nicht genug Arbeitsspeicher", conditionMessage(condition)))
# R is still there and the package still works.
stopifnot(nrow(suppressWarnings(run_batch(data_dir, max_files = 3, jobs = 1))) == 33)
unlink(data_dir, recursive = TRUE)
