#!/usr/bin/env python3
"""Local stand-in for the maker's download server, for tests.

  server.py start --state DIR [--root DIR] [--lifetime SECONDS]
  server.py stop --state DIR

`start` makes a throw-away certificate authority and server certificates in DIR, starts
the servers in the background on 127.0.0.1 and returns once they listen. DIR/ports.ini
then holds the ports:

  [ports]
  http=...             plain HTTP
  https=...            HTTPS, certificate for 127.0.0.1/localhost from DIR/ca.der
  https_untrusted=...  HTTPS, certificate from an authority nobody trusts
  https_wrongname=...  HTTPS, certificate from DIR/ca.der but for another host name
  proxy=...            HTTP proxy (GET and CONNECT to loopback only) logging to DIR/proxy.log

Every server answers:
  /<path>                          a file below the root folder (DIR/root by default)
  /_test/status/<code>             that status with a short body
  /_test/empty                     200 with an empty body
  /_test/chunked/<bytes>           200, chunked, no length, <bytes> of pattern
  /_test/pattern/<bytes>           200 with a length, <bytes> of pattern
  /_test/redirect/<n>              302 to /_test/redirect/<n-1>; 0 answers 200
  /_test/slow/<bytes>/<per-second> 200 with a length, the pattern trickled out
  /_test/endless                   200, no length, pattern until the client hangs up
  /_test/length/<announced>/<bytes> 200 announcing any length (digits, maybe a sign), <bytes> of
                                   pattern sent, then closed
  /_test/goto/<server>/<path>      302 to /<path> on another of the servers above (ports.ini key)
  /_test/cut/<bytes>/<path>        the first <bytes> of the file at /<path>, no length, then closed
                                   (a server that stops early: the client cannot tell)
  /_test/short/<bytes>/<path>      the same with the file's whole length announced (a connection
                                   lost on the way)
  /_test/gzip/<path>               the file at /<path> gzip-compressed, whatever the request accepts
  /_test/header/<bytes>[/<path>]   the file at /<path> (or "arrived") behind a header line of
                                   <bytes> bytes
Pattern byte i is i % 251; <bytes> above 16 MiB are refused with 400.

The servers stop on `stop` or by themselves after --lifetime seconds (default 900).

To run the components manager against it, put the catalogue under the root folder
(install/update.xml, install/icons/...) and set QLNUPD_SERVER=http://127.0.0.1:<http port>.
"""

import argparse
import base64
import gzip
import http.client
import http.server
import os
import select
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

LOOPBACK = "127.0.0.1"
MAX_PROXIED_BODY = 64 * 1024 * 1024
MAX_TEST_BODY = 16 * 1024 * 1024
# An endless body still ends here, should a client never hang up.
MAX_ENDLESS_BODY = 4 * 1024 * 1024 * 1024
CONNECTION_IDLE_SECONDS = 60


def pattern(start, count):
    return bytes((start + i) % 251 for i in range(count))


# --- certificates -------------------------------------------------------------------

def openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def make_authority(state, name):
    key, pem = os.path.join(state, name + ".key"), os.path.join(state, name + ".pem")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", pem,
            "-days", "3", "-subj", "/CN=qlnupd test authority " + name,
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("x509", "-in", pem, "-outform", "DER", "-out", os.path.join(state, name + ".der"))
    return key, pem


def make_server_cert(state, name, authority, alt_names):
    ca_key, ca_pem = authority
    key, csr, pem = (os.path.join(state, name + ext) for ext in (".key", ".csr", ".pem"))
    ext = os.path.join(state, name + ".ext")
    with open(ext, "w") as f:
        f.write("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\n"
                "extendedKeyUsage=serverAuth\nsubjectAltName=" + alt_names + "\n")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=" + name)
    openssl("x509", "-req", "-in", csr, "-CA", ca_pem, "-CAkey", ca_key, "-CAcreateserial",
            "-days", "2", "-extfile", ext, "-out", pem)
    return pem, key


def make_certificates(state):
    trusted = make_authority(state, "ca")
    untrusted = make_authority(state, "untrusted-ca")
    loopback = "DNS:localhost,IP:127.0.0.1"
    return {
        "https": make_server_cert(state, "server", trusted, loopback),
        "https_untrusted": make_server_cert(state, "server-untrusted", untrusted, loopback),
        "https_wrongname": make_server_cert(state, "server-wrongname", trusted, "DNS:wrong.invalid"),
    }


# --- handlers -----------------------------------------------------------------------

class QuietServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # Refused handshakes and clients that hang up are part of the tests.
        exc = sys.exc_info()[1]
        if not isinstance(exc, (ssl.SSLError, ConnectionError, TimeoutError, OSError)):
            super().handle_error(request, client_address)


class DownloadHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = CONNECTION_IDLE_SECONDS
    root = "."

    def log_message(self, format, *args):
        sys.stderr.write("%s %s\n" % (self.server.name, format % args))

    def send_body(self, status, body, content_type="application/octet-stream"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def do_HEAD(self):
        self.do_GET()

    def do_GET(self):
        path = urllib.parse.urlsplit(self.path).path
        parts = [p for p in path.split("/") if p]
        if parts[:1] == ["_test"]:
            self.answer_test(parts[1:])
        else:
            self.answer_file(parts)

    def answer_test(self, args):
        if args[:1] == ["goto"] and len(args) >= 2:
            return self.send_goto(args[1], "/".join(args[2:]))
        if args[:1] == ["length"] and len(args) == 3 and args[1].lstrip("-").isdigit() and args[2].isdigit():
            return self.send_announced(args[1], int(args[2]))
        if args[:1] in (["cut"], ["short"]) and len(args) >= 3 and args[1].isdigit():
            return self.send_cut(int(args[1]), args[2:], announce=args[0] == "short")
        if args[:1] == ["gzip"] and len(args) >= 2:
            return self.send_gzipped(args[1:])
        if args[:1] == ["header"] and len(args) >= 2 and args[1].isdigit():
            return self.send_large_header(int(args[1]), args[2:])
        try:
            kind, numbers = args[0], [int(a) for a in args[1:]]
        except (IndexError, ValueError):
            return self.send_body(400, b"bad test request\n", "text/plain")
        # A body is built or streamed from the number: it must not exhaust memory or run on.
        if kind in ("pattern", "chunked", "slow") and numbers and not 0 <= numbers[0] <= MAX_TEST_BODY:
            return self.send_body(400, b"body too large\n", "text/plain")
        if kind == "status" and len(numbers) == 1 and 200 <= numbers[0] <= 599:
            self.send_body(numbers[0], b"status %d\n" % numbers[0], "text/plain")
        elif kind == "empty":
            self.send_body(200, b"")
        elif kind == "pattern" and len(numbers) == 1:
            self.send_body(200, pattern(0, numbers[0]))
        elif kind == "chunked" and len(numbers) == 1:
            self.send_chunked(numbers[0])
        elif kind == "redirect" and len(numbers) == 1:
            self.send_redirect(numbers[0])
        elif kind == "slow" and len(numbers) == 2 and numbers[1] > 0:
            self.send_slowly(numbers[0], numbers[1])
        elif kind == "endless" and not numbers:
            self.send_endless()
        else:
            self.send_body(404, b"no such test\n", "text/plain")

    def send_chunked(self, total):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        sent = 0
        while sent < total and not self.server.stopping.is_set():
            piece = pattern(sent, min(1000, total - sent))
            self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            sent += len(piece)
        self.wfile.write(b"0\r\n\r\n")

    def send_redirect(self, remaining):
        if remaining <= 0:
            return self.send_body(200, b"arrived\n", "text/plain")
        self.send_response(302)
        self.send_header("Location", "/_test/redirect/%d" % (remaining - 1))
        self.send_header("Content-Length", "0")
        self.end_headers()

    def send_goto(self, server, path):
        port = self.server.ports.get(server)
        if port is None:
            return self.send_body(404, b"no such server\n", "text/plain")
        scheme = "https" if server.startswith("https") else "http"
        self.send_response(302)
        self.send_header("Location", "%s://%s:%d/%s" % (scheme, LOOPBACK, port, path))
        self.send_header("Content-Length", "0")
        self.end_headers()

    def send_announced(self, announced, sent):
        if sent > MAX_TEST_BODY:
            return self.send_body(400, b"body too large\n", "text/plain")
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", announced)
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(pattern(0, sent))
        self.close_connection = True

    def send_endless(self):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Connection", "close")
        self.end_headers()
        block = pattern(0, 251 * 256)
        sent = 0
        while sent < MAX_ENDLESS_BODY and not self.server.stopping.is_set():
            self.wfile.write(block)
            sent += len(block)
        self.close_connection = True

    def send_slowly(self, total, per_second):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(total))
        self.end_headers()
        # Ten pieces a second; a client that hangs up ends the loop with an error.
        piece = max(1, per_second // 10)
        sent = 0
        while sent < total and not self.server.stopping.is_set():
            data = pattern(sent, min(piece, total - sent))
            self.wfile.write(data)
            self.wfile.flush()
            sent += len(data)
            time.sleep(0.1)
        self.close_connection = True

    def root_file(self, parts):
        """The file below the root folder that the path parts name, or None."""
        root = os.path.realpath(self.root)
        try:
            path = os.path.realpath(os.path.join(root, *[urllib.parse.unquote(p) for p in parts]))
        except ValueError:  # an escaped zero byte
            return None
        if not path.startswith(root + os.sep) or not os.path.isfile(path):
            return None
        return path

    def read_root_file(self, parts):
        """The bytes of a file below the root folder, or None (and a 404 or 400 sent)."""
        path = self.root_file(parts)
        if path is None:
            self.send_body(404, b"not found\n", "text/plain")
            return None
        if os.path.getsize(path) > MAX_TEST_BODY:
            self.send_body(400, b"body too large\n", "text/plain")
            return None
        with open(path, "rb") as f:
            return f.read()

    def send_cut(self, count, parts, announce):
        data = self.read_root_file(parts)
        if data is None:
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if announce:
            self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data[:count])
        self.close_connection = True

    def send_gzipped(self, parts):
        data = self.read_root_file(parts)
        if data is None:
            return
        body = gzip.compress(data)
        self.send_response(200)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def send_large_header(self, size, parts):
        if size > MAX_TEST_BODY:
            return self.send_body(400, b"header too large\n", "text/plain")
        body = b"arrived\n"
        if parts:
            body = self.read_root_file(parts)
            if body is None:
                return
        self.send_response(200)
        self.send_header("X-Padding", "a" * size)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def answer_file(self, parts):
        path = self.root_file(parts)
        if path is None:
            return self.send_body(404, b"not found\n", "text/plain")
        with open(path, "rb") as f:
            size = os.fstat(f.fileno()).st_size
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(size))
            self.end_headers()
            if self.command != "HEAD":
                # Large files (the benchmark's) go out without passing through memory whole.
                self.connection.sendfile(f)


class ProxyHandler(http.server.BaseHTTPRequestHandler):
    """Forwards to loopback only, and writes one line per request to the log."""
    protocol_version = "HTTP/1.1"
    timeout = CONNECTION_IDLE_SECONDS
    log_path = None
    log_lock = threading.Lock()

    def log_message(self, format, *args):
        sys.stderr.write("proxy %s\n" % (format % args))

    def record(self):
        user = ""
        credentials = self.headers.get("Proxy-Authorization", "")
        if credentials.lower().startswith("basic "):
            try:
                user = base64.b64decode(credentials[6:]).decode("utf-8", "replace").split(":", 1)[0]
            except ValueError:
                user = "?"
        with self.log_lock, open(self.log_path, "a") as log:
            log.write("%s %s user=%s\n" % (self.command, self.path, user))

    def refuse(self, status, text):
        self.send_response(status)
        self.send_header("Content-Length", str(len(text)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(text)
        self.close_connection = True

    def do_CONNECT(self):
        self.record()
        host, _, port = self.path.rpartition(":")
        if host not in (LOOPBACK, "localhost") or not port.isdigit():
            return self.refuse(403, b"loopback only\n")
        try:
            upstream = socket.create_connection((LOOPBACK, int(port)), timeout=10)
        except OSError:
            return self.refuse(502, b"cannot connect\n")
        self.send_response(200, "Connection established")
        self.end_headers()
        self.close_connection = True
        with upstream:
            ends = [self.connection, upstream]
            while True:
                readable, _, _ = select.select(ends, [], [], CONNECTION_IDLE_SECONDS)
                if not readable:
                    return
                for end in readable:
                    data = end.recv(65536)
                    if not data:
                        return
                    (upstream if end is self.connection else self.connection).sendall(data)

    def do_GET(self):
        self.record()
        try:
            target = urllib.parse.urlsplit(self.path)
            port = target.port or 80
        except ValueError:
            return self.refuse(400, b"bad target\n")
        if target.scheme != "http" or target.hostname not in (LOOPBACK, "localhost"):
            return self.refuse(403, b"loopback only\n")
        headers = {k: v for k, v in self.headers.items()
                   if k.lower() not in ("proxy-authorization", "proxy-connection", "connection", "host")}
        upstream = http.client.HTTPConnection(LOOPBACK, port, timeout=CONNECTION_IDLE_SECONDS)
        try:
            upstream.request("GET", target.path + ("?" + target.query if target.query else ""), headers=headers)
            response = upstream.getresponse()
            body = response.read(MAX_PROXIED_BODY + 1)
        except (OSError, http.client.HTTPException):
            return self.refuse(502, b"upstream failed\n")
        finally:
            upstream.close()
        # A cut-off body must not pass for the whole one.
        if len(body) > MAX_PROXIED_BODY:
            return self.refuse(502, b"upstream body too large\n")
        self.send_response(response.status, response.reason)
        for key, value in response.getheaders():
            if key.lower() not in ("transfer-encoding", "content-length", "connection"):
                self.send_header(key, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


# --- commands -----------------------------------------------------------------------

def serve(state, root, lifetime):
    certificates = make_certificates(state)
    stopping = threading.Event()
    DownloadHandler.root = root
    ProxyHandler.log_path = os.path.join(state, "proxy.log")
    open(ProxyHandler.log_path, "w").close()

    servers = {}
    for name in ("http", "https", "https_untrusted", "https_wrongname", "proxy"):
        handler = ProxyHandler if name == "proxy" else DownloadHandler
        server = QuietServer((LOOPBACK, 0), handler)
        server.name, server.stopping = name, stopping
        if name in certificates:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(*certificates[name])
            # The handshake then happens on the connection's own thread, not in accept().
            server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
        servers[name] = server
    ports = {name: server.server_address[1] for name, server in servers.items()}
    for server in servers.values():
        server.ports = ports

    for server in servers.values():
        threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True).start()

    ports = os.path.join(state, "ports.ini")
    with open(ports + ".tmp", "w") as f:
        f.write("[ports]\n")
        for name, server in servers.items():
            f.write("%s=%d\n" % (name, server.server_address[1]))
    os.replace(ports + ".tmp", ports)

    signal.signal(signal.SIGTERM, lambda *_: stopping.set())
    stopping.wait(lifetime)
    stopping.set()
    for server in servers.values():
        server.shutdown()
        server.server_close()
    try:
        os.remove(ports)
    except OSError:
        pass


def start(state, root, lifetime):
    stop(state)
    os.makedirs(state, exist_ok=True)
    os.makedirs(root, exist_ok=True)
    ports = os.path.join(state, "ports.ini")
    if os.path.exists(ports):
        os.remove(ports)
    with open(os.path.join(state, "server.log"), "w") as log:
        process = subprocess.Popen(
            [sys.executable, os.path.abspath(__file__), "serve", "--state", state, "--root", root,
             "--lifetime", str(lifetime)],
            stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True, close_fds=True)
    with open(os.path.join(state, "server.pid"), "w") as f:
        f.write(str(process.pid))
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        if os.path.exists(ports):
            print("stand-in server %d listening; ports in %s" % (process.pid, ports))
            return 0
        if process.poll() is not None:
            break
        time.sleep(0.1)
    sys.stderr.write("stand-in server did not start; see %s\n" % os.path.join(state, "server.log"))
    stop(state)
    return 1


def stop(state):
    pid_file = os.path.join(state, "server.pid")
    try:
        with open(pid_file) as f:
            pid = int(f.read().strip())
    except (OSError, ValueError):
        return 0
    os.remove(pid_file)
    # Only a process that is still this script: the number may have been reused.
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            if os.path.basename(__file__).encode() not in f.read():
                return 0
    except OSError:
        return 0
    os.kill(pid, signal.SIGTERM)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        try:
            with open("/proc/%d/stat" % pid) as f:
                if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                    return 0
        except OSError:
            return 0
        time.sleep(0.1)
    os.kill(pid, signal.SIGKILL)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=("start", "stop", "serve"))
    parser.add_argument("--state", required=True)
    parser.add_argument("--root")
    parser.add_argument("--lifetime", type=float, default=900)
    args = parser.parse_args()
    state = os.path.abspath(args.state)
    root = os.path.abspath(args.root or os.path.join(state, "root"))
    if args.command == "start":
        return start(state, root, args.lifetime)
    if args.command == "stop":
        return stop(state)
    serve(state, root, args.lifetime)
    return 0


if __name__ == "__main__":
    sys.exit(main())
