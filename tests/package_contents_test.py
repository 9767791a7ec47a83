#!/usr/bin/env python3
"""Checks that a package carries the bundled example plots as git tracks
them, and nothing a run or a user left in the source tree:

    tests/package_contents_test.py ARCHIVE [SOURCE_TREE]

ARCHIVE is one of
  biomasse_VERSION.tar.gz                  the R package (script/build-r-package): its
                                           inst/extdata/Data holds exactly the tracked plots,
                                           byte for byte, and every other file is a tracked
                                           file of r/ or src/ or one the script or R CMD build
                                           makes (build/)
  biomasse-VERSION-windows-x86_64.zip      the Windows zip (script/build-windows): one folder
                                           with biomasse.exe, LIESMICH.txt, Intern/Hintergrund.png
                                           and in Data/ exactly the tracked plots, byte for byte
  biomasse_VERSION_ARCH.deb                the Debian package (script/package): no example
                                           plot and no result table at all

The tracked plots are those script/example-plots names. SOURCE_TREE is the
source tree the package was built from (default: this one). Every problem
is named; the exit status is 1 when there is one.
"""

import io
import os
import subprocess
import sys
import tarfile
import zipfile

TABLE = "Zdatei_schreiben.txt"


def tracked(tree, *paths):
    listing = subprocess.run(["git", "-C", tree, "ls-files", "-z", "--", *paths], check=True,
                             capture_output=True).stdout
    return {name.decode() for name in listing.split(b"\0") if name}


def example_plots(tree):
    listing = subprocess.run([os.path.join(tree, "script", "example-plots")], check=True, capture_output=True,
                             text=True).stdout
    return {os.path.basename(path): os.path.join(tree, path) for path in listing.splitlines()}


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Check:
    def __init__(self, archive, tree):
        self.archive, self.tree = archive, tree
        self.problems = []
        self.plots = example_plots(tree)

    def fail(self, text):
        self.problems.append(text)

    def compare_examples(self, shipped, where):
        """shipped: name -> bytes of the files in the examples' folder."""
        for name in sorted(set(shipped) - set(self.plots)):
            self.fail(f"{where}/{name}: keine Beispiel-Baumliste, die git kennt (von einem Lauf liegen geblieben?)")
        for name in sorted(set(self.plots) - set(shipped)):
            self.fail(f"{where}/{name} fehlt")
        for name in sorted(set(shipped) & set(self.plots)):
            if shipped[name] != read(self.plots[name]):
                self.fail(f"{where}/{name}: nicht die Datei unter examples/Data")

    def r_package(self):
        made = {"src/Makevars.in", "src/Makevars.win.in", "src/biomasse/build_info.h"}
        known = tracked(self.tree, "r", "src")
        shipped = {}
        with tarfile.open(self.archive) as tar:
            for member in tar.getmembers():
                if not member.isfile():
                    continue
                top, _, rest = member.name.partition("/")
                if top != "biomasse":
                    self.fail(f"{member.name}: außerhalb des Ordners biomasse/")
                elif rest.startswith("inst/extdata/Data/"):
                    shipped[rest[len("inst/extdata/Data/"):]] = tar.extractfile(member).read()
                elif rest in made or rest.startswith("build/"):
                    continue  # what the script and R CMD build make
                elif rest.startswith("src/biomasse/"):
                    if "src/" + rest[len("src/biomasse/"):] not in known:
                        self.fail(f"{member.name}: keine Quelldatei unter src/, die git kennt")
                elif "r/" + rest not in known:
                    self.fail(f"{member.name}: keine Datei unter r/, die git kennt")
        self.compare_examples(shipped, "biomasse/inst/extdata/Data")

    def windows_zip(self):
        with zipfile.ZipFile(self.archive) as z:
            files = [info for info in z.infolist() if not info.is_dir()]
            folders = {info.filename.split("/")[0] for info in z.infolist()}
            if len(folders) != 1:
                self.fail(f"mehr als ein Ordner oben: {sorted(folders)}")
            shipped = {}
            others = set()
            for info in files:
                rest = info.filename.partition("/")[2]
                if rest.startswith("Data/"):
                    shipped[rest[len("Data/"):]] = z.read(info)
                else:
                    others.add(rest)
            expected = {"biomasse.exe", "LIESMICH.txt", "Intern/Hintergrund.png"}
            for name in sorted(others - expected):
                self.fail(f"{name}: gehört nicht in den Ordner")
            for name in sorted(expected - others):
                self.fail(f"{name} fehlt")
            picture = next((info for info in files if info.filename.endswith("/Intern/Hintergrund.png")), None)
            if picture and z.read(picture) != read(os.path.join(self.tree, "data", "Intern", "Hintergrund.png")):
                self.fail("Intern/Hintergrund.png: nicht data/Intern/Hintergrund.png")
        self.compare_examples(shipped, "Data")

    def debian_package(self):
        listing = subprocess.run(["dpkg-deb", "--fsys-tarfile", self.archive], check=True, capture_output=True).stdout
        with tarfile.open(fileobj=io.BytesIO(listing)) as tar:
            for member in tar.getmembers():
                name = os.path.basename(member.name)
                if name == TABLE or name in self.plots:
                    self.fail(f"{member.name}: Beispieldaten oder eine Ergebnistabelle im Paket")

    def run(self):
        name = os.path.basename(self.archive)
        try:
            if name.endswith(".tar.gz"):
                self.r_package()
            elif name.endswith(".zip"):
                self.windows_zip()
            elif name.endswith(".deb"):
                self.debian_package()
            else:
                self.fail("unbekannte Art von Paket (erwartet .tar.gz, .zip oder .deb)")
        except (OSError, subprocess.CalledProcessError, tarfile.TarError, zipfile.BadZipFile) as error:
            self.fail(f"nicht lesbar: {error}")
        for problem in self.problems:
            print(f"package_contents_test: {name}: {problem}", file=sys.stderr)
        if not self.problems and name.endswith(".deb"):
            print(f"package_contents_test: {name}: keine Beispieldaten, keine Ergebnistabelle")
        elif not self.problems:
            print(f"package_contents_test: {name}: die {len(self.plots)} Beispiel-Baumlisten, die git kennt, "
                  "und nichts sonst")
        return 1 if self.problems else 0


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    tree = os.path.abspath(sys.argv[2] if len(sys.argv) == 3 else os.path.join(os.path.dirname(__file__), ".."))
    return Check(sys.argv[1], tree).run()


if __name__ == "__main__":
    sys.exit(main())
