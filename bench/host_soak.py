#!/usr/bin/env python3
"""Resident memory of tarvelo-host under hours of use, in minutes.

Starts fake-nas --demo and tarvelo-host, signs in, and runs callers that each go round
every read of the demo device, a few writes (a folder made, renamed and deleted; a
store slot saved and loaded; an album made and deleted), streams with seeks and
thumbnails through the media proxy; one caller also signs out and in again each round.
It reports the host's resident memory (VmRSS) after the first minute and at the end,
and their ratio (goal: at most 1.5). Bounded in time (--minutes) and in rounds
(--rounds); run it inside a network namespace, beside nothing else that matters:

    tools/netns.sh bench/host_soak.py --build build/release --minutes 20
"""

import argparse
import http.client
import json
import os
import subprocess
import sys
import tempfile
import threading
import time

parser = argparse.ArgumentParser()
parser.add_argument("--build", default="build/release")
parser.add_argument("--minutes", type=float, default=20.0)
parser.add_argument("--first", type=float, default=60.0, help="seconds of the first figure")
parser.add_argument("--callers", type=int, default=8)
parser.add_argument("--rounds", type=int, default=100000, help="rounds per caller at most")
options = parser.parse_args()

HTTPS, HTTP = 15101, 15100
home = tempfile.mkdtemp(prefix="host-soak-")
nas = subprocess.Popen([f"{options.build}/fake-nas", "--demo", "--https-port", str(HTTPS), "--http-port", str(HTTP)],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
host = subprocess.Popen([f"{options.build}/tarvelo-host"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                        stderr=subprocess.PIPE, env={**os.environ, "HOME": home, "XDG_CONFIG_HOME": home + "/config"})
proxy_port = token = None
while proxy_port is None or token is None:
    line = host.stderr.readline().decode()
    if not line:
        sys.exit("tarvelo-host ended before its media proxy started")
    if "Media proxy started on http://localhost:" in line:
        proxy_port = int(line.rsplit(":", 1)[1])
    if "Media proxy token " in line:
        token = line.rsplit(" ", 1)[1].strip()
threading.Thread(target=lambda: [None for _ in iter(host.stderr.readline, b"")], daemon=True).start()


class Host:
    """Calls from many threads at once, answers matched by id."""

    def __init__(self, process):
        self.process = process
        self.lock = threading.Lock()
        self.next_id = 0
        self.waiting = {}
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in iter(self.process.stdout.readline, b""):
            answer = json.loads(line)
            slot = self.waiting.pop(answer.get("id"), None)
            if slot:
                slot[1] = answer
                slot[0].set()

    def call(self, command, args=None):
        with self.lock:
            self.next_id += 1
            slot = [threading.Event(), None]
            self.waiting[self.next_id] = slot
            self.process.stdin.write((json.dumps({"id": self.next_id, "cmd": command, "args": args or {}}) + "\n").encode())
            self.process.stdin.flush()
        if not slot[0].wait(600):
            sys.exit(f"no answer to {command}")
        return slot[1]


core = Host(host)
sign_in = {"request": {"address": f"127.0.0.1:{HTTPS}", "username": "demo", "password": "demo"}}
for _ in range(50):  # the device may still be starting
    signed = core.call("nas_login", sign_in)
    if signed.get("ok", {}).get("success"):
        break
    time.sleep(0.2)
else:
    sys.exit(f"sign-in failed: {signed}")


def ok(answer):
    return answer.get("ok") if isinstance(answer, dict) else None


videos = (ok(core.call("media_scan_folder", {"folderPath": "/video"})) or {}).get("videos", [])
video_paths = [video["path"] for video in videos][:4] or ["/video/none.mp4"]
photos = ((ok(core.call("photo_list", {"request": {"offset": 0, "limit": 100}})) or {}).get("data") or {}).get("list", [])
thumbnails = [{"id": photo["id"], "cache_key": photo["additional"]["thumbnail"]["cache_key"], "size": "sm"}
              for photo in photos if isinstance(photo.get("additional", {}).get("thumbnail"), dict)][:8]

READS = [
    ("nas_get_system_info", {}), ("nas_get_logs", {"offset": 0, "limit": 200}), ("nas_get_log_status", {}),
    ("nas_get_latest_logs", {}), ("nas_get_connections", {"offset": 0, "limit": 50}), ("file_list_shares", {}),
    ("file_list", {"request": {"folder_path": "/video", "offset": 0, "limit": 500}}),
    ("file_get_info", {"paths": ["/video"]}), ("docker_list", {}), ("docker_get_resource", {}),
    ("package_list_installed", {}), ("package_list_server", {}), ("user_list", {}), ("group_list", {}),
    ("share_list", {}), ("app_priv_list", {}), ("photo_list", {"request": {"offset": 0, "limit": 100}}),
    ("photo_count", {}), ("photo_list_albums", {"request": {"offset": 0, "limit": 50}}),
    ("media_scan_folder", {"folderPath": "/video"}), ("audio_scan_folder", {"folderPath": "/music"}),
    ("get_proxy_port", {}), ("media_get_stream_url", {"path": video_paths[0]}),
] + [("media_get_thumbnail_url", {"path": path}) for path in video_paths[:2]] \
  + [("photo_get_thumbnail", {"request": thumbnail}) for thumbnail in thumbnails]

counts = {"calls": 0, "errors": 0, "streams": 0}
error_kinds = {}
counts_lock = threading.Lock()


def count(answer, command):
    with counts_lock:
        counts["calls"] += 1
        if "error" in answer:
            counts["errors"] += 1
            kind = f"{command}: {str(answer['error'])[:60]}"
            error_kinds[kind] = error_kinds.get(kind, 0) + 1


def through_proxy(route, path, seek=None):
    connection = http.client.HTTPConnection("127.0.0.1", proxy_port, timeout=60)
    try:
        query = f"/{route}?token={token}&path={path}" + ("&size=medium" if route == "thumb" else "")
        connection.request("GET", query.replace(" ", "%20"), headers={"Range": f"bytes={seek}-"} if seek is not None else {})
        response = connection.getresponse()
        response.read(256 * 1024)  # a player reads a while, then seeks: a fresh request
    except OSError:
        pass
    finally:
        connection.close()
    with counts_lock:
        counts["streams"] += 1


def count_call(command, args=None):
    answer = core.call(command, args)
    count(answer, command)
    return answer


deadline = time.monotonic() + options.minutes * 60


def caller(number):
    for turn in range(options.rounds):
        if time.monotonic() >= deadline:
            return
        for command, args in READS:
            count_call(command, args)
        name = f"soak-{number}-{turn}"
        count_call("file_create_folder", {"request": {"folder_path": "/home", "name": name}})
        count_call("file_rename", {"request": {"path": f"/home/{name}", "name": name + "-r"}})
        count_call("file_delete", {"request": {"paths": [f"/home/{name}-r"]}})
        count_call("secure_save", {"userUid": f"soak-{number}", "key": "k", "data": name * 50})
        count_call("secure_load", {"userUid": f"soak-{number}", "key": "k"})
        album = ok(core.call("photo_create_album", {"name": name})) or {}
        album_id = ((album.get("data") or {}).get("album") or {}).get("id")
        if isinstance(album_id, int):
            count_call("photo_delete_album", {"id": album_id})
        for index, path in enumerate(video_paths):
            through_proxy("stream", path)
            through_proxy("stream", path, seek=1 << (16 + index))
            through_proxy("thumb", path)
        if number == 0:
            count_call("nas_logout")
            count_call("nas_login", sign_in)


def resident_kib():
    with open(f"/proc/{host.pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


started = time.monotonic()
resident_at_start = resident_kib()
callers = [threading.Thread(target=caller, args=(n,), daemon=True) for n in range(options.callers)]
for thread in callers:
    thread.start()
first = None
while any(thread.is_alive() for thread in callers):
    time.sleep(1)
    if first is None and time.monotonic() - started >= options.first:
        first = resident_kib()
for thread in callers:
    thread.join()
final = resident_kib()
first = first or final
elapsed = time.monotonic() - started
host.stdin.close()
host.wait(timeout=120)
nas.terminate()
nas.wait()
print(f"callers {options.callers}, {elapsed / 60:.1f} min, {counts['calls']} calls ({counts['errors']} errors), "
      f"{counts['streams']} proxy requests")
for kind, number in sorted(error_kinds.items(), key=lambda item: -item[1])[:6]:
    print(f"  {number} x {kind}")
print(f"resident: idle {resident_at_start / 1024:.1f} MiB, after the first minute {first / 1024:.1f} MiB, "
      f"at the end {final / 1024:.1f} MiB: {final / first:.2f}x (goal at most 1.5x)")
