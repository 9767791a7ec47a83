#!/usr/bin/env python3
"""Every relative link of README.md, CONTRIBUTING.md and docs/*.md leads somewhere.

A link names a file of the source tree (a page, a picture, a script) and
perhaps a heading of a page (#anchor, as GitHub makes one from the heading's
text). Links to the web are not followed. Prints each broken link with its
page and line; exits 1 if there is one.
  docs_links_test.py SOURCE_DIR
"""
import os
import re
import sys

LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(([^()\s]+)(?:\s+\"[^\"]*\")?\)")
FENCE = re.compile(r"^\s*(```|~~~)")


def lines_outside_code(text):
    """The page's lines with their numbers, fenced code blocks left out."""
    fenced = False
    for number, line in enumerate(text.splitlines(), 1):
        if FENCE.match(line):
            fenced = not fenced
            continue
        if not fenced:
            yield number, line


def anchors(path):
    """The anchors GitHub gives the headings of a Markdown page."""
    result = set()
    seen = {}
    with open(path, encoding="utf-8") as page:
        for _, line in lines_outside_code(page.read()):
            match = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
            if not match:
                continue
            slug = match.group(1).strip().lower()
            slug = re.sub(r"[^\w\- ]", "", slug)  # keeps letters (umlauts too), digits, _ and -
            slug = slug.replace(" ", "-")
            count = seen.get(slug, 0)
            seen[slug] = count + 1
            result.add(slug if count == 0 else f"{slug}-{count}")
    return result


def main():
    root = sys.argv[1]
    pages = ["README.md", "CONTRIBUTING.md"]
    pages += sorted(os.path.join("docs", name) for name in os.listdir(os.path.join(root, "docs"))
                    if name.endswith(".md"))
    broken = []
    for page in pages:
        page_path = os.path.join(root, page)
        if not os.path.exists(page_path):
            broken.append(f"{page}: fehlt")
            continue
        with open(page_path, encoding="utf-8") as f:
            text = f.read()
        for number, line in lines_outside_code(text):
            line = re.sub(r"`[^`]*`", "", line)  # code spans hold no links
            for target in LINK.findall(line):
                if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                    continue  # https:, mailto:, data: ...
                file_part, _, anchor = target.partition("#")
                linked = os.path.normpath(os.path.join(os.path.dirname(page_path), file_part)) if file_part \
                    else page_path
                if not os.path.exists(linked):
                    broken.append(f"{page}:{number}: {target}: keine Datei {os.path.relpath(linked, root)}")
                elif anchor and linked.endswith(".md") and anchor not in anchors(linked):
                    broken.append(f"{page}:{number}: {target}: keine Überschrift #{anchor}")
    for message in broken:
        print(message)
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
