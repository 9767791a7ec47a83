#!/usr/bin/env bash
# The R package still builds from the sources of today and passes its own
# tests: script/build-r-package, R CMD INSTALL into a scratch library, then
# the package's testthat tests. (script/test-r-package adds R CMD check and
# the comparison with the program.) Skipped (exit 77) without R's compilers,
# Rcpp or testthat, unless BIOMASSE_REQUIRE_READERS=1.
#   r_package_test.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
if ! command -v R >/dev/null || ! Rscript -e 'library(Rcpp); library(testthat)' >/dev/null 2>&1 ||
   [ ! -e /usr/share/R/include/R.h ]; then
  if [ "${BIOMASSE_REQUIRE_READERS:-}" = 1 ]; then
    echo "R, Rcpp oder testthat fehlen (script/bootstrap --test)" >&2
    exit 1
  fi
  exit 77
fi
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
tarball="$("$source_dir/script/build-r-package" "$scratch/dist" | tail -n 1)"
mkdir "$scratch/lib"
MAKEFLAGS=-j8 R CMD INSTALL -l "$scratch/lib" "$tarball" >"$scratch/install.out" 2>&1 ||
  { tail -40 "$scratch/install.out" >&2; exit 1; }
cd "$scratch"
tar xzf "$tarball"
cd biomasse/tests
Rscript --vanilla -e "library(testthat); library(biomasse, lib.loc = '$scratch/lib'); test_dir('testthat', stop_on_failure = TRUE)"
