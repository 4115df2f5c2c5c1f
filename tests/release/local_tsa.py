#!/usr/bin/env python3
"""An RFC 3161 time-stamping service on 127.0.0.1 for the release test, answered by openssl ts.

    local_tsa.py FOLDER
FOLDER holds tsa.cnf, tsa.key and tsa.pem (the service's key and certificate). The service
takes a free port, writes its number to FOLDER/port once it listens, and answers each POST of
a time-stamp query with openssl's reply, until it is ended.
"""
import http.server
import pathlib
import subprocess
import sys
import tempfile

folder = pathlib.Path(sys.argv[1])


class TimeStamping(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers["Content-Length"]))
        with tempfile.TemporaryDirectory(dir=folder) as work:
            query_file = pathlib.Path(work, "query.tsq")
            reply_file = pathlib.Path(work, "reply.tsr")
            query_file.write_bytes(query)
            made = subprocess.run(
                ["openssl", "ts", "-reply", "-config", folder / "tsa.cnf",
                 "-queryfile", query_file, "-inkey", folder / "tsa.key",
                 "-signer", folder / "tsa.pem", "-out", reply_file],
                capture_output=True)
            if made.returncode != 0:
                sys.stderr.write(made.stderr.decode(errors="replace"))
                self.send_error(500, "openssl ts -reply failed")
                return
            reply = reply_file.read_bytes()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)


server = http.server.HTTPServer(("127.0.0.1", 0), TimeStamping)
(folder / "port").write_text(str(server.server_address[1]))
server.serve_forever()
