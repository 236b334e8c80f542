"""contrib/who-is-online: its page served beside a who.json that quillon --json wrote, as the
timer leaves them. The page is held to what keeps a user's name harmless in any browser, and
its policy's hash to its script, without which the browser would run nothing; then headless
Chromium opens it and the table it draws is read back."""
import base64
import functools
import hashlib
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest
import urllib.request

from fixture_bbs import FixtureBbs, node_record

QUILLON = sys.argv.pop(1)
RECIPE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "contrib",
                      "who-is-online")


class WhoIsOnlinePage(unittest.TestCase):
    def setUp(self):
        self.bbs = FixtureBbs()
        self.addCleanup(self.bbs.cleanup)
        self.web = self.bbs.host("www")
        os.makedirs(self.web)
        shutil.copy(os.path.join(RECIPE, "who.html"), self.web)
        handler = functools.partial(QuietHandler, directory=self.web)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.addCleanup(self.server.server_close)
        self.addCleanup(self.server.shutdown)

    def get(self, name):
        url = f"http://127.0.0.1:{self.server.server_address[1]}/{name}"
        with urllib.request.urlopen(url, timeout=10) as answer:
            return answer.read().decode("utf-8")

    def test_the_page_and_the_list_it_shows(self):
        self.bbs.write_nodes([node_record("B", " 1", "<img src=x onerror=f()>", "Leeds"),
                              node_record("  ", "  ")])
        self.bbs.write_config(node_count="2")
        with open(os.path.join(self.web, "who.json"), "wb") as out:
            code = subprocess.run([QUILLON, "--json", "--drive", "C:" + self.bbs.root, "--",
                                   r"C:\DOOR.CFG"], stdout=out, timeout=60).returncode
        self.assertEqual(code, 0)

        listed = json.loads(self.get("who.json"))
        self.assertEqual([(n["node"], n["activity"], n["user"]) for n in listed["nodes"]],
                         [(1, "Browsing", "<img src=x onerror=f()>"),
                          (2, "(Inactive Node)", "")])

        page = self.get("who.html")
        scripts = re.findall(r"<script([^>]*)>(.*?)</script>", page, re.S)
        self.assertEqual(len(scripts), 1)
        attributes, script = scripts[0]
        self.assertEqual(attributes, "", "no outside script")
        self.assertNotRegex(page, r"<link|@import|url\(")
        self.assertIn('fetch("who.json"', script)
        # Names go in as text only.
        self.assertIn("textContent", script)
        self.assertNotRegex(script, r"innerHTML|outerHTML|insertAdjacentHTML|document\.write|eval")
        digest = base64.b64encode(hashlib.sha256(script.encode()).digest()).decode()
        self.assertIn(f"script-src 'sha256-{digest}'", page)

        # What a browser makes of it: the node's row, the hostile name as text, no element.
        dom = self.browser_dom("who.html")
        rows = re.findall(r"<tr>(.*?)</tr>", dom[dom.index('id="nodes"'):], re.S)
        self.assertEqual(len(rows), 2, dom)
        self.assertIn("&lt;img src=x onerror=f()&gt; (Leeds)", rows[0])
        self.assertIn("(Inactive Node)", rows[1])
        self.assertNotIn("<img", dom)

    def browser_dom(self, name):
        """The page's document after its script ran, as headless Chromium leaves it."""
        chromium = shutil.which("chromium")
        if chromium is None:
            self.skipTest("no chromium on PATH (scripts/install-deps installs it)")
        profile = tempfile.TemporaryDirectory(prefix="quillon-chromium-")
        self.addCleanup(profile.cleanup)
        url = f"http://127.0.0.1:{self.server.server_address[1]}/{name}"
        args = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", f"--user-data-dir={profile.name}",
                "--virtual-time-budget=10000", "--dump-dom", url]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium will not start as root without it
        result = subprocess.run(args, capture_output=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        return result.stdout.decode("utf-8")


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


if __name__ == "__main__":
    unittest.main()
