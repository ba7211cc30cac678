#!/usr/bin/env python3
"""A loopback HTTPS server for trials of the update check.

feed_server.py CERT KEY ROOT [PORT]: serves the files directly in ROOT over
TLS on 127.0.0.1, at PORT or else a free port, which it prints as the first
line of its output. A request for NAME while ROOT holds NAME.redirect
answers 301 with that file's text as its Location (the redirect the check
must refuse); a name that is not a file in ROOT is 404. Files are read at
each request, so a trial can change what a name serves. It ends when its
input closes, so it never outlives the test that started it.
"""
import http.server
import os
import ssl
import sys
import threading


def main():
    cert, key, root = sys.argv[1:4]
    port = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    root = os.path.realpath(root)

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_GET(self):
            name = self.path.split("?", 1)[0].lstrip("/")
            full = os.path.realpath(os.path.join(root, name))
            if "/" in name or os.path.dirname(full) != root:
                full = None
            if full and os.path.isfile(full + ".redirect"):
                with open(full + ".redirect") as f:
                    location = f.read().strip()
                self.send_response(301)
                self.send_header("Location", location)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            if not full or not os.path.isfile(full):
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            with open(full, "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/rss+xml")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Set-Cookie", "tracking=1")
            self.end_headers()
            self.wfile.write(body)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
