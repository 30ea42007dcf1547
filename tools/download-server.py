#!/usr/bin/env python3
"""Download server for tests and for trying the download dialogs by hand.

Serves the files below a folder over plain HTTP, the way the programs' download
server does, and plays faults on request so every failure path can be seen.

    python3 tools/download-server.py --root FOLDER [--port 8080] [--verbose]

With --port 0 a free port is taken; the first line printed is always
"listening on http://127.0.0.1:PORT".

Control paths (GET, answers are JSON):
    /sim/mode?path=/help/corvane.chm&mode=302     make one path misbehave:
        302        answer "302 Found" with a Location header
        404        answer "404 Not Found"
        slow       send the headers, then wait delay ms (default 5000) before the body
        truncate   announce the full length, send half of the body, close
        badsig     the path's ".sig" answers a signature with one byte changed
        normal     serve the file again
    /sim/reset                                     every path normal, call record emptied
    /sim/calls                                     every request so far: method, path,
                                                   User-Agent and Accept
See docs/downloads.md.
"""

import argparse
import base64
import binascii
import json
import os
import posixpath
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, unquote, urlsplit

MODES = ("302", "404", "slow", "truncate", "badsig", "normal")


class State:
    def __init__(self, root, verbose):
        self.root = os.path.realpath(root)
        self.verbose = verbose
        self.lock = threading.Lock()
        self.modes = {}  # path -> (mode, delay ms)
        self.calls = []

    def mode(self, path):
        with self.lock:
            return self.modes.get(path, ("normal", 0))

    def file_for(self, path):
        """The file below root for a URL path; None for anything outside it."""
        rel = posixpath.normpath(unquote(path)).lstrip("/")
        if rel.startswith("..") or "\0" in rel:
            return None
        full = os.path.realpath(os.path.join(self.root, rel))
        if full != self.root and not full.startswith(self.root + os.sep):
            return None
        return full if os.path.isfile(full) else None


def handler_for(state):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        server_version = "CorvaneDownloadServer/1"

        def log_message(self, fmt, *args):
            if state.verbose:
                sys.stderr.write("%s - %s\n" % (self.address_string(), fmt % args))

        def answer(self, status, body, ctype="text/plain; charset=utf-8", extra=None):
            self.send_response(status)
            self.send_header("Content-Type", ctype)
            self.send_header("Content-Length", str(len(body)))
            for key, value in (extra or {}).items():
                self.send_header(key, value)
            self.end_headers()
            self.wfile.write(body)

        def json(self, value):
            self.answer(200, json.dumps(value, ensure_ascii=False).encode("utf-8"),
                        "application/json; charset=utf-8")

        def control(self, path, query):
            if path == "/sim/calls":
                with state.lock:
                    self.json(list(state.calls))
            elif path == "/sim/reset":
                with state.lock:
                    state.modes.clear()
                    state.calls.clear()
                self.json({"ok": True})
            elif path == "/sim/mode":
                target = query.get("path", [""])[0]
                mode = query.get("mode", ["normal"])[0]
                delay = int(query.get("delay", ["5000"])[0] or 0)
                if not target.startswith("/") or mode not in MODES:
                    self.answer(400, b"bad mode request")
                    return
                with state.lock:
                    if mode == "normal":
                        state.modes.pop(target, None)
                    else:
                        state.modes[target] = (mode, delay)
                self.json({"ok": True})
            else:
                self.answer(404, b"no such control path")

        def do_GET(self):
            parts = urlsplit(self.path)
            path = parts.path
            if path.startswith("/sim/"):
                self.control(path, parse_qs(parts.query))
                return
            with state.lock:
                state.calls.append({"method": "GET", "path": path,
                                    "userAgent": self.headers.get("User-Agent", ""),
                                    "accept": self.headers.get("Accept", "")})
            mode, delay = state.mode(path)
            if mode == "302":
                self.answer(302, b"Found", extra={"Location": "http://127.0.0.1:1/moved" + path})
                return
            if mode == "404":
                self.answer(404, b"Not Found")
                return
            if path.endswith(".sig") and state.mode(path[:-4])[0] == "badsig":
                self.serve_bad_signature(path)
                return
            full = state.file_for(path)
            if full is None:
                self.answer(404, b"Not Found")
                return
            with open(full, "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(body)))
            if mode == "truncate":
                self.send_header("Connection", "close")
            self.end_headers()
            if mode == "slow":
                self.wfile.flush()
                time.sleep(delay / 1000.0)
            if mode == "truncate":
                self.wfile.write(body[: len(body) // 2])
                self.wfile.flush()
                self.close_connection = True
                return
            self.wfile.write(body)

        def serve_bad_signature(self, path):
            full = state.file_for(path)
            if full is None:
                self.answer(404, b"Not Found")
                return
            with open(full, "rb") as f:
                raw = f.read()
            try:
                sig = base64.b64decode(raw.strip(), validate=True)
            except (binascii.Error, ValueError):
                sig = raw
            if len(sig) != 64:
                sig = raw
            sig = bytearray(sig)
            sig[len(sig) // 2] ^= 0x01
            self.answer(200, base64.b64encode(bytes(sig)) + b"\n", "application/octet-stream")

    return Handler


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, help="folder whose files are served")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    if not os.path.isdir(args.root):
        sys.exit("no such folder: " + args.root)
    state = State(args.root, args.verbose)
    server = ThreadingHTTPServer((args.bind, args.port), handler_for(state))
    server.daemon_threads = True
    print("listening on http://%s:%d" % (args.bind, server.server_address[1]), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
