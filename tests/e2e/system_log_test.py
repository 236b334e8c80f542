"""A warning that no console, stderr or run log would show reaches the system log: the door
as ENiGMA½ runs it (--console none, no --log), its stderr the null device or the caller's
own connection, an API key the board does not take. The caller's table says the list could
not be read; the system log holds why, tagged quillon.

The door sends to /dev/log, as every program does. The test runs it in a mount namespace of
its own whose /dev is a fresh tmpfs of links to the real devices, its log a link to the
test's own socket: the host's /dev and its log daemon are never touched, whether it has one
or not."""
import os
import re
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

from enigma_web import API_KEY, EnigmaWebServer
from fixture_bbs import FixtureBbs, pcboard14

QUILLON = sys.argv.pop(1)
RUN_LIMIT = 30
UNREAD = "Who is on line could not be read just now."
SETUP_FAILED = 97

# Run as: sh -c NAMESPACE FOLDER PROGRAM ARGS...; FOLDER holds dev/ and the socket log.
NAMESPACE = r"""
set -e
folder=$1; shift
mount --rbind /dev "$folder/dev" && mount -t tmpfs -o mode=755 quillon-dev /dev || exit 97
for device in "$folder"/dev/*; do
  [ "${device##*/}" = log ] || ln -s "$device" /dev/
done
ln -s "$folder/log" /dev/log
exec "$@"
"""


def in_namespace():
    """The command that runs a program in a mount namespace of its own: as root, or as a user
    mapped to root in a user namespace of its own where the host lets one be made."""
    if os.geteuid() == 0:
        return ["unshare", "--mount", "--propagation", "private"]
    return ["unshare", "--map-root-user", "--mount", "--propagation", "private"]


class SystemLog(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        self.bbs.write("enigma/node2/PCBOARD.SYS",
                       pcboard14({13: b"38400", 18: b"38400", 111: bytes([2]), 125: b"1"}))
        self.server = EnigmaWebServer("401")
        self.addCleanup(self.server.close)
        self.bbs.write_config(r"enigma/quillon.cfg", drop_file=r"C:\ENIGMA\NODE2\PCBOARD.SYS",
                              node_status=f"http://127.0.0.1:{self.server.port}", node_count="2")
        self.key_file = self.bbs.host("wrong.key")
        descriptor = os.open(self.key_file, os.O_WRONLY | os.O_CREAT, 0o600)
        os.write(descriptor, b"not-" + API_KEY.encode() + b"\n")
        os.close(descriptor)
        folder = tempfile.TemporaryDirectory(prefix="quillon-syslog-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name
        os.mkdir(os.path.join(self.folder, "dev"))
        self.daemon = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.addCleanup(self.daemon.close)
        self.daemon.bind(os.path.join(self.folder, "log"))
        probe = subprocess.run([*in_namespace(), "sh", "-c", NAMESPACE, "sh", self.folder,
                                "test", "-S", "/dev/log"], capture_output=True)
        if probe.returncode != 0:
            self.skipTest("no mount namespace here: " + probe.stderr.decode().strip())

    def run_door(self, caller_stderr):
        """The door with its caller on a socket (stdin and stdout, as --line stdio), stderr the
        null device or the caller's; (exit code, what the caller was sent)."""
        caller, door_end = socket.socketpair()
        self.addCleanup(caller.close)
        received = bytearray()

        def drain():
            while data := caller.recv(65536):
                received.extend(data)
        reader = threading.Thread(target=drain)
        reader.start()
        try:
            with open(os.devnull, "wb") as null:
                door = subprocess.run(
                    [*in_namespace(), "sh", "-c", NAMESPACE, "sh", self.folder, QUILLON,
                     "--drive", "C:" + self.bbs.root, "--console", "none", "--line", "stdio",
                     "--api-key-file", self.key_file, "--", r"C:\ENIGMA\QUILLON.CFG"],
                    stdin=door_end, stdout=door_end,
                    stderr=door_end if caller_stderr else null, timeout=RUN_LIMIT)
        finally:
            door_end.close()
            reader.join(RUN_LIMIT)
        return door.returncode, received.decode("cp437")

    def logged(self):
        lines = []
        self.daemon.setblocking(False)
        try:
            while True:
                lines.append(self.daemon.recv(65536).decode())
        except BlockingIOError:
            return lines

    def test_a_warning_nobody_else_shows_goes_to_the_system_log(self):
        for name, caller_stderr in [("stderr the null device", False),
                                    ("stderr the caller's", True)]:
            with self.subTest(name):
                code, sent = self.run_door(caller_stderr)
                self.assertNotEqual(code, SETUP_FAILED)
                self.assertEqual(code, 0, sent)
                self.assertIn(UNREAD, sent)
                self.assertNotIn("quillon:", sent, "nothing of stderr reaches the caller")
                url = f"http://127.0.0.1:{self.server.port}/_enig/api/v1/system/nodes"
                self.assertEqual(len(logged := self.logged()), 1, logged)
                self.assertRegex(logged[0], r"^<12>[A-Z][a-z]{2} [ 1-3]\d \d\d:\d\d:\d\d "
                                 r"quillon\[\d+\]: " + re.escape(
                                     f"warning: Node list ( {url} ) cannot be read, so every "
                                     "node shows as inactive: HTTP 401: the nodes endpoint did "
                                     "not take the API key") + "$")


if __name__ == "__main__":
    unittest.main()
