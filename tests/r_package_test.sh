#!/usr/bin/env bash
# The R package, built and installed once: script/build-r-package, then
# "R CMD check --as-cran" on two cores (no ERROR, no WARNING allowed; the
# NOTEs expected here are listed in docs/r-and-pandas.md), which installs it
# and runs its testthat tests (with NOT_CRAN=true, so the interrupt test
# too), having checked that only the tracked example plots are in it; then,
# against the library the check installed, the package's stored
# expected tables against the program's of today (script/update-r-fixtures),
# its numbers bit for bit against the program's on the examples and
# generated plots (tests/r/same_numbers.R), and Ctrl+C in run_batch and
# read_result_table (tests/r/interrupt.R), and out of memory in an R of
# limited address space (tests/r/out_of_memory.R). Skipped (exit 77) without R's
# compilers, Rcpp or testthat, unless BIOMASSE_REQUIRE_READERS=1.
#   r_package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir="$(cd "$1" && pwd)"
build_dir="$(cd "$2" && pwd)"
if ! command -v R >/dev/null || ! Rscript -e 'library(Rcpp); library(testthat); library(withr)' >/dev/null 2>&1 ||
   [ ! -e /usr/share/R/include/R.h ]; then
  if [ "${BIOMASSE_REQUIRE_READERS:-}" = 1 ]; then
    echo "R, Rcpp, testthat oder withr fehlen (script/bootstrap --test)" >&2
    exit 1
  fi
  exit 77
fi
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
tarball="$("$source_dir/script/build-r-package" "$scratch/dist" | tail -n 1)"
# The tracked example plots, not what a run left beside them; no stray file.
"$source_dir/tests/package_contents_test.py" "$tarball"

echo "r_package_test: R CMD check --as-cran $(basename "$tarball")"
start=$(date +%s)
# No network here: the check's look-ups of CRAN and of the clock are left out.
if ! (cd "$scratch" && MAKEFLAGS=-j2 NOT_CRAN=true _R_CHECK_CRAN_INCOMING_REMOTE_=false _R_CHECK_SYSTEM_CLOCK_=0 \
      R CMD check --as-cran --no-manual "$tarball" >check.out 2>&1); then
  cat "$scratch/check.out" >&2
  cat "$scratch"/biomasse.Rcheck/tests/testthat.Rout.fail >&2 2>/dev/null || true
  exit 1
fi
log="$scratch/biomasse.Rcheck/00check.log"
if grep -qE '^Status: .*(ERROR|WARNING)' "$log"; then
  cat "$log" >&2
  echo "r_package_test: R CMD check meldet ERROR oder WARNING" >&2
  exit 1
fi
echo "r_package_test: $(grep '^Status:' "$log") in $(( $(date +%s) - start )) s"
grep -B1 -A3 'NOTE$' "$log" || true
library="$scratch/biomasse.Rcheck"  # where the check installed the package

echo "r_package_test: die gespeicherten Tabellen sind die des Programms"
(cd "$source_dir" && script/update-r-fixtures "$scratch/expected" >/dev/null)
if ! diff -r "$scratch/expected" "$source_dir/r/tests/testthat/fixtures/expected" >"$scratch/fixtures.diff"; then
  head -20 "$scratch/fixtures.diff" >&2
  echo "r_package_test: r/tests/testthat/fixtures/expected ist veraltet (script/update-r-fixtures)" >&2
  exit 1
fi

cd "$source_dir"
echo "r_package_test: dieselben Zahlen wie das Programm"
script/example-plots "$scratch/Beispiele"
Rscript --vanilla tests/r/same_numbers.R "$build_dir/biomasse" "$build_dir/biomasse-plotgen" "$scratch/Beispiele" \
  "$library" /usr/bin/python3
echo "r_package_test: zu wenig Speicher ist ein Fehler auf Deutsch"
(ulimit -v 1200000 && Rscript --vanilla tests/r/out_of_memory.R "$build_dir/biomasse-plotgen" "$library")
echo "r_package_test: Strg+C hält run_batch und read_result_table an"
Rscript --vanilla tests/r/interrupt.R "$build_dir/biomasse" "$build_dir/biomasse-plotgen" "$library"
