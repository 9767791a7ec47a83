#!/usr/bin/env bash
# Tests the Debian package as a user gets it:
#   tests/package_test.sh DEB BUILT_BIOMASSE
# It unpacks DEB with dpkg-deb -x into a directory of its own (with a blank in
# its path) and checks: the files are there, the window module among them;
# the program links no SDL2 library, only the module does; Depends names the
# SDL2 libraries, fontconfig, Xlib and the font (dpkg-shlibdeps found them in the
# module); the unpacked program's tables on a copy of the bundled examples
# equal those of BUILT_BIOMASSE (the normal build) in both precisions, apart
# from the run-time field; with the window (on Xvfb) it loads the window
# module and opens the picture of its own unpacked tree; it holds no example
# plot and no result table (tests/package_contents_test.py); lintian finds no
# error and no warning.
set -euo pipefail
deb="$1" built="$2"
cd "$(dirname "$0")/.."
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
root="$scratch/ausgepackt hier"
program="$root/usr/bin/biomasse"
failures=0
fail() {
  echo "package_test: FEHLER: $*" >&2
  failures=$((failures + 1))
}

dpkg-deb -x "$deb" "$root"
for file in usr/bin/biomasse usr/share/biomasse/Intern/Hintergrund.png usr/share/man/man1/biomasse.1.gz \
  usr/share/bash-completion/completions/biomasse usr/share/doc/biomasse/copyright \
  usr/share/doc/biomasse/changelog.gz; do
  [ -f "$root/$file" ] || fail "$file fehlt im Paket"
done
cmp -s data/Intern/Hintergrund.png "$root/usr/share/biomasse/Intern/Hintergrund.png" ||
  fail "das Bild im Paket ist nicht data/Intern/Hintergrund.png"
module_file="$(cd "$root" && find usr/lib -name biomasse-window.so)"
[ "$module_file" = "usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/biomasse/biomasse-window.so" ] ||
  fail "das Fenstermodul liegt nicht in usr/lib/<multiarch>/biomasse: ${module_file:-fehlt}"
module="$root/$module_file"
missing_libraries="$(ldd "$program" "$module" | grep 'not found' || true)"
[ -z "$missing_libraries" ] || fail "Bibliotheken fehlen: $missing_libraries"
sh tests/program_libraries.sh "$program" "$module" >/dev/null ||
  fail "$(sh tests/program_libraries.sh "$program" "$module")"

depends="$(dpkg-deb -f "$deb" Depends)"
for package in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libfontconfig1 libx11-6 fonts-dejavu-core; do
  grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends nennt $package nicht: $depends"
done

# A table with the run time (field 104 of a row) blanked.
without_run_time() {
  awk 'BEGIN { FS = OFS = "\t" } NF == 105 { $104 = "" } { print }' "$1"
}
examples="$scratch/Beispiele"
script/example-plots "$examples"
plots=$(find "$examples" -type f | wc -l)
for precision in legacy double; do
  for who in paket build; do
    mkdir -p "$scratch/$precision-$who"
    cp -r "$examples" "$scratch/$precision-$who/Data"
  done
  (cd "$scratch/$precision-paket" && env -u DISPLAY -u WAYLAND_DISPLAY -u BIOMASSE_DATA_DIR \
    "$program" --display none --precision "$precision" -q)
  "$built" --display none --precision "$precision" -q "$scratch/$precision-build/Data"
  table="$scratch/$precision-paket/Data/Zdatei_schreiben.txt"
  lines=$(wc -l <"$table")
  [ "$lines" -eq $((1 + 11 * plots)) ] || fail "$precision: $lines Zeilen statt $((1 + 11 * plots))"
  if ! cmp -s <(without_run_time "$table") <(without_run_time "$scratch/$precision-build/Data/Zdatei_schreiben.txt"); then
    fail "$precision: die Tabelle des Pakets weicht von der des Builds ab"
  fi
done

# The window on a virtual X server: which picture the program opens. The
# start directory holds no Intern/, so the one it finds must be the unpacked
# tree's, not the source tree's or an installed copy.
mkdir -p "$scratch/fenster"
cp -r "$examples" "$scratch/fenster/Data"
(cd "$scratch/fenster" && env -u BIOMASSE_DATA_DIR xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp" \
  strace -f -qq -e trace=openat -e status=successful -o "$scratch/openat.txt" \
  "$program" --display window --close-when-done -q) || fail "der Lauf mit Fenster ist fehlgeschlagen"
loaded="$(grep -o '"[^"]*biomasse-window\.so"' "$scratch/openat.txt" | head -n 1 | tr -d '"')"
[ -z "$loaded" ] || loaded="$(realpath "$loaded")"
[ "$loaded" = "$(realpath "$module")" ] ||
  fail "das Fenster kam nicht aus dem Modul des ausgepackten Pakets: ${loaded:-kein Modul geladen}"
opened="$(grep -o '"[^"]*Intern/Hintergrund\.png"' "$scratch/openat.txt" | head -n 1 | tr -d '"')"
[ -z "$opened" ] || opened="$(realpath "$opened")"
if [ -z "$opened" ]; then
  fail "das Fenster hat kein Intern/Hintergrund.png geöffnet"
elif [ "$opened" != "$(realpath "$root/usr/share/biomasse/Intern/Hintergrund.png")" ]; then
  fail "das Fenster hat $opened geöffnet, nicht das Bild des ausgepackten Pakets"
fi
[ "$(wc -l <"$scratch/fenster/Data/Zdatei_schreiben.txt")" -eq $((1 + 11 * plots)) ] ||
  fail "der Lauf mit Fenster hat nicht alle Zeilen geschrieben"

tests/package_contents_test.py "$deb" || fail "das Paket enthält Beispieldaten oder eine Ergebnistabelle"

lintian --fail-on error,warning --display-info "$deb" || fail "lintian meldet Fehler oder Warnungen"

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "package_test: $deb in Ordnung (Modul geladen: ${loaded#"$(realpath "$root")/"}, Bild geöffnet: ${opened#"$(realpath "$root")/"}, die Tabellen gleichen denen des Builds)"
