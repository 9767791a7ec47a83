#!/usr/bin/env python3
"""Keeps the phases of a run in docs/architecture.md in step with the code:

    architecture_phases_test.py SOURCE_DIR

The code's phases are the list BatchRun::run goes through in
src/run/batch.cpp (`for (RunStatus (BatchRun::*phase)() : {&BatchRun::a,
...})`). The page's are the numbered lines of its data path ("     0
checkOutputFiles  ..."): the same names in the same order, numbered from 0.
Where the page names phases by number elsewhere ("phases 1, 2 and 5"),
each number must be one of them. Every problem is named; the exit status is
1 when there is one.
"""

import os
import re
import sys


def code_phases(source):
    with open(os.path.join(source, "src", "run", "batch.cpp"), encoding="utf-8") as f:
        text = f.read()
    found = re.search(r"\(BatchRun::\*phase\)\(\)\s*:\s*\{([^}]*)\}", text)
    return re.findall(r"&BatchRun::(\w+)", found.group(1)) if found else None


def page_phases(text):
    block = re.search(r"^## The data path.*?\n```\n(.*?)```", text, re.M | re.S)
    if not block:
        return None
    return [(int(number), name) for number, name in re.findall(r"^ {3,}(\d+) (\w+)", block.group(1), re.M)]


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    source = sys.argv[1]
    problems = []
    phases = code_phases(source)
    with open(os.path.join(source, "docs", "architecture.md"), encoding="utf-8") as f:
        text = f.read()
    listed = page_phases(text)
    if phases is None:
        problems.append("src/run/batch.cpp: keine Liste der Phasen in BatchRun::run gefunden "
                        "(for (RunStatus (BatchRun::*phase)() : {...}))")
    if listed is None:
        problems.append("docs/architecture.md: kein Codeblock unter „The data path“")
    if phases is not None and listed is not None:
        numbers = [number for number, _ in listed]
        names = [name for _, name in listed]
        if numbers != list(range(len(listed))):
            problems.append(f"docs/architecture.md: die Phasen sind {numbers} numeriert statt 0 bis {len(listed) - 1}")
        if names != phases:
            problems.append(f"docs/architecture.md nennt die Phasen {names}, src/run/batch.cpp hat {phases}")
        for mention in re.finditer(r"\bphases? ((?:\d+(?:, | and | to ))*\d+)", text):
            for number in map(int, re.findall(r"\d+", mention.group(1))):
                if number >= len(phases):
                    problems.append(f"docs/architecture.md: „{mention.group(0)}“, doch der Lauf hat die Phasen "
                                    f"0 bis {len(phases) - 1}")
    for problem in problems:
        print(f"architecture_phases: {problem}", file=sys.stderr)
    if problems:
        return 1
    print(f"architecture_phases: die {len(phases)} Phasen wie in src/run/batch.cpp")
    return 0


if __name__ == "__main__":
    sys.exit(main())
