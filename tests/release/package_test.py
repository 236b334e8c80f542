"""The release as a sysop gets it: the Debian package unpacked into an empty root (dpkg-deb
-x) holds the program, its manual page, the example board and the setups, declares every
library the program loads, passes lintian, and the program there passes its own check on the
shipped example board; the door archive holds what a door archive holds, its README's command
serves the same board; both keep the setups' scripts runnable; the -doc archive holds the
reference of every public header, whole, and the guide.

    package_test.py SOURCE_DIR   (scripts/release in a fresh clone of SOURCE_DIR in a
                                  temporary folder: it runs this test with --packages)
    package_test.py --packages DIR [--arch ARCH]   (the packages scripts/release made for the
                                  Debian architecture ARCH, this machine's unless named; another's
                                  program runs under qemu-user through binfmt_misc)"""
import glob
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest

# The tree the packages are made of: the one this file is in.
TREE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NATIVE = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                        check=True).stdout.strip()
ARCH = NATIVE
if sys.argv[1] == "--packages":
    PACKAGES = sys.argv.pop(2)
    sys.argv.pop(1)
    if len(sys.argv) > 2 and sys.argv[1] == "--arch":
        ARCH = sys.argv.pop(2)
        sys.argv.pop(1)
else:
    SOURCE = sys.argv.pop(1)
    PACKAGES = None
# The door archive is named by the machine as uname -m tells it on the architecture's boards.
MACHINES = {"amd64": "x86_64", "arm64": "aarch64", "armhf": "armv7l"}
ARCHES = [NATIVE] + [arch for arch in ("arm64", "armhf") if arch != NATIVE]
TOOLCHAINS = {"arm64": "aarch64-linux-gnu.cmake", "armhf": "arm-linux-gnueabihf.cmake"}

MACRO_NAMES = ["@USER@", "@TIMELEFT@", "@MORE@", "@WAIT@"]


def one(pattern):
    """The one file in PACKAGES whose name matches the regular expression `pattern`."""
    found = [name for name in os.listdir(PACKAGES) if re.fullmatch(pattern, name)]
    assert len(found) == 1, (pattern, os.listdir(PACKAGES))
    return os.path.join(PACKAGES, found[0])


def check(program, board, cwd=None):
    return subprocess.run([program, "--check", "--drive", "C:" + board, "--",
                           r"C:\QUILLON.CFG"], capture_output=True, timeout=60,
                          stdin=subprocess.DEVNULL, cwd=cwd)


def shipped_modes(members, folder):
    """The permission bits of the files a package holds under folder/, by path below it."""
    return {member.name[len(folder) + 1:]: member.mode & 0o7777 for member in members
            if member.isfile() and member.name.startswith(folder + "/")}


def tree_modes(folder):
    """What a checkout of the tree gives the same files: git's 0755 or 0644, whatever umask
    the checkout had."""
    modes = {}
    for top, _, names in os.walk(os.path.join(TREE, folder)):
        for name in names:
            path = os.path.join(top, name)
            modes[os.path.relpath(path, os.path.join(TREE, folder))] = (
                0o755 if os.stat(path).st_mode & 0o100 else 0o644)
    return modes


def code_paths(markdown):
    """The paths a README names in `code`: the spans holding a / and no blank or backslash."""
    return [span for span in re.findall(r"`([^`\s\\]+)`", markdown) if "/" in span
            and not span.startswith("/") and ":" not in span]


@unittest.skipIf(PACKAGES, "run on the packages given")
class FreshClone(unittest.TestCase):
    """scripts/release as a release is made: from a fresh clone, with nothing built before.
    The clone is of the tree's HEAD with its uncommitted changes to tracked files applied, so
    a developer tries what a commit would hold (a file not yet added is missing, as it would
    be from the commit)."""

    def git(self, *args, **options):
        return subprocess.run(["git", *args], check=True, capture_output=True, **options).stdout

    def test_scripts_release_makes_and_tries_both_packages(self):
        if subprocess.run(["git", "-C", SOURCE, "rev-parse"], capture_output=True).returncode:
            self.skipTest(SOURCE + " is not a git work tree")
        work = tempfile.mkdtemp(prefix="quillon-release-")
        self.addCleanup(shutil.rmtree, work)
        clone = os.path.join(work, "quillon")
        head = self.git("-C", SOURCE, "rev-parse", "HEAD").decode().strip()
        self.git("clone", "--quiet", "--no-checkout", SOURCE, clone)
        self.git("-C", clone, "checkout", "--quiet", head)
        changes = self.git("-C", SOURCE, "diff", "--binary", "HEAD")
        if changes:
            self.git("-C", clone, "apply", "--binary", input=changes)
        temp = os.path.join(work, "tmp")   # whatever the tools leave goes with the folder
        os.mkdir(temp)
        result = subprocess.run([os.path.join(clone, "scripts/release")], capture_output=True,
                                stdin=subprocess.DEVNULL, env=dict(os.environ, TMPDIR=temp))
        self.assertEqual(result.returncode, 0,
                         result.stdout.decode()[-6000:] + result.stderr.decode()[-6000:])
        self.assertRegex(result.stderr, rb"\nOK\b")   # the packages were tried
        made = sorted(os.listdir(os.path.join(clone, "release")))
        self.assertEqual(len(made), 3 * len(ARCHES) + 1, made)
        self.assertEqual(len([name for name in made if re.fullmatch(
            r"quillon-.*-doc\.tar\.gz", name)]), 1, made)
        for arch in ARCHES:
            for kind in ("", "framework-"):
                self.assertEqual(len([name for name in made if re.fullmatch(
                    rf"quillon-[^-]+-{kind}linux-{MACHINES.get(arch, '.*')}\.tar\.gz", name)]),
                    1, made)
            self.assertEqual(len([name for name in made if re.fullmatch(
                rf"quillon_.*_{arch}\.deb", name)]), 1, made)


@unittest.skipUnless(PACKAGES, "made by scripts/release from a fresh clone")
class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = one(rf"quillon_.*_{ARCH}\.deb")
        cls.root = tempfile.mkdtemp(prefix="quillon-root-")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)
        cls.doc = os.path.join(cls.root, "usr/share/doc/quillon")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root)

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.deb, name], capture_output=True,
                              text=True, check=True).stdout.strip()

    def manual_page(self):
        page = subprocess.run(["man", "-l", os.path.join(self.root,
                               "usr/share/man/man1/quillon.1.gz")], capture_output=True,
                              text=True, env=dict(os.environ, MANWIDTH="80"), timeout=60)
        self.assertEqual(page.returncode, 0, page.stderr)
        return re.sub(".\b", "", page.stdout)

    def test_named_and_filled_as_debian_wants(self):
        version = subprocess.run([os.path.join(self.root, "usr/bin/quillon"), "--version"],
                                 capture_output=True, text=True).stdout.split()[1]
        self.assertEqual(os.path.basename(self.deb), f"quillon_{version}_{ARCH}.deb")
        self.assertEqual(self.field("Architecture"), ARCH)
        for path in ["usr/bin/quillon", "usr/share/man/man1/quillon.1.gz",
                     "usr/share/doc/quillon/examples/Quillon.Cfg",
                     "usr/share/doc/quillon/contrib/README.md"]:
            self.assertTrue(os.path.isfile(os.path.join(self.root, path)), path)

    def test_lintian_finds_neither_errors_nor_warnings(self):
        result = subprocess.run(["lintian", "--fail-on", "error,warning", self.deb],
                                capture_output=True, text=True, timeout=240)
        tags = [line for line in result.stdout.splitlines() if re.match(r"[EW]: ", line)]
        self.assertEqual(tags, [])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_copyright_and_changelog_where_debian_looks(self):
        with open(os.path.join(self.doc, "copyright")) as copyright:
            blocks = copyright.read().strip().split("\n\n")
        paragraphs = [dict(re.findall(r"^(\S[^:]*): *(.*)$", block, re.M)) for block in blocks]
        self.assertEqual(paragraphs[0]["Format"],
                         "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
        self.assertEqual(paragraphs[0]["Upstream-Name"], "quillon")
        self.assertEqual(paragraphs[1]["Files"], "*")
        self.assertEqual(paragraphs[1]["Copyright"], "2027 The quillon developers")
        self.assertEqual(paragraphs[1]["License"], "MIT")
        # The licence's paragraph is LICENSE's text from its grant on, as DEP-5 folds it.
        self.assertEqual(paragraphs[2]["License"], "MIT")
        text = "\n".join("" if line == " ." else line[1:]
                         for line in blocks[2].splitlines()[1:])
        with open(os.path.join(TREE, "LICENSE")) as licence:
            self.assertIn(text, licence.read())
        self.assertTrue(text.startswith("Permission is hereby granted"), text)
        self.assertFalse(os.path.exists(os.path.join(self.doc, "changelog.Debian.gz")))
        changelog = subprocess.run(["dpkg-parsechangelog", "-l",
                                    os.path.join(self.doc, "changelog.gz")],
                                   capture_output=True, text=True)
        if changelog.returncode != 0:   # an older dpkg reads no compressed changelog
            changelog = subprocess.run(
                f"gzip -dc {self.doc}/changelog.gz | dpkg-parsechangelog -l -",
                shell=True, capture_output=True, text=True)
        self.assertEqual(changelog.returncode, 0, changelog.stderr)
        fields = dict(re.findall(r"^(\S+): (.*)$", changelog.stdout, re.M))
        self.assertEqual(fields["Source"], "quillon")
        self.assertEqual(fields["Version"], self.field("Version"))
        for name in ("copyright", "changelog.gz"):
            self.assertEqual(os.stat(os.path.join(self.doc, name)).st_mode & 0o777, 0o644, name)

    def test_the_setups_keep_their_modes(self):
        contents = subprocess.run(["dpkg-deb", "--fsys-tarfile", self.deb], capture_output=True,
                                  check=True).stdout
        with tarfile.open(fileobj=io.BytesIO(contents)) as tar:
            shipped = shipped_modes(tar.getmembers(), "./usr/share/doc/quillon/contrib")
        self.assertEqual(shipped, tree_modes("contrib"))
        self.assertEqual(shipped["magicka/quillon.sh"], 0o755)

    def test_every_library_the_program_loads_is_declared(self):
        depends = {re.split(r"[ (:]", item.strip())[0] for item in self.field("Depends").split(",")}
        program = os.path.join(self.root, "usr/bin/quillon")
        # The libraries the program names itself; theirs are their packages' to declare.
        needed = re.findall(r"NEEDED\s+(\S+)", subprocess.run(
            ["objdump", "-p", program], capture_output=True, text=True, check=True).stdout)
        # The libraries as the program's own loader finds them (ldd knows this machine's
        # loader alone): for another architecture, its multiarch ones.
        (loader,) = re.findall(r"Requesting program interpreter: (\S+)\]", subprocess.run(
            ["readelf", "-l", program], capture_output=True, text=True, check=True).stdout)
        loaded = subprocess.run([loader, "--list", program], capture_output=True, text=True,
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
            package, arch = re.match(r"([^:,]+)(?::(\S+))?:", owner.stdout).groups()
            self.assertIn(package, depends, library)
            self.assertIn(arch, (ARCH, None), library)
        self.assertIn("libcurl4", depends, "loaded at the first fetch from a web endpoint")
        self.assertIn("libtinfo6", depends, "loaded when a console is opened")

    def test_the_installed_program_passes_its_check_on_the_example_board(self):
        examples = os.path.join(self.doc, "examples")
        result = check(os.path.join(self.root, "usr/bin/quillon"), examples)
        self.assertEqual(result.returncode, 0, result.stdout.decode() + result.stderr.decode())
        self.assertIn(b"The door would serve a caller", result.stdout)

    def test_the_installed_program_lists_the_example_boards_nodes(self):
        examples = os.path.join(self.doc, "examples")
        for form in ("--list", "--json"):
            with self.subTest(form):
                result = subprocess.run(
                    [os.path.join(self.root, "usr/bin/quillon"), form, "--drive",
                     "C:" + examples, "--", r"C:\QUILLON.CFG"], capture_output=True,
                    timeout=60, stdin=subprocess.DEVNULL)
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                shown = result.stdout.decode("utf-8")
                if form == "--json":
                    shown = " ".join(node["user"] for node in json.loads(shown)["nodes"])
                self.assertIn("ALICE COOPER", shown)

    def test_the_installed_manual_page_keeps_the_macro_names(self):
        page = self.manual_page()
        for name in MACRO_NAMES:
            self.assertIn(name, page)

    def test_the_files_the_manual_page_names_in_the_package_are_there(self):
        page = self.manual_page()
        named = re.findall(r"(/usr/share/doc/quillon/\S*?)[.,;)]?(?:\s|$)", page)
        self.assertTrue(named)
        for path in named:
            self.assertTrue(os.path.exists(self.root + path), path)


class UnpackedArchive(unittest.TestCase):
    """An archive of the release (PATTERN) unpacked: its one top folder `top`, named `name`."""

    PATTERN = None

    @classmethod
    def setUpClass(cls):
        cls.archive = one(cls.PATTERN)
        cls.folder = tempfile.mkdtemp(prefix="quillon-archive-")
        subprocess.run(["tar", "xzf", cls.archive, "-C", cls.folder], check=True)
        (cls.name,) = os.listdir(cls.folder)
        cls.top = os.path.join(cls.folder, cls.name)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)


@unittest.skipUnless(PACKAGES, "made by scripts/release from a fresh clone")
class DoorArchive(UnpackedArchive):
    PATTERN = rf"quillon-[^-]+-linux-{MACHINES.get(ARCH, '.*')}\.tar\.gz"

    def test_holds_the_door_and_serves_its_example(self):
        self.assertEqual(self.name + ".tar.gz", os.path.basename(self.archive))
        for name in ["quillon", "quillon.1", "FILE_ID.DIZ", "README.md", "LICENSE",
                     "example/Quillon.Cfg", "contrib/README.md",
                     "contrib/synchronet/install-xtrn.ini"]:
            self.assertTrue(os.path.isfile(os.path.join(self.top, name)), name)
        result = check(os.path.join(self.top, "quillon"), os.path.join(self.top, "example"))
        self.assertEqual(result.returncode, 0, result.stdout.decode())

    def test_file_id_diz_in_its_classic_form(self):
        with open(os.path.join(self.top, "FILE_ID.DIZ"), "rb") as diz:
            lines = diz.read().split(b"\r\n")
        self.assertLessEqual(len([line for line in lines if line]), 10)
        self.assertTrue(all(len(line) <= 45 for line in lines))
        text = b" ".join(lines)
        for board in [b"PCBoard", b"Synchronet", b"WWIV", b"Mystic", b"Magicka", b"ENiGMA"]:
            self.assertIn(board, text.split(b"drop files")[0])

    def test_the_setups_keep_their_modes(self):
        with tarfile.open(self.archive) as tar:
            shipped = shipped_modes(tar.getmembers(), self.name + "/contrib")
        self.assertEqual(shipped, tree_modes("contrib"))

    def test_the_readmes_name_what_the_archive_holds_and_their_command_works(self):
        for readme in ["README.md", "example/README.md"]:
            folder = os.path.dirname(os.path.join(self.top, readme))
            with open(os.path.join(self.top, readme)) as text:
                markdown = text.read()
            for path in code_paths(markdown):
                # Caller.N stands for the numbered files.
                self.assertTrue(glob.glob(os.path.join(folder, re.sub(r"N$", "*", path))),
                                (readme, path))
        with open(os.path.join(self.top, "README.md")) as text:
            (command,) = re.findall(r"```sh\n(.*?)\n```", text.read(), re.S)
        result = subprocess.run(command, shell=True, cwd=self.top, capture_output=True,
                                stdin=subprocess.DEVNULL, timeout=60)
        self.assertEqual(result.returncode, 0, result.stdout.decode() + result.stderr.decode())
        self.assertIn(b"The door would serve a caller (exit code 0).", result.stdout)


@unittest.skipUnless(PACKAGES, "made by scripts/release from a fresh clone")
class DocArchive(UnpackedArchive):
    PATTERN = r"quillon-.*-doc\.tar\.gz"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.html = os.path.join(cls.top, "reference/html")

    def read(self, page):
        with open(os.path.join(self.html, page), encoding="utf-8") as text:
            return text.read()

    def test_holds_the_reference_of_this_release_and_the_guide(self):
        self.assertEqual(self.name + ".tar.gz", os.path.basename(self.archive))
        for name in ["reference/html/index.html", "writing-a-door.md", "LICENSE"]:
            self.assertTrue(os.path.isfile(os.path.join(self.top, name)), name)
        version = re.match(r"quillon-(.*)-doc$", self.name).group(1)
        self.assertRegex(self.read("index.html"), r'id="projectnumber">(&#160;)?' +
                         re.escape(version) + "<")
        with open(os.path.join(TREE, "docs/writing-a-door.md")) as guide, \
                open(os.path.join(self.top, "writing-a-door.md")) as shipped:
            self.assertEqual(shipped.read(), guide.read())

    def test_every_public_header_has_its_page(self):
        listed = set(re.findall(r'href="[^"]+_8h\.html"[^>]*>([^<]+)<', self.read("files.html")))
        headers = {name for _, _, names in os.walk(os.path.join(TREE, "include/quillon"))
                   for name in names if name.endswith(".h")}
        self.assertTrue(headers)
        self.assertLessEqual(headers, listed)

    def test_no_page_links_to_one_that_is_missing(self):
        pages = [name for name in os.listdir(self.html) if name.endswith(".html")]
        self.assertGreater(len(pages), len(os.listdir(os.path.join(TREE, "include/quillon"))))
        for page in pages:
            for link in re.findall(r'href="([^"]*)"', self.read(page)):
                target = link.split("#")[0]
                if target and ":" not in target:   # the page's own anchors and the web aside
                    self.assertTrue(os.path.exists(os.path.join(self.html, target)), (page, link))

    def test_files_are_readable_by_all_and_written_by_none_but_the_owner(self):
        with tarfile.open(self.archive) as tar:
            modes = {member.name: member.mode & 0o7777 for member in tar.getmembers()}
        for name, mode in modes.items():
            self.assertIn(mode, (0o644, 0o755), name)


@unittest.skipUnless(PACKAGES, "made by scripts/release from a fresh clone")
class FrameworkArchive(UnpackedArchive):
    """The framework as `cmake --install` lays it out, for the architecture's door authors."""

    PATTERN = rf"quillon-[^-]+-framework-linux-{MACHINES.get(ARCH, '.*')}\.tar\.gz"

    def machines(self, path):
        """The processors the ELF file (or each object of the archive) at `path` is for."""
        return set(re.findall(r"Machine:\s*(.*)", subprocess.run(
            ["readelf", "-h", path], capture_output=True, text=True, check=True).stdout))

    def test_holds_the_library_of_its_architecture(self):
        self.assertEqual(os.path.basename(self.top) + ".tar.gz", os.path.basename(self.archive))
        for path in ["lib/libquillon.a", "include/quillon/quillon.h", "lib/pkgconfig/quillon.pc",
                     "lib/cmake/quillon/quillonConfig.cmake",
                     "share/doc/quillon/examples/bulletins/CMakeLists.txt"]:
            self.assertTrue(os.path.isfile(os.path.join(self.top, path)), path)
        program = self.machines(os.path.join(self.top, "bin/quillon"))
        self.assertEqual(len(program), 1, program)
        self.assertEqual(self.machines(os.path.join(self.top, "lib/libquillon.a")), program)

    def test_a_door_builds_against_it_where_it_was_unpacked(self):
        build = os.path.join(self.folder, "bulletins")
        toolchain = ([f"-DCMAKE_TOOLCHAIN_FILE={TREE}/cmake/{TOOLCHAINS[ARCH]}"]
                     if ARCH != NATIVE else [])
        for command in (["cmake", "-S", os.path.join(self.top, "share/doc/quillon/examples/"
                         "bulletins"), "-B", build, f"-DCMAKE_PREFIX_PATH={self.top}", *toolchain],
                        ["cmake", "--build", build]):
            result = subprocess.run(command, capture_output=True, text=True, timeout=240)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(self.machines(os.path.join(build, "bulletins")),
                         self.machines(os.path.join(self.top, "bin/quillon")))


if __name__ == "__main__":
    unittest.main()
