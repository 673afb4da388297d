#!/usr/bin/env python3
"""Peak resident memory of tarvelo-host when a device sends replies without end.

A stub device on 127.0.0.1 answers the sign-in and its two reads, then answers every
other request with a chunked body that never ends; a TLS copy of it stands in for the
movie service. For each command (alone, and several at once) the host is signed in,
sent the calls, and measured with /usr/bin/time; the table gives its peak above the
figure of a host that only signed in. Run it inside a network namespace:

    tools/netns.sh tools/reply-peaks.py --host build/release/tarvelo-host
"""

import argparse
import json
import os
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time

SMALL = {
    "auth.cgi": '{"success":true,"data":{"sid":"s1","synotoken":"t1"}}',
    "SYNO.Core.System.Utilization": '{"success":true,"data":{}}',
    "SYNO.DSM.Info": '{"success":true,"data":{"model":"stub"}}',
}
HEAD = b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
FIRST = b"100000\r\n[" + b" " * (0x100000 - 1) + b"\r\n"
CHUNK = b"100000\r\n" + b" " * 0x100000 + b"\r\n"


def read_request(connection, pending):
    while b"\r\n\r\n" not in pending:
        data = connection.recv(65536)
        if not data:
            return None, b""
        pending += data
    head, pending = pending.split(b"\r\n\r\n", 1)
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value)
    while len(pending) < length:
        data = connection.recv(65536)
        if not data:
            return None, b""
        pending += data
    return head + b"\r\n\r\n" + pending[:length], pending[length:]


def serve(connection):
    pending = b""
    try:
        while True:
            request, pending = read_request(connection, pending)
            if request is None:
                return
            text = request.decode(errors="replace")
            small = next((body for key, body in SMALL.items() if key in text), None)
            if small is not None:
                connection.sendall(("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: %d\r\n\r\n%s"
                                    % (len(small), small)).encode())
                continue
            connection.sendall(HEAD + FIRST)
            while True:
                connection.sendall(CHUNK)
    except OSError:
        pass
    finally:
        connection.close()


def listen(context=None):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)

    def accept():
        while True:
            connection, _ = listener.accept()
            if context:
                try:
                    connection = context.wrap_socket(connection, server_side=True)
                except OSError:
                    continue
            threading.Thread(target=serve, args=(connection,), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    return listener.getsockname()[1]


def call_line(command, index):
    args = {
        "photo_get_thumbnail": {"request": {"id": index, "cache_key": "k%d" % index}},
        "media_get_thumbnail_url": {"path": "/video/%d.mp4" % index},
        "media_proxy_stream": {"path": "/video/%d.mp4" % index},
        "docker_list": {},
        "tmdb_search": {"query": "film %d" % index},
    }[command]
    return json.dumps({"id": index, "cmd": command, "args": args})


def peak_kib(host, device_port, environment, command, count):
    sign_in = {"id": 0, "cmd": "nas_login",
               "args": {"request": {"address": "http://127.0.0.1:%d" % device_port, "username": "a", "password": "b"}}}
    run = subprocess.Popen(["/usr/bin/time", "-f", "peak_kib=%M", host], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, env=environment, text=True)
    run.stdin.write(json.dumps(sign_in) + "\n")
    run.stdin.flush()
    run.stdout.readline()
    for index in range(1, count + 1):
        run.stdin.write(call_line(command, index) + "\n")
    run.stdin.close()
    answers = [json.loads(line) for line in run.stdout]
    errors = run.stderr.read()
    run.wait()
    peak = int(errors.rsplit("peak_kib=", 1)[1].split()[0])
    refused = sorted({answer.get("error", "answered") for answer in answers})
    return peak, refused


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="build/release/tarvelo-host")
    options = parser.parse_args()
    work = tempfile.mkdtemp()
    certificate, key = os.path.join(work, "cert.pem"), os.path.join(work, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", certificate,
                    "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"],
                   check=True, capture_output=True)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    device_port = listen()
    movie_port = listen(context)
    environment = dict(os.environ, TARVELO_CA_FILE=certificate, TARVELO_TMDB_HOST="127.0.0.1:%d" % movie_port,
                       TARVELO_TMDB_API_KEY="0123456789abcdef0123456789abcdef")
    time.sleep(0.2)
    idle, _ = peak_kib(options.host, device_port, environment, "docker_list", 0)
    print("host signed in, idle: %.1f MiB" % (idle / 1024))
    print("| command | calls | answer | peak above idle |")
    print("|---|---|---|---|")
    for command, count in [("docker_list", 1), ("media_proxy_stream", 1), ("media_proxy_stream", 4),
                           ("photo_get_thumbnail", 1), ("photo_get_thumbnail", 8), ("media_get_thumbnail_url", 1),
                           ("media_get_thumbnail_url", 8), ("tmdb_search", 1), ("tmdb_search", 8)]:
        peak, refused = peak_kib(options.host, device_port, environment, command, count)
        print("| %s | %d | %s | %.1f MiB |" % (command, count, " / ".join(refused), (peak - idle) / 1024))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
