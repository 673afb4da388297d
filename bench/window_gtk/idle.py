"""The window at rest: CPU of the application's processes over a stretch of time while
nothing is touched, against a blank page in the bare WebKitGTK window, all in one run
on one Xvfb desktop (software rendering). Prints one JSON object.

  python3 idle.py APP BARE FAKE_NAS [SECONDS] [SETTLE_SECONDS]

States measured, each after a settling pause:
  bare blank page: focused, unfocused (another window active), minimised;
  the app on its start screen: focused, unfocused, minimised;
  the app on the Dashboard of the demo device (its polls included): focused,
  unfocused, minimised.
CPU is user + system time of the program and every process it started (the web and
network processes), as a share of one core; the X server's share is given beside it.
"""

import json
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e", "window"))
from desktop import Desktop, Session, wait_until  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def process_table():
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            table[int(entry)] = (int(fields[1]), int(fields[11]) + int(fields[12]))
        except (OSError, IndexError, ValueError):
            pass
    return table


def family_ticks(root):
    """CPU ticks of `root` and all its descendants, now."""
    table = process_table()
    family, grew = {root}, True
    while grew:
        grew = False
        for pid, (parent, _) in table.items():
            if parent in family and pid not in family:
                family.add(pid)
                grew = True
    return {pid: table[pid][1] for pid in family if pid in table}


def cpu_share(pids_of, seconds):
    """Share of one core used by the processes that `pids_of()` names, over `seconds`.
    Processes that start meanwhile count from zero; those that end keep their last reading."""
    before = pids_of()
    start = time.monotonic()
    time.sleep(seconds)
    after = pids_of()
    elapsed = time.monotonic() - start
    used = sum(ticks - before.get(pid, 0) for pid, ticks in after.items())
    return used / TICKS / elapsed


def xdotool(desktop, *args):
    return subprocess.run(["xdotool", *args], env=desktop.env, capture_output=True, text=True, timeout=10).stdout


def windows_of(desktop, program, besides=()):
    """The visible top-level windows of a program (by its window class)."""
    found = xdotool(desktop, "search", "--onlyvisible", "--class", os.path.basename(program)).split()
    return [window for window in found if window not in besides]


class Bystander:
    """A second bare window that takes the focus away from the measured one."""

    def __init__(self, desktop, bare, blank):
        self.process = subprocess.Popen([bare, "--root", blank], env=desktop.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = wait_until(lambda: (windows_of(desktop, bare) or [None])[0], 90, "second window")

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def measure_states(desktop, session, program, seconds, settle, bystander):
    pid = session.browser_pid()
    window = wait_until(lambda: (windows_of(desktop, program, [bystander.window]) or [None])[0], 90, "window")
    xvfb = desktop.xvfb.pid
    results = {}

    def run(state):
        time.sleep(settle)  # the state's transitions end (a measurement, not a synchronisation)
        xvfb_before = family_ticks(xvfb)
        results[state] = {"cpu": cpu_share(lambda: family_ticks(pid), seconds)}
        xvfb_after = family_ticks(xvfb)
        results[state]["xvfb"] = (sum(xvfb_after.values()) - sum(xvfb_before.values())) / TICKS / seconds

    xdotool(desktop, "windowactivate", "--sync", window)
    run("focused")
    xdotool(desktop, "windowactivate", "--sync", bystander.window)
    run("unfocused")
    xdotool(desktop, "windowactivate", "--sync", window)
    xdotool(desktop, "windowminimize", "--sync", window)
    run("minimised")
    return results


def element(session, selector, timeout=30):
    found = wait_until(lambda: session.execute(
        "const e = document.querySelector(arguments[0]); return e && e.getClientRects().length > 0", selector),
        timeout, selector)
    reply = session.command("POST", "/element", {"using": "css selector", "value": selector})
    return next(iter(reply.values())) if found else None


def type_into(session, selector, text):
    session.command("POST", f"/element/{element(session, selector)}/value", {"text": text})


def click(session, selector):
    session.command("POST", f"/element/{element(session, selector)}/click", {})


def sign_in_to_demo(session, address):
    """Adds the demo device through the Add Server dialog, as a user does."""
    click(session, "[aria-label='Add Server']")
    click(session, ".nas-discovery__footer .btn")
    type_into(session, "#m-addr", address)
    type_into(session, "#m-user", "demo")
    type_into(session, "#m-pass", "demo")
    type_into(session, "#m-pass", "\ue007")  # Enter
    try:
        wait_until(lambda: session.execute("return !document.querySelector('.nas-modal')"
                                           " && !!document.querySelector('[data-view=Dashboard]')"), 60, "the Dashboard")
    except Exception:
        print(session.execute("return [...document.querySelectorAll('input')].map((e) => e.id + '=' + e.value).join(' ')"
                              " + ' | ' + document.body.innerText"), file=sys.stderr)
        raise


def start_device(fake_nas):
    device = subprocess.Popen([fake_nas, "--demo", "--address", "127.0.0.1", "--https-port", "0", "--http-port", "0"],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    while True:
        line = device.stdout.readline()
        if not line:
            raise RuntimeError("fake-nas ended early")
        match = re.search(r"listening on https://([\d.]+:\d+)", line)
        if match:
            return device, match.group(1)


def main():
    app, bare, fake_nas = sys.argv[1:4]
    seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 30
    settle = float(sys.argv[5]) if len(sys.argv) > 5 else 10
    blank_folder = tempfile.TemporaryDirectory(prefix="tarvelo-blank-")
    blank = blank_folder.name
    with open(os.path.join(blank, "index.html"), "w") as page:
        page.write("<!doctype html><html><head><meta charset=utf-8><title>blank</title></head><body></body></html>\n")

    desktop = Desktop()
    device, address = start_device(fake_nas)
    bystander = None
    result = {"seconds": seconds, "settle_seconds": settle, "load_average": os.getloadavg()}
    try:
        bystander = Bystander(desktop, bare, blank)
        session = Session(desktop, bare, ["--automation", "--root", blank])
        try:
            session.wait_for_page()
            result["bare blank page"] = measure_states(desktop, session, bare, seconds, settle, bystander)
        finally:
            session.close()

        session = Session(desktop, app, ["--automation"])
        try:
            session.wait_for_page()
            wait_until(lambda: session.execute("return !!document.querySelector('.empty-state')"), 30, "the start screen")
            result["app start screen"] = measure_states(desktop, session, app, seconds, settle, bystander)
        finally:
            session.close()

        session = Session(desktop, app, ["--automation"])
        try:
            session.wait_for_page()
            sign_in_to_demo(session, address)
            result["app dashboard"] = measure_states(desktop, session, app, seconds, settle, bystander)
        finally:
            session.close()
    finally:
        if bystander:
            bystander.close()
        device.stdin.close()
        device.wait(timeout=10)
        desktop.close()
        blank_folder.cleanup()

    blank_page = result["bare blank page"]
    result["above blank, % of one core"] = {
        f"{subject}: {state}": round(100 * (figures["cpu"] - blank_page[state]["cpu"]), 2)
        for subject in ("app start screen", "app dashboard") for state, figures in result[subject].items()
    }
    result["load_average_after"] = os.getloadavg()
    print(json.dumps(result, indent=2), flush=True)


if __name__ == "__main__":
    main()
