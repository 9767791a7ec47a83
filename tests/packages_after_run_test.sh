#!/usr/bin/env bash
# The README's order: script/run first, then the packages. In a copy of the
# source tree (its tracked files as they are in the working tree, under git
# of its own), the program runs twice on the bundled examples as script/run
# runs it, appending examples/Data/Zdatei_schreiben.txt, and a user's note
# and a CSV table are left beside the plots; then the R package is built
# (script/build-r-package) and must hold the tracked plots and nothing else
# (tests/package_contents_test.py). script/test checks the Debian package and
# the Windows zip the same way, after a real script/run. Skipped (exit 77)
# without R, unless BIOMASSE_REQUIRE_READERS=1.
#   packages_after_run_test.sh SOURCE_DIR BIOMASSE
set -euo pipefail
source_dir="$(realpath "$1")" biomasse="$(realpath "$2")"
if ! command -v R >/dev/null; then
  if [ "${BIOMASSE_REQUIRE_READERS:-}" = 1 ]; then
    echo "R fehlt (script/bootstrap --test)" >&2
    exit 1
  fi
  exit 77
fi
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
tree="$scratch/quellen"
mkdir "$tree"
# (A tracked file deleted in the working tree is left out, as a commit would.)
(cd "$source_dir" && git ls-files -z | while IFS= read -r -d '' file; do if [ -e "$file" ]; then printf '%s\0' "$file"; fi; done |
  xargs -0 cp --parents -t "$tree")
git -C "$tree" init -q
git -C "$tree" add -A

# What script/run and its user leave in examples/Data.
for run in 1 2; do
  (cd "$tree" && env -u DISPLAY -u WAYLAND_DISPLAY "$biomasse" --display none -q examples/Data)
done
[ -s "$tree/examples/Data/Zdatei_schreiben.txt" ] || { echo "der Lauf hat keine Tabelle angehängt" >&2; exit 1; }
echo "Fläche 7 nachmessen" >"$tree/examples/Data/notiz.txt"
(cd "$tree" && "$biomasse" --display none -q --format csv -o examples/Data/biomasse.csv examples/Data)

tarball="$("$tree/script/build-r-package" "$scratch/dist" | tail -n 1)"
"$source_dir/tests/package_contents_test.py" "$tarball" "$tree"
