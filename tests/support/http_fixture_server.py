#!/usr/bin/env python3
"""A loopback HTTP server for tests, serving files of one folder.

Usage: http_fixture_server.py FOLDER [--proxy-login USER:PASSWORD]

Binds 127.0.0.1 on a free port and prints the port on its first line.
GET /PATH?QUERY answers with the file FOLDER/QUERY when there is a query,
else FOLDER/PATH. Beside a file NAME, NAME.status holds another status code
and NAME.delay seconds to wait before answering. A request whose target is
a whole URL ("GET http://host/...") is a proxy request: with --proxy-login
it needs that basic login (else 407), and it is answered from the same
folder whatever the host, so tests can name hosts that do not resolve.
Each request adds a line to FOLDER/requests.log:
"proxy|direct <target> <user agent>".
"""

import base64
import os
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

FOLDER = sys.argv[1]
LOGIN = None
if len(sys.argv) > 3 and sys.argv[2] == "--proxy-login":
    LOGIN = "Basic " + base64.b64encode(sys.argv[3].encode()).decode()


def read(name, default=None):
    try:
        with open(os.path.join(FOLDER, name), "rb") as f:
            return f.read()
    except OSError:
        return default


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def do_GET(self):
        proxied = self.path.startswith("http://") or self.path.startswith("https://")
        with open(os.path.join(FOLDER, "requests.log"), "a") as log:
            log.write("%s %s %s\n" % ("proxy" if proxied else "direct", self.path,
                                      self.headers.get("User-Agent", "")))
        if proxied and LOGIN and self.headers.get("Proxy-Authorization") != LOGIN:
            self.send_response(407, "Proxy Authentication Required")
            self.send_header("Proxy-Authenticate", 'Basic realm="fixture"')
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        url = urllib.parse.urlsplit(self.path)
        name = url.query if url.query else url.path.lstrip("/")
        if not name or "/" in name or name.startswith("."):
            name = "-"
        delay = read(name + ".delay")
        if delay:
            time.sleep(float(delay))
        body = read(name)
        status = int(read(name + ".status", b"200" if body is not None else b"404"))
        body = body or b""
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
        except OSError:
            pass


def watch_parent(parent=os.getppid()):
    # A test that dies leaves no server behind.
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)


threading.Thread(target=watch_parent, daemon=True).start()
server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
