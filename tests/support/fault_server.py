#!/usr/bin/env python3
"""Local HTTP server for tests: serves one directory on 127.0.0.1 and misbehaves on request.

It is meant to be started by the C++ fixture (FaultServer.h), not by hand, although a person can
drive it from a terminal just as well. It is not a production server: one thread per connection,
whole files read into memory.

Files are served with an ETag and a Last-Modified (from the file's size and modification time)
and honour a single "Range: bytes=FIRST-[LAST]" with 206 and Content-Range; an "If-Range" that
is not the answer's ETag or Last-Modified gets the whole file (200) instead. A range that starts
at or beyond the end is answered 416.

Protocol with the fixture, one JSON object per line:
  stdout, once at start:   {"port": 41234}
  stdin -> stdout:         {"cmd": "fault", "path": "/a.bin", "fault": {...}}  -> {"ok": true}
                           {"cmd": "clear"}                                    -> {"ok": true}
                           {"cmd": "requests"}     -> {"ok": true, "requests": [...]}
                           {"cmd": "forget"}       (drops the request log)     -> {"ok": true}
                           {"cmd": "release", "path": "/a.bin"}  (answers held requests) -> {"ok": true}
                           {"cmd": "quit"}
  End of stdin stops the server too, so a test that crashes never leaves one behind, and the
  server ends itself after --lifetime seconds whatever happens.

A fault applies to one path (without the query), or to every path under a prefix when the path
ends in "*". Its fields, all optional:
  status        answer with this status code (body: "body" or a short text)
  body          answer with this text instead of the file (or the echo of a POST)
  content_type  Content-Type of that answer
  headers       extra response headers, {"Name": "value"}
  delay         seconds to wait before the status line
  stall         true: read the request, then never answer (until the client leaves)
  hold          true: wait with the answer until the fixture releases the path (or STOP, or
                60 s), so a test can order answers without leaning on the clock
  reset_after   send the headers and this many body bytes, then reset the connection
  short_by      declare the full Content-Length, send this many bytes less, then close
  corrupt       true: send bytes of the right length but with every byte changed
  drip_bytes    send the body in pieces of this many bytes ...
  drip_interval ... this many seconds apart
  close         true: close the connection after the answer (no keep-alive)
  ignore_range  true: answer a Range request with the whole file (200), as a server without
                range support does
  times         apply to the next N matching requests only, then the path behaves normally

Without a fault: GET and HEAD serve files under the root (404 when absent, never outside the
root); POST and PUT answer 200 with the request body echoed back.
"""

import argparse
import json
import os
import select
import socket
import ssl
import struct
import sys
import threading
import time
from email.utils import formatdate
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import unquote, urlsplit

STOP = threading.Event()
LOCK = threading.Lock()
FAULTS = {}      # path or "prefix*" -> fault dict (with a remaining "times" count)
REQUESTS = []    # log of every request, newest last
RELEASED = set()  # paths whose held requests may be answered
RELEASE = threading.Condition(LOCK)
MAX_LOGGED_BODY = 1 << 20


def find_fault(path):
    """Returns the fault for a path and uses up one of its `times`; None when there is none."""
    with LOCK:
        key = path if path in FAULTS else None
        if key is None:
            prefixes = [k for k in FAULTS if k.endswith("*") and path.startswith(k[:-1])]
            if prefixes:
                key = max(prefixes, key=len)
        if key is None:
            return None
        fault = FAULTS[key]
        times = fault.get("times")
        if times is not None:
            if times <= 1:
                del FAULTS[key]
            else:
                fault["times"] = times - 1
        return dict(fault)


def sleep_unless_stopped(seconds):
    return not STOP.wait(seconds) if seconds > 0 else not STOP.is_set()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "FaultServer/1"
    root = "."

    def log_message(self, format, *args):  # noqa: A002 - the base class names it so
        pass

    # --- request entry points ---
    def do_GET(self):
        self.handle_any(send_body=True)

    def do_HEAD(self):
        self.handle_any(send_body=False)

    def do_POST(self):
        self.handle_any(send_body=True)

    def do_PUT(self):
        self.handle_any(send_body=True)

    def do_DELETE(self):
        self.handle_any(send_body=True)

    def handle_any(self, send_body):
        body_in = self.read_request_body()
        split = urlsplit(self.path)
        self.record(split, body_in)
        fault = find_fault(split.path) or {}

        if fault.get("delay") and not sleep_unless_stopped(float(fault["delay"])):
            return self.drop()
        if fault.get("stall"):
            return self.stall()
        if fault.get("hold"):
            with RELEASE:
                RELEASE.wait_for(lambda: split.path in RELEASED or STOP.is_set(), timeout=60)

        status, body, content_type, headers = self.choose_answer(split.path, body_in, fault)
        if fault.get("corrupt"):
            body = bytes(b ^ 0xA5 for b in body)
        for name, value in (fault.get("headers") or {}).items():
            headers = [(n, v) for n, v in headers if n.lower() != name.lower()] + [(name, str(value))]
        if status == 200 and headers and not fault.get("ignore_range"):
            status, body, headers = self.apply_range(body, headers)
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        if fault.get("close") or fault.get("short_by") or "reset_after" in fault:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if not send_body:
            return

        if "reset_after" in fault:
            self.write_body(body[: int(fault["reset_after"])], fault)
            return self.reset()
        if fault.get("short_by"):
            keep = max(0, len(body) - int(fault["short_by"]))
            self.write_body(body[:keep], fault)
            return self.drop()
        self.write_body(body, fault)

    # --- pieces ---
    def read_request_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length > 0:
            return self.rfile.read(length)
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            data = bytearray()
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    self.rfile.readline()
                    return bytes(data)
                data += self.rfile.read(size)
                self.rfile.readline()
        return b""

    def record(self, split, body_in):
        entry = {
            "method": self.command,
            "path": split.path,
            "query": split.query,
            "headers": [[k, v] for k, v in self.headers.items()],
            "body_hex": body_in[:MAX_LOGGED_BODY].hex(),
            "client_port": self.client_address[1],
        }
        with LOCK:
            REQUESTS.append(entry)

    def choose_answer(self, path, body_in, fault):
        """Status, body, content type and the validators (a file's only) of the answer."""
        content_type = fault.get("content_type")
        if "body" in fault:
            return int(fault.get("status", 200)), fault["body"].encode("utf-8"), content_type or "text/plain; charset=utf-8", []
        if fault.get("status"):
            status = int(fault["status"])
            text = "%d %s\n" % (status, self.responses.get(status, ("",))[0])
            return status, text.encode("utf-8"), content_type or "text/plain; charset=utf-8", []
        if self.command in ("POST", "PUT"):
            return 200, body_in, content_type or self.headers.get("Content-Type") or "application/octet-stream", []
        found = self.read_file(path)
        if found is None:
            return 404, b"404 Not Found\n", "text/plain; charset=utf-8", []
        data, stat = found
        validators = [
            ("ETag", '"%x-%x"' % (stat.st_size, stat.st_mtime_ns)),
            ("Last-Modified", formatdate(stat.st_mtime, usegmt=True)),
        ]
        return 200, data, content_type or "application/octet-stream", validators

    def apply_range(self, body, headers):
        """The part of a file a Range asks for, when its If-Range (if any) still names it."""
        asked = self.headers.get("Range", "")
        if not asked.startswith("bytes=") or "," in asked:
            return 200, body, headers
        condition = self.headers.get("If-Range")
        if condition is not None and condition not in [v for n, v in headers if n in ("ETag", "Last-Modified")]:
            return 200, body, headers
        first, _, last = asked[len("bytes="):].partition("-")
        try:
            first = int(first)
            last = int(last) if last else len(body) - 1
        except ValueError:
            return 200, body, headers
        if first >= len(body) or last < first:
            return 416, b"", headers + [("Content-Range", "bytes */%d" % len(body))]
        last = min(last, len(body) - 1)
        return 206, body[first:last + 1], headers + [("Content-Range", "bytes %d-%d/%d" % (first, last, len(body)))]

    def read_file(self, path):
        root = os.path.realpath(self.root)
        full = os.path.realpath(os.path.join(root, unquote(path).lstrip("/")))
        if full != root and not full.startswith(root + os.sep):
            return None
        if not os.path.isfile(full):
            return None
        with open(full, "rb") as f:
            return f.read(), os.fstat(f.fileno())

    def write_body(self, body, fault):
        step = int(fault.get("drip_bytes") or 0)
        interval = float(fault.get("drip_interval") or 0)
        try:
            if step <= 0:
                self.wfile.write(body)
                return
            for start in range(0, len(body), step):
                self.wfile.write(body[start:start + step])
                self.wfile.flush()
                if start + step < len(body) and not sleep_unless_stopped(interval):
                    return
        except OSError:
            self.close_connection = True

    def stall(self):
        # Holds the connection open without a byte of answer until the client gives up.
        self.close_connection = True
        while not STOP.is_set():
            readable, _, _ = select.select([self.connection], [], [], 0.2)
            if readable:
                try:
                    if not self.connection.recv(1024, socket.MSG_PEEK):
                        return
                except OSError:
                    return

    def drop(self):
        self.close_connection = True
        try:
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def reset(self):
        # A zero linger time turns close into a TCP reset instead of an orderly end.
        self.close_connection = True
        try:
            self.wfile.flush()
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.rfile.close()
            self.connection.close()
        except OSError:
            pass


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 256

    def handle_error(self, request, client_address):
        pass  # a client that goes away mid-answer is normal here


def control_loop(server):
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        try:
            msg = json.loads(line)
            cmd = msg.get("cmd")
            reply = {"ok": True}
            if cmd == "fault":
                with LOCK:
                    FAULTS[msg["path"]] = dict(msg.get("fault") or {})
            elif cmd == "clear":
                with LOCK:
                    FAULTS.clear()
            elif cmd == "requests":
                with LOCK:
                    reply["requests"] = list(REQUESTS)
            elif cmd == "forget":
                with LOCK:
                    REQUESTS.clear()
            elif cmd == "release":
                with RELEASE:
                    RELEASED.add(msg["path"])
                    RELEASE.notify_all()
            elif cmd == "quit":
                break
            else:
                reply = {"ok": False, "error": "unknown command %r" % cmd}
        except (ValueError, KeyError, TypeError) as e:
            reply = {"ok": False, "error": str(e)}
        sys.stdout.write(json.dumps(reply) + "\n")
        sys.stdout.flush()
    STOP.set()
    with RELEASE:
        RELEASE.notify_all()
    server.shutdown()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=".", help="directory to serve")
    parser.add_argument("--port", type=int, default=0, help="0 picks a free port")
    parser.add_argument("--lifetime", type=float, default=600, help="seconds before it ends itself")
    parser.add_argument("--cert", help="PEM certificate: serve HTTPS")
    parser.add_argument("--key", help="PEM private key of --cert")
    args = parser.parse_args()

    Handler.root = args.root
    server = Server(("127.0.0.1", args.port), Handler)
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)

    def give_up():
        os._exit(3)

    timer = threading.Timer(args.lifetime, give_up)
    timer.daemon = True
    timer.start()

    thread = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True)
    thread.start()
    sys.stdout.write(json.dumps({"port": server.server_address[1]}) + "\n")
    sys.stdout.flush()
    control_loop(server)
    thread.join(timeout=5)
    server.server_close()


if __name__ == "__main__":
    main()
