"""ENiGMA½'s web server as the door sees it, played by a small local HTTP server."""
import http.server
import json
import socket
import threading

API_KEY = "5f3c0ffee5f3c0ffee"

# What ENiGMA½'s nodes endpoint answers: the users' fields only for logged-in callers.
ENIGMA_NODES = {"data": [
    {"node": 1, "authenticated": True, "action": "Reading the message area", "isSecure": False,
     "username": "Dave", "location": "Z\u00fcrich", "affils": "", "timeOnMinutes": 12},
    {"node": 2, "authenticated": True, "action": "Running door Who's Online", "isSecure": True,
     "username": "JANE DOE", "timeOnMinutes": 3},   # the caller
    {"node": 3, "authenticated": False, "action": "Logging in", "isSecure": False},
], "meta": {"count": 3}}


class EnigmaWebServer:
    """ENiGMA½'s web server as the door sees it: GET /_enig/api/v1/system/nodes with the key in
    X-ENiGMA-API-Key, or a 401 answer as the board gives without it. `answer`: "nodes" (that),
    "401" (always), "huge" (an endless body), "never" (takes the connection and says nothing),
    or bytes (a body it gives with status 200, whatever it holds); `nodes` the list it gives."""

    def __init__(self, answer="nodes", nodes=ENIGMA_NODES):
        self.requests = []
        if answer == "never":
            self.silent = socket.socket()
            self.silent.bind(("127.0.0.1", 0))
            self.silent.listen(4)
            self.port = self.silent.getsockname()[1]
            self.server = None
            return
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                server.requests.append((self.path, self.headers.get("X-ENiGMA-API-Key")))
                if answer == "huge":
                    self.send_response(200)
                    self.send_header("Content-Type", "application/json")
                    self.end_headers()
                    chunk = b" " * 65536
                    try:
                        for _ in range(64):   # 4 MiB of blanks, more than a nodes list needs
                            self.wfile.write(chunk)
                    except OSError:
                        pass
                    return
                if isinstance(answer, bytes):
                    self.send_response(200)
                    self.send_header("Content-Type", "application/json")
                    self.send_header("Content-Length", str(len(answer)))
                    self.end_headers()
                    self.wfile.write(answer)
                    return
                if (answer == "nodes" and self.path == "/_enig/api/v1/system/nodes"
                        and self.headers.get("X-ENiGMA-API-Key") == API_KEY):
                    status, body = 200, nodes
                else:
                    status, body = 401, {"type": "/_enig/api/v1/errors/401",
                                         "title": "Authentication Required", "status": 401}
                data = json.dumps(body).encode()
                self.send_response(status)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        if self.server:
            self.server.shutdown()
            self.server.server_close()
        else:
            self.silent.close()
