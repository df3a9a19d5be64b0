#!/usr/bin/env python3
"""A small download service for tests and demos, on loopback only.

It serves packages the way the product's download service does: a short
address "/software/<id>" answers with a redirect to "/<md5>/<name>", the final
address reports the length on HEAD, honours Range with 206 and Content-Range,
and never compresses unless told to. Faults are injected on request, from the
command line, so that a test can script a misbehaving server:

  --drop-after N --drop-times K   close the connection after N body bytes,
                                  for the first K body requests
  --stall-after N --stall-times K stop sending after N body bytes and keep the
                                  connection open, for the first K requests
  --status CODE --status-times K  answer body requests with CODE (K times,
                                  0 = always); --status-get-only spares HEAD;
                                  --status-skip N spares the first N of them
  --ignore-range                  answer ranged requests with the whole body
  --fault-from OFFSET             drop and stall only requests whose range
                                  begins at OFFSET or later
  --folder TEXT                   redirect into folder TEXT instead of the md5
  --rate BYTES                    send at most BYTES per second per request
  --gzip                          compress the body when the client accepts it
  --no-length                     HEAD without Content-Length
  --drop-random SEED              with --drop-times: close each faulty body
                                  request at a random offset (seeded)
  --stall-before-status           read a request and never answer it, for the
                                  first --stall-status-times K requests
                                  (0 = always), the redirect included
  --length-lie MODE               Content-Length of HEAD and GET: "longer"
                                  (1000 more than the body, which then ends
                                  by closing), "shorter" (the package served
                                  as if it ended 1000 bytes early), "none" (no
                                  length, the body ends by closing)
  --get-no-length                 GET answers carry no Content-Length and end
                                  by closing (a drop then looks like the end)
  --bad-content-range             answer ranges with a Content-Range one byte
                                  off the bytes sent
  --redirect-loop                 /software/ID redirects to itself
  --redirect-to URL               /software/ID redirects to URL
  --html-error                    answer the package with status 200 and an
                                  HTML error page

Signatures: "<final address>.minisig" serves the package's minisign signature,
the file beside the package ("<package>.minisig") unless --signature names
another; without one it answers 404.

  --signature FILE                serve FILE as the signature
  --signature-fault KIND          serve a bad one: missing (404), truncated
                                  (its first half), wrong (a flipped bit in the
                                  signature), comment (an altered trusted
                                  comment), error-page (the right one, as the
                                  body of a 404 answer), stall (never answer)
  --redirect-to-http              with TLS: also listen for plain HTTP, and
                                  redirect the short address there
  --redirect-length               the short address's redirect announces the
                                  package's length, as a sloppy server might
  --host-redirects                redirect to the host the client asked for
                                  (its Host header) rather than the address
                                  the service listens on, as a virtual host
                                  does: a certificate for "localhost" then
                                  fits the whole way

The port it listens on is written to --port-file (and printed as the first
line of standard output). Every request is appended to --log-file as
"METHOD PATH RANGE ACCEPT-ENCODING", with "-" for a missing header.
"""

import argparse
import base64
import gzip
import hashlib
import http.server
import os
import random
import socket
import ssl
import sys
import threading
import time


class Package:
    def __init__(self, ident, path, folder):
        self.ident = ident
        self.path = path
        self.name = os.path.basename(path)
        self.folder = folder or file_md5(path)
        self.size = os.path.getsize(path)


def file_md5(path):
    digest = hashlib.md5()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


class Budget:
    """How many more requests a fault applies to; 0 at the start means always."""

    def __init__(self, times):
        self.left = times
        self.always = times == 0
        self.lock = threading.Lock()

    def take(self):
        with self.lock:
            if self.always:
                return True
            if self.left > 0:
                self.left -= 1
                return True
            return False


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "VantyxDownloadService/1.0"

    def log_message(self, *args):
        pass

    def record(self):
        opts = self.server.options
        if not opts.log_file:
            return
        line = "%s %s %s %s\n" % (
            self.command,
            self.path,
            self.headers.get("Range", "-"),
            self.headers.get("Accept-Encoding", "-"),
        )
        with self.server.log_lock:
            with open(opts.log_file, "a") as f:
                f.write(line)

    def do_HEAD(self):
        self.handle_request(head=True)

    def do_GET(self):
        self.handle_request(head=False)

    def base_url(self):
        scheme = "https" if self.server.tls else "http"
        asked = self.headers.get("Host", "")
        if self.server.options.host_redirects and valid_host(asked):
            return "%s://%s" % (scheme, asked)
        host, port = self.server.server_address[:2]
        return "%s://%s:%d" % (scheme, host, port)

    def handle_request(self, head):
        self.record()
        opts = self.server.options
        if opts.stall_before_status and self.server.faults["stall_status"].take():
            self.stall()
            return
        path = self.path.split("?", 1)[0]
        parts = [p for p in path.split("/") if p]
        packages = self.server.packages
        if len(parts) == 2 and parts[0] == "software" and parts[1] in packages:
            package = packages[parts[1]]
            base = self.server.plain_base or self.base_url()
            location = "%s/%s/%s" % (base, package.folder, package.name)
            if opts.redirect_loop:
                location = self.base_url() + self.path
            elif opts.redirect_to:
                location = opts.redirect_to
            self.send_response(302)
            self.send_header("Location", location)
            self.send_header("Content-Length", redirect_length(self, package, head))
            self.end_headers()
            return
        for package in packages.values():
            if parts == [package.folder, package.name]:
                self.serve_package(package, head)
                return
            if parts == [package.folder, package.name + ".minisig"]:
                serve_signature(self, package, head)
                return
        self.send_error_body(404)

    def send_error_body(self, code):
        body = b"not here\n"
        self.send_response(code)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def serve_package(self, package, head):
        opts = self.server.options
        faults = self.server.faults
        if (
            opts.status
            and (not head or not opts.status_get_only)
            and not self.server.spare_status()
            and faults["status"].take()
        ):
            self.send_error_body(opts.status)
            return
        if opts.html_error:
            page = HTML_ERROR_PAGE
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(page)))
            self.end_headers()
            if not head:
                self.wfile.write(page)
            return

        # A server that lies with a shorter length serves a package cut short.
        size = package.size - 1000 if opts.length_lie == "shorter" else package.size
        start, end = 0, size - 1
        ranged = False
        wanted = self.headers.get("Range")
        if wanted and not opts.ignore_range:
            parsed = parse_range(wanted, size)
            if parsed is None:
                self.send_response(416)
                self.send_header("Content-Range", "bytes */%d" % size)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            start, end = parsed
            ranged = True

        compress = opts.gzip and "gzip" in self.headers.get("Accept-Encoding", "")
        if compress:
            with open(package.path, "rb") as f:
                f.seek(start)
                body = gzip.compress(f.read(end - start + 1))
            length = len(body)
        else:
            body = None
            length = end - start + 1

        announced = length
        ends_by_closing = False
        if opts.length_lie == "longer":
            announced = length + 1000
            ends_by_closing = True
        elif opts.length_lie == "none":
            announced = None
            ends_by_closing = True
        elif opts.get_no_length and not head:
            announced = None
            ends_by_closing = True
        if head and opts.no_length:
            announced = None

        self.send_response(206 if ranged else 200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Accept-Ranges", "bytes")
        if compress:
            self.send_header("Content-Encoding", "gzip")
        if ranged:
            shift = 1 if opts.bad_content_range else 0
            self.send_header(
                "Content-Range", "bytes %d-%d/%d" % (start + shift, end + shift, size)
            )
        if announced is not None:
            self.send_header("Content-Length", str(announced))
        if ends_by_closing and not head:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if head:
            return

        targeted = start >= opts.fault_from
        drop_at = None
        if targeted and opts.drop_after is not None and faults["drop"].take():
            drop_at = opts.drop_after
        elif targeted and opts.drop_random is not None and length > 1 and faults["drop"].take():
            with self.server.random_lock:
                drop_at = self.server.random.randint(1, length - 1)
        stall_at = None
        if targeted and opts.stall_after is not None and faults["stall"].take():
            stall_at = opts.stall_after
        self.send_body(package, start, length, body, drop_at, stall_at)
        if ends_by_closing:
            self.wfile.flush()
            self.close_connection = True

    def send_body(self, package, start, length, body, drop_at, stall_at):
        opts = self.server.options
        sent = 0
        block = 64 * 1024
        began = time.monotonic()
        source = None if body is not None else open(package.path, "rb")
        try:
            if source:
                source.seek(start)
            while sent < length:
                limit = min(block, length - sent)
                for cut in (drop_at, stall_at):
                    if cut is not None and cut > sent:
                        limit = min(limit, cut - sent)
                if drop_at is not None and sent >= drop_at:
                    self.wfile.flush()
                    self.connection.shutdown(socket.SHUT_RDWR)
                    self.close_connection = True
                    return
                if stall_at is not None and sent >= stall_at:
                    self.wfile.flush()
                    self.stall()
                    return
                chunk = body[sent : sent + limit] if body is not None else source.read(limit)
                if not chunk:
                    break
                self.wfile.write(chunk)
                sent += len(chunk)
                if opts.rate:
                    due = began + sent / opts.rate
                    pause = due - time.monotonic()
                    if pause > 0:
                        self.wfile.flush()
                        time.sleep(pause)
            if drop_at is not None and sent >= drop_at and drop_at < length:
                self.connection.shutdown(socket.SHUT_RDWR)
                self.close_connection = True
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            self.close_connection = True
        finally:
            if source:
                source.close()

    def stall(self):
        # Keep the connection open without sending until the client gives up
        # or the service ends.
        self.close_connection = True
        self.connection.settimeout(1.0)
        deadline = time.monotonic() + 600
        while time.monotonic() < deadline:
            try:
                if not self.connection.recv(1024):
                    return
            except socket.timeout:
                continue
            except OSError:
                return


HTML_ERROR_PAGE = (
    b"<!DOCTYPE html>\n<html><head><title>Service unavailable</title></head>\n"
    b"<body><h1>Service unavailable</h1><p>The download service is busy. "
    b"Please try again later.</p>" + b"<!-- padding -->" * 20 + b"</body></html>\n"
)


def valid_host(text):
    """Whether a Host header is a plain "name:port" or "name" (nothing that
    would change the address's meaning when put in front of a path)."""
    return bool(text) and all(c.isalnum() or c in ".-:[]" for c in text)


def parse_range(text, size):
    if not text.startswith("bytes=") or "," in text:
        return None
    first, _, last = text[len("bytes=") :].partition("-")
    try:
        if first == "":
            count = int(last)
            start, end = max(0, size - count), size - 1
        else:
            start = int(first)
            end = int(last) if last else size - 1
    except ValueError:
        return None
    end = min(end, size - 1)
    if start > end or start >= size:
        return None
    return start, end


# --- Signatures ------------------------------------------------------------


def signature_text(package, options):
    """The signature file to serve for a package, faults applied; None: none."""
    path = options.signature or package.path + ".minisig"
    if options.signature_fault == "missing" or not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        data = f.read()
    fault = options.signature_fault
    if fault == "truncated":
        return data[: len(data) // 2]
    lines = data.split(b"\n")
    if fault == "wrong" and len(lines) > 1:
        raw = bytearray(base64.b64decode(lines[1]))
        raw[-1] ^= 1
        lines[1] = base64.b64encode(bytes(raw))
    elif fault == "comment" and len(lines) > 2:
        lines[2] = lines[2] + b" (altered)"
    return b"\n".join(lines)


def serve_signature(handler, package, head):
    if handler.server.options.signature_fault == "stall":
        handler.stall()
        return
    data = signature_text(package, handler.server.options)
    if data is None:
        handler.send_error_body(404)
        return
    error_page = handler.server.options.signature_fault == "error-page"
    handler.send_response(404 if error_page else 200)
    handler.send_header("Content-Type", "text/plain")
    handler.send_header("Content-Length", str(len(data)))
    handler.end_headers()
    if not head:
        handler.wfile.write(data)


def redirect_length(handler, package, head):
    if head and handler.server.options.redirect_length:
        return str(package.size)
    return "0"


def start_plain_listener(server, options):
    """A plain-HTTP twin of a TLS service; the base address of it."""
    plain = Server((options.bind, 0), Handler)
    for name in ("options", "packages", "log_lock", "faults"):
        setattr(plain, name, getattr(server, name))
    plain.tls = False
    plain.plain_base = None
    threading.Thread(target=plain.serve_forever, daemon=True).start()
    return "http://%s:%d" % plain.server_address[:2]


# ---------------------------------------------------------------------------


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def spare_status(self):
        """Whether this request is one that --status-skip spares."""
        with self.log_lock:
            if self.status_spared < self.options.status_skip:
                self.status_spared += 1
                return True
            return False


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--package", action="append", default=[],
                        help="FILE or ID=FILE; served behind /software/ID (default ID 195)")
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--port-file")
    parser.add_argument("--log-file")
    parser.add_argument("--tls-cert")
    parser.add_argument("--tls-key")
    parser.add_argument("--folder")
    parser.add_argument("--drop-after", type=int)
    parser.add_argument("--drop-times", type=int, default=1)
    parser.add_argument("--fault-from", type=int, default=0)
    parser.add_argument("--stall-after", type=int)
    parser.add_argument("--stall-times", type=int, default=1)
    parser.add_argument("--status", type=int)
    parser.add_argument("--status-times", type=int, default=0)
    parser.add_argument("--status-get-only", action="store_true")
    parser.add_argument("--status-skip", type=int, default=0)
    parser.add_argument("--ignore-range", action="store_true")
    parser.add_argument("--rate", type=int)
    parser.add_argument("--gzip", action="store_true")
    parser.add_argument("--no-length", action="store_true")
    parser.add_argument("--drop-random", type=int)
    parser.add_argument("--stall-before-status", action="store_true")
    parser.add_argument("--stall-status-times", type=int, default=0)
    parser.add_argument("--length-lie", choices=["longer", "shorter", "none"])
    parser.add_argument("--get-no-length", action="store_true")
    parser.add_argument("--bad-content-range", action="store_true")
    parser.add_argument("--redirect-loop", action="store_true")
    parser.add_argument("--redirect-to")
    parser.add_argument("--html-error", action="store_true")
    parser.add_argument("--signature")
    parser.add_argument("--signature-fault",
                        choices=["missing", "truncated", "wrong", "comment", "error-page",
                                 "stall"])
    parser.add_argument("--redirect-to-http", action="store_true")
    parser.add_argument("--redirect-length", action="store_true")
    parser.add_argument("--host-redirects", action="store_true")
    options = parser.parse_args()

    if not (options.bind.startswith("127.") or options.bind == "::1"):
        parser.error("the service only listens on loopback")

    packages = {}
    for entry in options.package:
        ident, sep, path = entry.partition("=")
        if not sep:
            ident, path = "195", entry
        packages[ident] = Package(ident, path, options.folder)

    server = Server((options.bind, options.port), Handler)
    server.options = options
    server.packages = packages
    server.log_lock = threading.Lock()
    server.status_spared = 0
    server.faults = {
        "drop": Budget(options.drop_times),
        "stall": Budget(options.stall_times),
        "status": Budget(options.status_times),
        "stall_status": Budget(options.stall_status_times),
    }
    server.random = random.Random(options.drop_random)
    server.random_lock = threading.Lock()
    server.tls = bool(options.tls_cert)
    if server.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(options.tls_cert, options.tls_key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    server.plain_base = None
    if options.redirect_to_http:
        server.plain_base = start_plain_listener(server, options)

    port = server.server_address[1]
    if options.port_file:
        temp = options.port_file + ".tmp"
        with open(temp, "w") as f:
            f.write("%d\n" % port)
        os.replace(temp, options.port_file)
    print(port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
