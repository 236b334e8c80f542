"""The release as a sysop gets it: the Debian package unpacked into an empty root (dpkg-deb
-x) holds the program, its manual page and the example board, declares every library the
program loads, and the program there passes its own check on the shipped example board; the
door archive holds what a door archive holds and serves the same board.

    package_test.py BUILD_DIR   (runs cpack into a temporary folder)
    package_test.py --packages DIR   (the packages scripts/release made)"""
import atexit
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

if sys.argv[1] == "--packages":
    PACKAGES = sys.argv.pop(2)
    sys.argv.pop(1)
else:
    BUILD = sys.argv.pop(1)
    PACKAGES = tempfile.mkdtemp(prefix="quillon-packages-")
    atexit.register(shutil.rmtree, PACKAGES)
    subprocess.run(["cpack", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B",
                    PACKAGES], check=True, capture_output=True)

MACRO_NAMES = ["@USER@", "@TIMELEFT@", "@MORE@", "@WAIT@"]


def one(pattern):
    found = glob.glob(os.path.join(PACKAGES, pattern))
    assert len(found) == 1, (pattern, os.listdir(PACKAGES))
    return found[0]


def check(program, board):
    return subprocess.run([program, "--check", "--drive", "C:" + board, "--",
                           r"C:\QUILLON.CFG"], capture_output=True, timeout=60,
                          stdin=subprocess.DEVNULL)


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = one("quillon_*_*.deb")
        cls.root = tempfile.mkdtemp(prefix="quillon-root-")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root)

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.deb, name], capture_output=True,
                              text=True, check=True).stdout.strip()

    def test_named_and_filled_as_debian_wants(self):
        version = subprocess.run([os.path.join(self.root, "usr/bin/quillon"), "--version"],
                                 capture_output=True, text=True).stdout.split()[1]
        arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True,
                              text=True).stdout.strip()
        self.assertEqual(os.path.basename(self.deb), f"quillon_{version}_{arch}.deb")
        for path in ["usr/bin/quillon", "usr/share/man/man1/quillon.1.gz",
                     "usr/share/doc/quillon/examples/Quillon.Cfg",
                     "usr/share/doc/quillon/contrib/README.md"]:
            self.assertTrue(os.path.isfile(os.path.join(self.root, path)), path)

    def test_copyright_and_changelog_where_debian_looks(self):
        doc = os.path.join(self.root, "usr/share/doc/quillon")
        with open(os.path.join(doc, "copyright")) as copyright:
            paragraphs = [dict(re.findall(r"^(\S[^:]*): *(.*)$", block, re.M))
                          for block in copyright.read().strip().split("\n\n")]
        self.assertEqual(paragraphs[0]["Format"],
                         "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
        self.assertEqual(paragraphs[0]["Upstream-Name"], "quillon")
        self.assertEqual(paragraphs[1]["Files"], "*")
        self.assertRegex(paragraphs[1]["Copyright"], r"^\d{4} the quillon developers$")
        self.assertTrue(paragraphs[1]["License"])
        changelog = subprocess.run(["dpkg-parsechangelog", "-l",
                                    os.path.join(doc, "changelog.Debian.gz")],
                                   capture_output=True, text=True)
        if changelog.returncode != 0:   # an older dpkg reads no compressed changelog
            changelog = subprocess.run(
                f"gzip -dc {doc}/changelog.Debian.gz | dpkg-parsechangelog -l -",
                shell=True, capture_output=True, text=True)
        self.assertEqual(changelog.returncode, 0, changelog.stderr)
        fields = dict(re.findall(r"^(\S+): (.*)$", changelog.stdout, re.M))
        self.assertEqual(fields["Source"], "quillon")
        self.assertEqual(fields["Version"], self.field("Version"))
        for name in ("copyright", "changelog.Debian.gz"):
            self.assertEqual(os.stat(os.path.join(doc, name)).st_mode & 0o777, 0o644, name)

    def test_every_library_the_program_loads_is_declared(self):
        depends = {re.split(r"[ (:]", item.strip())[0] for item in self.field("Depends").split(",")}
        program = os.path.join(self.root, "usr/bin/quillon")
        # The libraries the program names itself; theirs are their packages' to declare.
        needed = re.findall(r"NEEDED\s+(\S+)", subprocess.run(
            ["objdump", "-p", program], capture_output=True, text=True, check=True).stdout)
        loaded = subprocess.run(["ldd", program], capture_output=True, text=True,
                                check=True).stdout
        found = dict(re.findall(r"(\S+) => (/\S+)", loaded))
        # The dynamic loader stands in the list by its path alone.
        found.update((os.path.basename(path), path)
                     for path in re.findall(r"^\s*(/\S+) \(", loaded, re.M))
        self.assertTrue(needed)
        for name in needed:
            library = found[name]
            owner = subprocess.run(["dpkg", "-S", os.path.realpath(library)],
                                   capture_output=True, text=True)
            if owner.returncode != 0:
                owner = subprocess.run(["dpkg", "-S", library], capture_output=True, text=True)
            package = owner.stdout.split(":")[0]
            self.assertIn(package, depends, library)
        self.assertIn("libcurl4", depends, "loaded at the first fetch from a web endpoint")

    def test_the_installed_program_passes_its_check_on_the_example_board(self):
        examples = os.path.join(self.root, "usr/share/doc/quillon/examples")
        result = check(os.path.join(self.root, "usr/bin/quillon"), examples)
        self.assertEqual(result.returncode, 0, result.stdout.decode() + result.stderr.decode())
        self.assertIn(b"The door would serve a caller", result.stdout)

    def test_the_installed_manual_page_keeps_the_macro_names(self):
        page = subprocess.run(["man", "-l", os.path.join(self.root,
                               "usr/share/man/man1/quillon.1.gz")], capture_output=True,
                              text=True, env=dict(os.environ, MANWIDTH="80"), timeout=60)
        self.assertEqual(page.returncode, 0, page.stderr)
        for name in MACRO_NAMES:
            self.assertIn(name, page.stdout)


class DoorArchive(unittest.TestCase):
    def test_holds_the_door_and_serves_its_example(self):
        archive = one("quillon-*-linux-*.tar.gz")
        folder = tempfile.mkdtemp(prefix="quillon-archive-")
        self.addCleanup(shutil.rmtree, folder)
        subprocess.run(["tar", "xzf", archive, "-C", folder], check=True)
        (top,) = os.listdir(folder)
        self.assertEqual(top + ".tar.gz", os.path.basename(archive))
        top = os.path.join(folder, top)
        for name in ["quillon", "quillon.1", "FILE_ID.DIZ", "example/Quillon.Cfg",
                     "contrib/README.md", "contrib/synchronet/install-xtrn.ini"]:
            self.assertTrue(os.path.isfile(os.path.join(top, name)), name)
        with open(os.path.join(top, "FILE_ID.DIZ"), "rb") as diz:
            lines = diz.read().split(b"\r\n")
        self.assertLessEqual(len([line for line in lines if line]), 10)
        self.assertTrue(all(len(line) <= 45 for line in lines))
        result = check(os.path.join(top, "quillon"), os.path.join(top, "example"))
        self.assertEqual(result.returncode, 0, result.stdout.decode())


if __name__ == "__main__":
    unittest.main()
