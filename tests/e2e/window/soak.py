"""A long soak of the real window, kept as a benchmark (not in run.sh's default list):
every view in turn, thousands of bridge calls of every size at once (small replies,
errors, answers from a few bytes to 4 MiB, which take the shared blocks past 16 KiB),
switches between two devices, page reloads, and pauses longer than WebKit keeps its
script context for replies while idle. After each round the app must still answer; at
the end its log must hold no sanitizer report.

    tests/e2e/window/run.sh build/asan-window/tarvelo-pro soak.py
    TARVELO_SOAK_ROUNDS=40 tests/e2e/window/run.sh build/release/tarvelo-pro soak.py

TARVELO_SOAK_ROUNDS (default 12) and TARVELO_SOAK_MINUTES (default 20) bound it; a
round of the optimised build takes about three minutes on a busy machine. The counts are printed at the end.
"""

import os
import sys
import time
import unittest

from desktop import wait_until
from device import FakeDevice
from walk import FAKE_NAS, Window, main

# A leak report at the end would only list the toolkit's own: memory faults are what
# this looks for.
os.environ.setdefault("ASAN_OPTIONS", "detect_leaks=0")
# GLib's objects from the C library's allocator, whose frees the sanitizer checks: a
# reference dropped once too often is a double free there.
os.environ.setdefault("G_SLICE", "always-malloc")
os.environ.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
ROUNDS = int(os.environ.get("TARVELO_SOAK_ROUNDS", "12"))
MINUTES = float(os.environ.get("TARVELO_SOAK_MINUTES", "20"))
# Answer sizes in bytes: below and above the shared blocks' threshold, up to 4 MiB
# (TARVELO_SOAK_LARGEST lowers the top, for the slower sanitizer build).
LARGEST = int(os.environ.get("TARVELO_SOAK_LARGEST", str(4 << 20)))
SIZES = [n for n in (0, 1, 100, 4_000, 16_383, 16_384, 70_000, 300_000, 1 << 20, 4 << 20) if n <= LARGEST]
BATCH_SECONDS = int(os.environ.get("TARVELO_SOAK_BATCH_SECONDS", "300"))
# Where the app's sanitizer build and WebKit write what went wrong.
REPORTS = ("AddressSanitizer", "runtime error:", "LeakSanitizer", "SEGV", "Segmentation fault")

# Calls the page makes at once: each answer checked against what was asked.
BATCH = r"""
const [sizes, rounds, done] = arguments;
const bridge = window.__TARVELO_INTERNALS__;
const slot = (n) => ({ userUid: 'soak', key: 'size-' + n });
const calls = [];
let checked = 0, wrong = [];
const expect = (promise, test, what) => calls.push(promise.then(
  (value) => { if (test(value)) checked += 1; else wrong.push(what + ': ' + String(value).slice(0, 80)); },
  (error) => { if (test(undefined, error)) checked += 1; else wrong.push(what + ' rejected: ' + String(error).slice(0, 80)); }));
for (const n of sizes) await bridge.invoke('secure_save', { ...slot(n), data: 'x'.repeat(n) });
for (let round = 0; round < rounds; round += 1) {
  for (const n of sizes) expect(bridge.invoke('secure_load', slot(n)), (v) => typeof v === 'string' && v.length === n, 'load ' + n);
  expect(bridge.invoke('nas_get_system_info', {}), (v, e) => v !== undefined || typeof e === 'string', 'system info');
  expect(bridge.invoke('file_list_shares', {}), (v, e) => v !== undefined || typeof e === 'string', 'shares');
  expect(bridge.invoke('file_list', { request: { folder_path: '/video', offset: 0, limit: 2000 } }), (v, e) => v !== undefined || typeof e === 'string', 'listing');
  expect(bridge.invoke('nas_get_logs', { offset: 0, limit: 1000 }), (v, e) => v !== undefined || typeof e === 'string', 'logs');
  expect(bridge.invoke('no_such_command', {}), (v, e) => typeof e === 'string', 'unknown');
  expect(bridge.invoke('secure_load', { userUid: 7 }), (v, e) => typeof e === 'string', 'bad args');
  expect(bridge.invoke('get_proxy_port', {}), (v) => typeof v === 'number', 'proxy port');
}
await Promise.all(calls);
done({ checked, wrong: wrong.slice(0, 5), calls: calls.length + sizes.length });
"""


class WindowSoak(unittest.TestCase):
    def test_soak(self):
        window = Window(movie_service=False)
        second = FakeDevice(FAKE_NAS, movie_service=False)
        totals = {"rounds": 0, "calls": 0, "checked": 0, "views": 0, "switches": 0, "reloads": 0}
        try:
            window.sign_in()
            s = window.session
            labels = s.execute("return [...document.querySelectorAll(\"nav[aria-label='Navigation'] button.sidebar__item\")]"
                               ".map((b) => b.getAttribute('title'))")
            self.assertTrue(labels, "no views in the navigation")
            # A burst takes a while in the sanitizer build: past the driver's 30 s.
            s.command("POST", "/timeouts", {"script": BATCH_SECONDS * 1000})
            deadline = time.monotonic() + MINUTES * 60
            devices = [window.device.https_port, second.https_port]
            for round_number in range(ROUNDS):
                if time.monotonic() > deadline:
                    break
                for label in labels:
                    window.open_view(label)
                    batch = s.execute_async(BATCH, SIZES, 3, timeout=BATCH_SECONDS)
                    self.assertEqual(batch["wrong"], [], f"round {round_number}, {label}")
                    totals["views"] += 1
                    totals["calls"] += batch["calls"]
                    totals["checked"] += batch["checked"]
                # A switch to the other device and back, through the bridge.
                for port in (devices[1], devices[0]):
                    reply = s.invoke("nas_login", {"request": {"address": f"127.0.0.1:{port}", "username": "demo", "password": "demo"}}, timeout=120)
                    self.assertTrue(reply.get("value", {}).get("success"), reply)
                    totals["switches"] += 1
                # Idle past the time WebKit keeps its script context for replies, then
                # a call: what the bridge holds of the last reply must still be sound.
                time.sleep(12)
                self.assertEqual(s.invoke("get_proxy_port").get("type"), None)
                if round_number % 2 == 1:
                    s.command("POST", "/refresh", {}, timeout=60)
                    s.wait_for_page(60)
                    s.wait_for(".app-layout", 60)
                    totals["reloads"] += 1
                    wait_until(lambda: s.execute("return !!window.__TARVELO_INTERNALS__"), 30, "the bridge after a reload")
                    # A page that starts again signs in to no device by itself: the saved one is picked.
                    s.click(".nas-sidebar__card", 60)
                    s.wait_for(".nas-sidebar__card--active .nas-sidebar__card-status--online", 60, what="the saved device online")
                totals["rounds"] += 1
            time.sleep(12)
            self.assertIn("value", s.invoke("get_proxy_port"), "the app answers after the last pause")
        finally:
            log = window.session.log_text() if window.session else ""
            window.close()
            second.close()
            print(f"soak: {totals}", file=sys.stderr)
            lines = log.splitlines()
            reports = [line for line in lines if any(mark in line for mark in REPORTS)]
            # The first report with the stack that follows it, else the log's end.
            first = next((at for at, line in enumerate(lines) if any(mark in line for mark in REPORTS)), None)
            for line in (lines[first:first + 40] if first is not None else lines[-20:]):
                print(f"log: {line}", file=sys.stderr)
        self.assertEqual(reports[:10], [], "the app's log holds a report")


if __name__ == "__main__":
    main()
