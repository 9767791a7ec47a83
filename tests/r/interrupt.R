# Ctrl+C stops run_batch between two files: a SIGINT to the R process a
# third of a second into a run of some two seconds ends the call soon with the
# German error that names how far it got, and R goes on.
#   Rscript tests/r/interrupt.R PLOTGEN LIBRARY
args <- commandArgs(trailingOnly = TRUE)
library(biomasse, lib.loc = args[2])
data_dir <- tempfile("biomasse-interrupt-")
dir.create(data_dir)
stopifnot(system2(args[1], c(shQuote(data_dir), "1000", "1", "1500", "1600"), stdout = FALSE) == 0)

system(sprintf("(sleep 0.3; kill -INT %d) >/dev/null 2>&1 &", Sys.getpid()))
elapsed <- system.time(
  outcome <- tryCatch(run_batch(data_dir, jobs = 1), error = function(e) conditionMessage(e),
                      interrupt = function(i) "R-Unterbrechung ohne Meldung"))[["elapsed"]]
message("nach ", elapsed, " s: ", if (is.character(outcome)) outcome else paste(nrow(outcome), "Zeilen"))
stopifnot(is.character(outcome), grepl("abgebrochen \\(Strg\\+C\\) nach [0-9]+ von 1000 Dateien", outcome),
          !grepl("nach 1000 von", outcome), elapsed < 10)
# R is still there and the package still works.
stopifnot(nrow(suppressWarnings(run_batch(data_dir, max_files = 3, jobs = 1))) == 33)
unlink(data_dir, recursive = TRUE)
