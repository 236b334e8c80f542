"""The framework installed with cmake --install into a temporary prefix, and the example door
built from a copy of the sources installed with it, away from the source tree, against that
prefix alone: with
its own CMakeLists.txt (find_package(quillon)) and with pkg-config. Every public header
compiles on its own. The doors CMake built are left in OUT/NAME/build for the end-to-end tests. The archive
defines no name outside the framework's namespace, and a door whose own globals have the names
the framework uses inside builds both ways and runs. The guide's first complete program, as
installed, builds with pkg-config and runs, so that the guide cannot fall behind the headers."""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

from door_session import DoorSession  # noqa: E402
from fixture_bbs import FixtureBbs, pcboard14, text_file  # noqa: E402

BUILD, SOURCE, OUT = sys.argv[1:4]
del sys.argv[1:4]

# The example doors installed with the framework, each with its example configuration.
EXAMPLES = {"bulletins": "BULLETIN.CFG", "oneliners": "ONELINER.CFG"}

# Where a mangled name's outermost scope is one of these, the symbol is the framework's own or
# the standard library's (templates and inline functions it instantiated).
OWN_OR_STANDARD = re.compile(r"(7quillon|St|Sa|Ss|Si|So|Sd|9__gnu_cxx|10__cxxabiv1)")

COMMON_NAMES_CMAKE = """cmake_minimum_required(VERSION 3.25)
project(common_names LANGUAGES CXX)
find_package(quillon 0.1 REQUIRED)
add_executable(common_names common_names_door.cpp)
target_compile_features(common_names PRIVATE cxx_std_20)
target_link_libraries(common_names PRIVATE quillon::quillon)
"""


def global_names(archive):
    """Defined symbols of `archive` whose outermost scope is the global namespace."""
    found = []
    for line in run("nm", "--defined-only", "-g", archive).splitlines():
        fields = line.split()
        if len(fields) != 3:
            continue
        # AddressSanitizer marks each global of ours with an indicator named after it.
        name = fields[2].removeprefix("__odr_asan.")
        if name.startswith("DW.ref."):  # the unwinder's reference to a personality routine
            continue
        if name == "__clang_call_terminate":  # clang's own, for an exception leaving noexcept
            continue
        if not name.startswith("_Z"):
            found.append(name)
            continue
        scope = re.sub(r"^_Z(TV|TI|TS|GV|TH|TW|Z)?", "", name)
        scope = re.sub(r"^N[rVKRO]*", "", scope)
        if re.match(r"nw|na|dl|da", scope) and fields[1] == "W":
            continue  # the standard library's inline placement forms of new and delete
        if not OWN_OR_STANDARD.match(scope):
            found.append(name)
    return sorted(set(found))


def guide_program(guide):
    """The first C++ block of the guide that is a whole program."""
    with open(guide, encoding="utf-8") as text:
        blocks = re.findall(r"^```cpp\n(.*?)^```", text.read(), re.S | re.M)
    programs = [block for block in blocks if "int main(" in block]
    if not programs:
        raise AssertionError(f"{guide} holds no complete program")
    return programs[0]


def run(*args, env=None, source=None):
    done = subprocess.run(args, capture_output=True, text=True, env=env, input=source)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(args)} failed:\n{done.stdout}\n{done.stderr}")
    return done.stdout


class DoorLibrary(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="quillon-library-")
        cls.prefix = os.path.join(cls.scratch.name, "prefix")
        run("cmake", "--install", BUILD, "--prefix", cls.prefix)
        shutil.rmtree(OUT, ignore_errors=True)
        # The installed sources, copied, so that nothing of the source tree is near the build.
        cls.doors = {}
        for name in EXAMPLES:
            installed = glob.glob(f"{cls.prefix}/share/doc/*/examples/{name}")
            cls.doors[name] = os.path.join(OUT, name, "source")
            shutil.copytree(installed[0], cls.doors[name])

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_the_guide_and_the_door_come_with_it(self):
        self.assertTrue(glob.glob(f"{self.prefix}/share/doc/*/writing-a-door.md"))
        self.assertTrue(glob.glob(f"{self.prefix}/share/doc/*/CHANGELOG.md"))
        for door, config in EXAMPLES.items():
            for name in ("CMakeLists.txt", f"{door}.cpp", "README.md", f"board/{config}"):
                self.assertTrue(os.path.isfile(os.path.join(self.doors[door], name)), name)

    def test_cmake_package(self):
        for door in EXAMPLES:
            with self.subTest(door):
                build = os.path.join(OUT, door, "build")
                run("cmake", "-S", self.doors[door], "-B", build,
                    f"-DCMAKE_PREFIX_PATH={self.prefix}")
                run("cmake", "--build", build)
                self.assertTrue(os.access(os.path.join(build, door), os.X_OK))
                with open(os.path.join(build, "CMakeFiles", f"{door}.dir", "flags.make")) as flags:
                    includes = flags.read()
                self.assertIn(os.path.join(self.prefix, "include"), includes)
                self.assertNotIn(SOURCE, includes, "the door sees the installed headers only")

    def test_pkg_config(self):
        env = dict(os.environ, PKG_CONFIG_PATH=glob.glob(f"{self.prefix}/lib*/**/pkgconfig",
                                                         recursive=True)[0])
        flags = run("pkg-config", "--cflags", "--libs", "quillon", env=env).split()
        self.assertNotIn(SOURCE, " ".join(flags))
        for door in EXAMPLES:
            program = os.path.join(self.scratch.name, f"{door}-pc")
            run(os.environ.get("CXX", "c++"), "-std=c++20", "-Wall", "-Wextra", "-Werror", "-o",
                program, os.path.join(self.doors[door], f"{door}.cpp"), *flags)
            self.assertTrue(os.access(program, os.X_OK))

    def test_each_public_header_stands_alone(self):
        include = os.path.join(self.prefix, "include")
        headers = sorted(glob.glob(os.path.join(include, "quillon", "**", "*.h"),
                                   recursive=True))
        for whole in ("quillon.h", "api.h", "version.h"):
            self.assertIn(os.path.join(include, "quillon", whole), headers)
        self.assertIn(os.path.join(include, "quillon", "api", "wait_for_key.h"), headers)
        for header in headers:
            name = os.path.relpath(header, include)
            with self.subTest(name):
                run(os.environ.get("CXX", "c++"), "-std=c++20", "-fsyntax-only", "-Wall",
                    "-Wextra", "-Werror", "-I", include, "-x", "c++", "-",
                    source=f'#include "{name}"\n')

    def test_the_archive_names_nothing_outside_its_namespace(self):
        archive = glob.glob(f"{self.prefix}/lib*/**/libquillon.a", recursive=True)[0]
        names = global_names(archive)
        self.assertEqual(names, [], run("c++filt", *names) if names else "")

    def test_the_guides_first_program_builds_and_runs(self):
        guide = glob.glob(f"{self.prefix}/share/doc/*/writing-a-door.md")[0]
        source = os.path.join(self.scratch.name, "hello.cpp")
        with open(source, "w") as program:
            program.write(guide_program(guide))
        env = dict(os.environ, PKG_CONFIG_PATH=glob.glob(f"{self.prefix}/lib*/**/pkgconfig",
                                                         recursive=True)[0])
        flags = run("pkg-config", "--cflags", "--libs", "quillon", env=env).split()
        door = os.path.join(self.scratch.name, "hello")
        run(os.environ.get("CXX", "c++"), "-std=c++20", "-Wall", "-Wextra", "-Werror", "-o", door,
            source, *flags)
        self.assertRegex(run(door, "--version"), r"^Hello 1\.0 \(quillon \d+\.\d+\.\d+\)\n$")
        bbs = FixtureBbs()
        self.addCleanup(bbs.cleanup)
        bbs.write("HELLO.CFG", text_file([r"C:\PCB\PCBOARD.SYS", "Test BBS", "Sam", "Sysop"]))
        bbs.write("Pcb/PCBoard.Sys", pcboard14({11: b"Y", 13: b"38400", 18: b"38400",
                                                125: b"1"}))
        session = DoorSession(door, bbs.root, [r"C:\HELLO.CFG"])
        self.addCleanup(session.close)
        session.pump(lambda: "(Y/n)?" in session.caller.view.text(), what="the guide's question")
        self.assertIn("Hello, JANE DOE!", session.caller.view.text())
        session.caller_types(b"n")
        self.assertEqual(session.finish(), 0, session.console.text())
        self.assertIn(b"Back to Test BBS...", session.caller.received)
        self.assertNotIn(b"Ding.", session.caller.received)

    def test_a_door_may_use_the_names_the_framework_uses_inside(self):
        source = os.path.join(self.scratch.name, "common-names")
        os.makedirs(source)
        shutil.copy(os.path.join(HERE, "common_names_door.cpp"), source)
        with open(os.path.join(source, "CMakeLists.txt"), "w") as lists:
            lists.write(COMMON_NAMES_CMAKE)
        build = os.path.join(source, "build")
        run("cmake", "-S", source, "-B", build, f"-DCMAKE_PREFIX_PATH={self.prefix}")
        run("cmake", "--build", build)
        env = dict(os.environ, PKG_CONFIG_PATH=glob.glob(f"{self.prefix}/lib*/**/pkgconfig",
                                                         recursive=True)[0])
        flags = run("pkg-config", "--cflags", "--libs", "quillon", env=env).split()
        by_hand = os.path.join(self.scratch.name, "common-names-pc")
        run(os.environ.get("CXX", "c++"), "-std=c++20", "-Wall", "-Wextra", "-Werror", "-o",
            by_hand, os.path.join(source, "common_names_door.cpp"), *flags)
        for door in (os.path.join(build, "common_names"), by_hand):
            with self.subTest(door):
                bbs = FixtureBbs()
                self.addCleanup(bbs.cleanup)
                bbs.write("DOOR.CFG", text_file([r"C:\PCB\PCBOARD.SYS", "Test BBS", "Sam",
                                                 "Sysop"]))
                bbs.write("Pcb/PCBoard.Sys", pcboard14({13: b"38400", 18: b"38400", 125: b"1"}))
                session = DoorSession(door, bbs.root, [r"C:\DOOR.CFG"])
                self.addCleanup(session.close)
                session.pump(lambda: b"[common names] 42 3" in session.caller.received,
                             what="the door's own Print, Trim, In and Out")
                self.assertEqual(session.finish(), 0, session.console.text())


if __name__ == "__main__":
    unittest.main()
