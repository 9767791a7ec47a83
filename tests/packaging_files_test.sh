#!/usr/bin/env bash
# Keeps the manual page and the bash completion in step with the program's
# options, as "biomasse --help" lists them:
#   packaging_files_test.sh manpage|completion BIOMASSE MANPAGE COMPLETION
# manpage: every option of the help is described in the manual page's OPTIONEN
#   and no other, every value of a choice option appears in its entry, and man
#   finds nothing to warn about.
# completion: the completion offers exactly the help's options, exactly the
#   values of each choice option, file names for the options that take one,
#   nothing for numbers, and directories for the data directory.
# The program itself tells the kinds of options apart: an option with a value
# (the help names it in capitals) that takes any word takes a file name; one
# that takes some words of its help text but not any word is a choice option,
# those words being its values; one that takes no word takes a number.
set -euo pipefail
part="$1" biomasse="$(realpath "$2")" manpage="$(realpath "$3")" completion="$(realpath "$4")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FEHLER: $*" >&2
  failures=$((failures + 1))
}
# Compares two sorted word lists, one per line.
same() {
  local what="$1" expected="$2" actual="$3"
  if [ "$expected" != "$actual" ]; then
    fail "$what: erwartet [$(echo $expected)], gefunden [$(echo $actual)]"
  fi
}

help="$(env -u DISPLAY -u WAYLAND_DISPLAY "$biomasse" --help)"
# The option lines of the help: "  -o,--output DATEI   description", each
# joined with the lines its description is wrapped onto (indented further).
option_lines="$(awk '/^  -/ { if (line != "") print line; line = $0; next }
  /^          +[^ ]/ && line != "" { sub(/^ +/, " "); line = line $0; next }
  { if (line != "") print line; line = "" }
  END { if (line != "") print line }' <<<"$help")"
help_options="$(awk '{print $1}' <<<"$option_lines" | tr ',' '\n' | sort -u)"
[ -n "$help_options" ] || fail "keine Optionen in --help gefunden"
# The options with a value, by their long names.
value_options="$(awk '$2 ~ /^[A-Z]+$/ {print $1}' <<<"$option_lines" | sed 's/.*,//')"

mkdir "$scratch/leer"
# Whether biomasse takes WORD as the value of OPTION (no usage error). Its
# files go to a scratch directory of each probe's own, so that no probe
# reads what an earlier one wrote (a file named WORD).
takes() {
  local option="$1" word="$2" status=0 probe
  probe="$(mktemp -d "$scratch/probe.XXXXXX")"
  local args=("$option" "$word" -q)
  [ "$option" = --output ] || args+=(-o "$probe/tabelle")
  # A conversion takes no data directory nor -n (they would be usage errors).
  [ "$option" = --convert-table ] || args+=(-n 0 "$scratch/leer")
  (cd "$probe" && env -u DISPLAY -u WAYLAND_DISPLAY "$biomasse" "${args[@]}") \
    >/dev/null 2>&1 </dev/null || status=$?
  [ "$status" -ne 2 ]
}
# The words of an option's help text, sorted.
help_words() {
  grep -E "^  (-[a-zA-Z],)?$1 " <<<"$option_lines" | cut -c 3- | cut -d ' ' -f 3- | grep -oE '\b[a-z]+\b' | sort -u
}
file_options="" choice_options="" number_options=""
declare -A values_of
for option in $value_options; do
  if takes "$option" xyzzy; then
    file_options+="$option "
    continue
  fi
  values=""
  for word in $(help_words "$option"); do
    if takes "$option" "$word"; then values+="$word"$'\n'; fi
  done
  if [ -n "$values" ]; then
    choice_options+="$option "
    values_of[$option]="${values%$'\n'}"
  else
    number_options+="$option "
  fi
done
[ -n "$choice_options" ] || fail "keine Option mit festen Werten in --help gefunden"

check_manpage() {
  local text warnings section man_options option values value
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$manpage" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "man warnt: $warnings"
  text="$(LC_ALL=C.UTF-8 MANWIDTH=1000 man -E UTF-8 -l "$manpage" 2>/dev/null)"
  # The OPTIONEN section: from its heading to the next one.
  section="$(awk '/^[^ ]/ {inside = ($0 == "OPTIONEN")} inside' <<<"$text")"
  # Its entries start at 7 blanks: "       -o, --output DATEI".
  man_options="$(grep -E '^ {7}-' <<<"$section" | sed -E 's/^ +//; s/ [A-Z]+$//' | tr ',' '\n' |
    sed 's/ //g' | sort -u)"
  same "Optionen in --help und in der Handbuchseite (OPTIONEN)" "$help_options" "$man_options"
  for option in $choice_options; do
    values="${values_of[$option]}"
    # The option's entry: from its line to the next option's.
    entry="$(awk -v opt="$option" '/^       -/ {inside = (index($0, opt " ") > 0)} inside' <<<"$section")"
    for value in $values; do
      grep -qw -- "$value" <<<"$entry" || fail "Handbuchseite, $option: der Wert $value fehlt"
    done
  done
}

check_completion() {
  [ -r /usr/share/bash-completion/bash_completion ] ||
    { fail "bash-completion fehlt (script/bootstrap bash-completion)"; exit 1; }
  # shellcheck disable=SC1091
  source /usr/share/bash-completion/bash_completion
  # shellcheck disable=SC1090
  source "$completion"
  # What the completion offers for the command line of the words "$@", the
  # cursor at its end, sorted, one per line. As bash splits the line, "=" is a
  # word of its own, without blanks around it on the line.
  offered() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"
    COMP_LINE="${COMP_LINE// = /=}"
    COMP_LINE="${COMP_LINE% =}"
    [ "${COMP_WORDS[COMP_CWORD]}" = "=" ] && COMP_LINE+="="
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _biomasse biomasse "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | sort -u
  }
  local option values
  same "Optionen für \"biomasse -\"" "$help_options" "$(offered biomasse -)"
  same "Optionen für \"biomasse --\"" "$(grep -- '^--' <<<"$help_options")" "$(offered biomasse --)"
  same "Optionen für \"biomasse -q --di\"" "--display" "$(offered biomasse -q --di)"
  for option in $choice_options; do
    values="${values_of[$option]}"
    same "Werte für \"biomasse $option \"" "$values" "$(offered biomasse "$option" '')"
    same "Werte für \"biomasse $option=\"" "$values" "$(offered biomasse "$option" =)"
    same "Werte für \"biomasse $option=${values:0:1}\"" "$(grep "^${values:0:1}" <<<"$values")" \
      "$(offered biomasse "$option" = "${values:0:1}")"
  done

  mkdir -p "$scratch/start/Lauf 7" "$scratch/start/Data"
  : >"$scratch/start/notiz.txt"
  cd "$scratch/start"
  for option in $number_options; do
    same "Werte für \"biomasse $option \"" "" "$(offered biomasse "$option" '')"
  done
  for option in $file_options; do
    same "Dateien für \"biomasse $option \"" "$(printf '%s\n' Data 'Lauf 7' notiz.txt)" \
      "$(offered biomasse "$option" '')"
    same "Dateien für \"biomasse $option n\"" "notiz.txt" "$(offered biomasse "$option" n)"
  done
  same "Datenverzeichnis" "$(printf '%s\n' Data 'Lauf 7')" "$(offered biomasse '')"
  same "Datenverzeichnis nach -q" "Lauf 7" "$(offered biomasse -q L)"
}

case "$part" in
  manpage) check_manpage ;;
  completion) check_completion ;;
  *) echo "unbekannter Teil: $part" >&2; exit 2 ;;
esac
if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "packaging_files_test: $part stimmt mit --help überein"
