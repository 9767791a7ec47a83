// The batch run inside R (in_process_run.cpp): .Call entry point.
//   biomasse_run_batch(dir, format, precision, jobs, max_files, trees)
// returns list(columns, messages, status, error, interrupted, files, skipped).
#pragma once

#include <Rinternals.h>

extern "C" SEXP biomasse_run_batch(SEXP dirSexp, SEXP formatSexp, SEXP precisionSexp, SEXP jobsSexp,
                                   SEXP maxFilesSexp, SEXP treesSexp);
