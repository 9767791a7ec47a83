#!/bin/sh
# Fails when the program links a shared library beyond the C and C++ run
# time (and the sanitizers' in a sanitizer build), or when the window module
# no longer links SDL: the window's libraries belong in the module alone, so
# that a run without a window neither loads nor relocates them.
#   program_libraries.sh PROGRAM WINDOW_MODULE
program="$1" module="$2"
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'; }
status=0
extra=$(needed "$program" |
  grep -v -E '^(libstdc\+\+\.so\.6|libm\.so\.6|libgcc_s\.so\.1|libc\.so\.6|ld-linux-x86-64\.so\.2|lib(asan|ubsan|lsan)\.so\.[0-9]+)$' || true)
if [ -n "$extra" ]; then
  echo "$program braucht mehr als die C- und C++-Laufzeit (SDL2 und Co. nur im Fenstermodul):" $extra
  status=1
fi
if ! needed "$module" | grep -q '^libSDL2-2\.0\.so\.0$'; then
  echo "$module linkt SDL2 nicht, obwohl es das Fenster enthalten soll"
  status=1
fi
[ "$status" -ne 0 ] || echo "$program:" $(needed "$program")
exit $status
