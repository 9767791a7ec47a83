#!/usr/bin/env python3
"""Checks every document of the command line's options against the options
as the program defines them:

    option_docs_test.py DEFINITIONS BIOMASSE SOURCE_DIR MANPAGE

DEFINITIONS is the program that prints the definition (biomasse-option-
definitions: kind, names, value name, shown or hidden, one option a line).
Each document must list every defined option and argument, under exactly
its names and with the name of its value as the help gives it, and nothing
that is not defined:

  - the help (BIOMASSE --help): no option hidden from it;
  - the manual page (MANPAGE, as configured in the build tree): the entries
    of OPTIONEN and ARGUMENTE;
  - the bash completion (packaging/biomasse.bash-completion): the options it
    offers after "-", and each option with a value among the cases of the
    word before the cursor (so that it completes the value, not another
    option);
  - the synopses of docs/usage.md ("The command line") and README.md ("The
    options in brief"), and the options of the Windows zip's LIESMICH.txt
    (packaging/windows, "Optionen").

What the values of a choice option are, and which kind of value the
completion offers, is checked by packaging_manpage and packaging_completion.
Every problem is named; the exit status is 1 when there is one.
"""

import os
import re
import subprocess
import sys

# The names part of an entry: "-o, --output DATEI", "--log DATEI", "-q, --quiet".
NAMES = re.compile(r"^(?P<names>(?:-[\w?]|--[\w-]+)(?:,\s*--[\w-]+)?)(?: (?P<value>[A-ZÄÖÜ_]+))?$")


class Option:
    def __init__(self, kind, names, value, shown):
        self.positional = kind == "argument"
        self.names = names.split(",")
        self.value = value
        self.shown = shown == "shown"

    def __str__(self):
        return ", ".join(self.names) + (" " + self.value if self.value else "")


def definitions(program):
    lines = subprocess.run([program], check=True, capture_output=True, text=True).stdout.splitlines()
    return [Option(*line.split("\t")) for line in lines]


class Check:
    def __init__(self, options):
        self.options = options
        self.problems = []

    def fail(self, where, text):
        self.problems.append(f"{where}: {text}")

    def compare(self, where, entries, positional_by="name"):
        """entries: (names as a tuple, value name or None when the document
        gives none) of each entry of the document. The argument without a
        name is known by its name (DATA_DIR) or, where positional_by is
        "value", by its value's name (VERZEICHNIS)."""
        found = {}
        for names, value in entries:
            for name in names:
                found[name] = (names, value)
        expected = set()
        for option in self.options:
            if option.positional:
                key = option.names[0] if positional_by == "name" else option.value
                expected.add(key)
                if key not in found:
                    self.fail(where, f"das Argument {key} fehlt")
                continue
            expected.update(option.names)
            entry = found.get(option.names[-1])
            if entry is None:
                self.fail(where, f"die Option {option} fehlt")
                continue
            names, value = entry
            if tuple(option.names) != names:
                self.fail(where, f"{option.names[-1]}: als {', '.join(names)} statt {', '.join(option.names)}")
            if value is not None and value != option.value:
                self.fail(where, f"{option.names[-1]}: Wert {value or '(keiner)'} statt {option.value or '(keiner)'}")
        for name in sorted(set(found) - expected):
            self.fail(where, f"{name} ist keine Option des Programms")

    # --help: "  -o,--output DATEI   text", "  DATA_DIR VERZEICHNIS   text".
    def help(self, biomasse):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        text = subprocess.run([biomasse, "--help"], check=True, capture_output=True, text=True, env=env).stdout
        entries = []
        for line in text.splitlines():
            match = re.match(r"^  (-\S+|[A-Z_]+)(?: ([A-ZÄÖÜ_]+))?(?: {2,}|$)", line)
            if match and not line.startswith("  biomasse"):
                entries.append((tuple(match.group(1).split(",")), match.group(2) or ""))
        self.compare("biomasse --help", entries)
        for option in self.options:
            if not option.shown:
                self.fail("biomasse --help", f"{option} ist in der Hilfe versteckt")

    # The manual page as man renders it: entries at 7 blanks in OPTIONEN and ARGUMENTE.
    def manpage(self, manpage):
        env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="1000")
        text = subprocess.run(["man", "-E", "UTF-8", "-l", manpage], check=True, capture_output=True, text=True,
                              env=env).stdout
        sections, section = {}, None
        for line in text.splitlines():
            if line and not line.startswith(" "):
                section = line.strip()
                continue
            if section in ("OPTIONEN", "ARGUMENTE") and re.match(r"^ {7}\S", line):
                sections.setdefault(section, []).append(line.strip())
        entries = []
        for line in sections.get("OPTIONEN", []):
            match = NAMES.match(re.sub(r",\s*", ", ", line))
            if match:
                entries.append((tuple(re.split(r",\s*", match.group("names"))), match.group("value") or ""))
            elif line.startswith("-"):
                self.fail("Handbuchseite", f"Eintrag „{line}“ nicht lesbar")
        entries += [((line,), None) for line in sections.get("ARGUMENTE", [])]
        self.compare("Handbuchseite (OPTIONEN, ARGUMENTE)", entries, positional_by="value")

    # The completion: the words offered after "-", and the cases of $prev.
    def completion(self, path):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        offered = re.search(r"if \[\[ \$cur == -\* \]\]; then\s*COMPREPLY=\(\$\(compgen -W '([^']*)'", text)
        if not offered:
            self.fail("bash-Vervollständigung", "keine Liste der Optionen nach „-“ gefunden")
            return
        words = set(offered.group(1).split())
        prev = re.search(r"case \$prev in(.*?)\besac\b", text, re.S)
        cased = set()
        for pattern in re.findall(r"^\s*([-\w][-\w |]*)\)\s*$", prev.group(1) if prev else "", re.M):
            cased.update(word.strip() for word in pattern.split("|"))
        names = {name for option in self.options if not option.positional for name in option.names}
        for name in sorted(names - words):
            self.fail("bash-Vervollständigung", f"bietet {name} nach „-“ nicht an")
        for name in sorted(words - names):
            self.fail("bash-Vervollständigung", f"bietet {name} an, keine Option des Programms")
        for option in self.options:
            if option.positional or not option.value:
                continue
            for name in option.names:
                if name not in cased:
                    self.fail("bash-Vervollständigung", f"kein Fall für den Wert nach {name} ({option.value})")
        for name in sorted(cased - names):
            self.fail("bash-Vervollständigung", f"ein Fall für {name}, keine Option des Programms")

    # A synopsis in Markdown: the code block after the heading, its entries
    # at 2 to 6 blanks ("  -o, --output DATEI   text", "      --log DATEI   text",
    # "  DATA_DIR   text"; "  -h, --help   /   --version" names two entries).
    def synopsis(self, path, heading):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        where = f"{os.path.basename(path)} ({heading})"
        block = re.search(r"^#+ " + re.escape(heading) + r"\s*\n(?:(?!^#).*\n)*?```\n(.*?)```", text, re.M | re.S)
        if not block:
            self.fail(where, "kein Codeblock unter der Überschrift gefunden")
            return
        self.entries(where, block.group(1))

    # A plain-text section: from its title (underlined with "-") to the next
    # title, its entries indented as in a synopsis.
    def text_section(self, path, title):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        where = f"{os.path.basename(path)} ({title})"
        section = re.search(r"^" + re.escape(title) + r"\b[^\n]*\n-+\n(.*?)(?=^[^\n]*\n-+\n|\Z)", text,
                            re.M | re.S)
        if not section:
            self.fail(where, "kein Abschnitt mit diesem Titel gefunden")
            return
        self.entries(where, section.group(1))

    def entries(self, where, block):
        entries = []
        for line in block.splitlines():
            if not re.match(r"^ {2,6}(-|[A-Z_]+ )", line):
                continue
            head = re.split(r" {2,}(?!/)", re.sub(r"\s+/\s+", " / ", line.strip()), maxsplit=1)[0]
            for part in head.split(" / "):
                match = NAMES.match(part)
                if match:
                    entries.append((tuple(re.split(r",\s*", match.group("names"))), match.group("value") or ""))
                elif re.fullmatch(r"[A-Z_]+", part):
                    entries.append(((part,), None))
                else:
                    self.fail(where, f"Eintrag „{line.strip()}“ nicht lesbar")
        self.compare(where, entries)


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    program, biomasse, source, manpage = sys.argv[1:]
    check = Check(definitions(program))
    check.help(biomasse)
    check.manpage(manpage)
    check.completion(os.path.join(source, "packaging", "biomasse.bash-completion"))
    check.synopsis(os.path.join(source, "docs", "usage.md"), "The command line")
    check.synopsis(os.path.join(source, "README.md"), "The options in brief")
    check.text_section(os.path.join(source, "packaging", "windows", "LIESMICH.txt"), "Optionen")
    for problem in check.problems:
        print(f"option_docs: {problem}", file=sys.stderr)
    if check.problems:
        return 1
    print(f"option_docs: alle {len(check.options)} Optionen und Argumente in jedem Dokument")
    return 0


if __name__ == "__main__":
    sys.exit(main())
