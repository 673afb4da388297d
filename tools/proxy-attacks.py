#!/usr/bin/env python3
"""Hostile local clients against tarvelo-host's media proxy, with the host's memory.

    tools/netns.sh tools/proxy-attacks.py [build/release]

Starts fake-nas and tarvelo-host (1024 descriptors, as a desktop session gives), signs
the host in, and tries two attacks, each reported with the host's resident memory
(peak and after) and whether the page's stream and a store save still answer:
  heads    8 connections, each sending 64 MiB of 8 KB header lines without a token
  trickle  1,019 connections, each sending a byte of its head every 2 s for 20 s
"""
import json, os, resource, select, socket, subprocess, sys, tempfile, threading, time

build = sys.argv[1] if len(sys.argv) > 1 else "build/release"


def status(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def limit_descriptors():
    resource.setrlimit(resource.RLIMIT_NOFILE, (1024, 1024))


home = tempfile.mkdtemp(prefix="proxy-attacks-")
nas = subprocess.Popen([f"{build}/fake-nas", "--demo", "--https-port", "15001", "--http-port", "15000"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(1)
token_file = os.path.join(home, "proxy-token")
host = subprocess.Popen([f"{build}/tarvelo-host", "--proxy-token-file", token_file], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                        stderr=subprocess.PIPE, env={**os.environ, "HOME": home}, preexec_fn=limit_descriptors)
port = None
while port is None:
    line = host.stderr.readline().decode()
    if not line:
        sys.exit("tarvelo-host ended before its proxy started")
    if "Media proxy started on http://localhost:" in line:
        port = int(line.rsplit(":", 1)[1])
with open(token_file) as f:  # written before the proxy starts
    token = f.read().strip()
threading.Thread(target=lambda: [None for _ in iter(host.stderr.readline, b"")], daemon=True).start()
calls = 0


def call(command, args):
    global calls
    calls += 1
    host.stdin.write((json.dumps({"id": calls, "cmd": command, "args": args}) + "\n").encode())
    host.stdin.flush()
    return json.loads(host.stdout.readline())


signed_in = call("nas_login", {"request": {"address": "127.0.0.1:15001", "username": "demo", "password": "demo"}})
assert signed_in.get("ok", {}).get("success"), signed_in
files = call("media_scan_folder", {"folderPath": "/video"})
path = files["ok"]["videos"][0]["path"] if files.get("ok", {}).get("videos") else "/video/clip.mp4"


def page_stream():
    """The page's own stream request: the status and the body's size, or the failure."""
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
            from urllib.parse import quote
            s.sendall(f"GET /stream?path={quote(path, safe='')}&token={token} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
                      "Connection: close\r\n\r\n".encode())
            reply = b""
            while chunk := s.recv(65536):
                reply += chunk
            return reply.split(b"\r\n", 1)[0].decode() + f" ({len(reply)} bytes)"
    except OSError as error:
        return f"failed: {error}"


def report(name, peak_kib, before_kib):
    after = status(host.pid, "VmRSS")
    stream = page_stream()
    saved = call("secure_save", {"userUid": "attack", "key": "k", "data": "v"})
    print(f"{name}: host RSS before {before_kib / 1024:.1f} MiB, peak {peak_kib / 1024:.1f} MiB, after {after / 1024:.1f} MiB; "
          f"threads now {status(host.pid, 'Threads')}; stream: {stream}; secure_save: {json.dumps(saved)}", flush=True)


def sampled(work):
    peak = [status(host.pid, "VmRSS"), status(host.pid, "Threads")]
    done = threading.Event()

    def sample():
        while not done.is_set():
            peak[0] = max(peak[0], status(host.pid, "VmRSS"))
            peak[1] = max(peak[1], status(host.pid, "Threads"))
            time.sleep(0.01)
    sampler = threading.Thread(target=sample)
    sampler.start()
    result = work()
    done.set()
    sampler.join()
    print(f"  (at most {peak[1]} threads in the host)", flush=True)
    return peak[0], result


def heads():
    line = b"X-Filler: " + b"a" * (8 * 1024 - 12) + b"\r\n"
    block = line * 128

    def one():
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
                s.sendall(f"GET /stream HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n".encode())
                for _ in range(64 * 1024 * 1024 // len(block)):
                    s.sendall(block)
        except OSError:
            pass
    threads = [threading.Thread(target=one) for _ in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


def trickle():
    clients = []
    for _ in range(1019):
        try:
            clients.append(socket.create_connection(("127.0.0.1", port), timeout=10))
        except OSError:
            break
    head = b"GET /stream?path=x HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + b"s" * 64
    during = None
    for step in range(10):
        for s in clients:
            try:
                s.send(head[step:step + 1])
            except OSError:
                pass
        if step == 5:
            during = (page_stream(), call("secure_save", {"userUid": "attack", "key": "d", "data": "v"}))
        time.sleep(2)
    for s in clients:
        s.close()
    return len(clients), during


before = status(host.pid, "VmRSS")
peak, _ = sampled(heads)
report("heads (8 x 64 MiB of 8 KB header lines)", peak, before)
before = status(host.pid, "VmRSS")
peak, (opened, during) = sampled(trickle)
print(f"trickle during the attack: stream: {during[0]}; secure_save: {json.dumps(during[1])}")
report(f"trickle ({opened} clients, a byte every 2 s for 20 s)", peak, before)
host.stdin.close()
host.wait()
nas.terminate()
nas.wait()
