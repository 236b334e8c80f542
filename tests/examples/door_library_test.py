"""The framework installed with cmake --install into a temporary prefix, and the example door
built from a copy of the sources installed with it, away from the source tree, against that
prefix alone: with
its own CMakeLists.txt (find_package(quillon)) and with pkg-config. Every public header
compiles on its own. The door CMake built is left in OUT for the end-to-end test."""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BUILD, SOURCE, OUT = sys.argv[1:4]
del sys.argv[1:4]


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
        installed = glob.glob(f"{cls.prefix}/share/doc/*/examples/bulletins")
        cls.door = os.path.join(OUT, "source")
        shutil.copytree(installed[0], cls.door)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_the_guide_and_the_door_come_with_it(self):
        self.assertTrue(glob.glob(f"{self.prefix}/share/doc/*/writing-a-door.md"))
        self.assertTrue(glob.glob(f"{self.prefix}/share/doc/*/CHANGELOG.md"))
        for name in ("CMakeLists.txt", "bulletins.cpp", "README.md", "board/BULLETIN.CFG"):
            self.assertTrue(os.path.isfile(os.path.join(self.door, name)), name)

    def test_cmake_package(self):
        build = os.path.join(OUT, "build")
        run("cmake", "-S", self.door, "-B", build, f"-DCMAKE_PREFIX_PATH={self.prefix}")
        run("cmake", "--build", build)
        self.assertTrue(os.access(os.path.join(build, "bulletins"), os.X_OK))
        with open(os.path.join(build, "CMakeFiles", "bulletins.dir", "flags.make")) as flags:
            includes = flags.read()
        self.assertIn(os.path.join(self.prefix, "include"), includes)
        self.assertNotIn(SOURCE, includes, "the door sees the installed headers only")

    def test_pkg_config(self):
        env = dict(os.environ, PKG_CONFIG_PATH=glob.glob(f"{self.prefix}/lib*/**/pkgconfig",
                                                         recursive=True)[0])
        flags = run("pkg-config", "--cflags", "--libs", "quillon", env=env).split()
        self.assertNotIn(SOURCE, " ".join(flags))
        program = os.path.join(self.scratch.name, "bulletins-pc")
        run(os.environ.get("CXX", "c++"), "-std=c++20", "-Wall", "-Wextra", "-Werror", "-o",
            program, os.path.join(self.door, "bulletins.cpp"), *flags)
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


if __name__ == "__main__":
    unittest.main()
