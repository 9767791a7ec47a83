// The batch run inside R (in_process_run.cpp): .Call entry points.
//   biomasse_run_batch(dir, table, precision, jobs, max_files, area_kind,
//                      area_one, area_names, area_values, area_path)
// returns list(kind, message, warnings, table, record), or NULL when there
// was not even memory for that; biomasse_out_of_memory() the German text
// for it. Texts in and out are UTF-8.
#pragma once

#include <Rinternals.h>

extern "C" SEXP biomasse_run_batch(SEXP dirSexp, SEXP tableSexp, SEXP precisionSexp, SEXP jobsSexp,
                                   SEXP maxFilesSexp, SEXP areaKindSexp, SEXP areaOneSexp, SEXP areaNamesSexp,
                                   SEXP areaValuesSexp, SEXP areaPathSexp);
extern "C" SEXP biomasse_out_of_memory();
