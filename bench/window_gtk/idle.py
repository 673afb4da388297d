"""The window at rest: CPU of the application's processes over a stretch of time while
nothing is touched, against a blank page in the bare WebKitGTK window, all in one run
on one Xvfb desktop (software rendering). Prints one JSON object.

  python3 idle.py APP BARE FAKE_NAS PAGE_DIST [SECONDS] [SETTLE_SECONDS] [--old-page DIR] [--other-app APP]

States measured, each after a settling pause (15 s by default: the page's ambient
motion rests 10 s after the last input):
  focused: the window is active and nobody touches it;
  in use: the window is active and the pointer moves by a pixel in the title bar
    every second, as a user's hand would, so the ambient motion keeps running;
  unfocused: another window is active;
  minimised;
for the bare window with a blank page, the bare window with the built page (PAGE_DIST,
the app's own page) whose ambient motion is held still, the app on its start screen
and the app on the Dashboard of the demo device (its polls included).
With --old-page, also the bare window with another built page (an older build, to
compare with); with --other-app, also that build of the app on the demo Dashboard.
CPU is user + system time of the program and every process it started (the web and
network processes), as a share of one core; the X server's share is given beside it.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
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


class Hand(threading.Thread):
    """Moves the pointer by one pixel over `window` every second until stopped."""

    def __init__(self, desktop, window):
        super().__init__(daemon=True)
        self.desktop, self.window, self.halt = desktop, window, threading.Event()

    def run(self):
        x = 0
        while not self.halt.wait(1.0):
            x ^= 1
            xdotool(self.desktop, "mousemove", "--window", self.window, str(600 + x), "22")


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
    hand = Hand(desktop, window)
    hand.start()
    try:
        run("in use")
    finally:
        hand.halt.set()
        hand.join()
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

    def manual_entry_shown():
        # A click that lands while the dialog is still coming in can miss its button;
        # it is then clicked again.
        if session.execute("return !!document.querySelector('#m-addr')"):
            return True
        click(session, ".nas-discovery__footer .btn")
        return False

    wait_until(manual_entry_shown, 60, "the Add Server dialog's address field", interval=0.5)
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


def start_screen(session):
    wait_until(lambda: session.execute("return !!document.querySelector('.empty-state')"), 30, "the start screen")


def still_page(dist, folder):
    """A copy of the built page whose ambient motion never starts: the bare window never
    tells the page that it is active, so a message that it is not holds for good."""
    shutil.copytree(dist, folder, dirs_exist_ok=True)
    index = os.path.join(folder, "index.html")
    with open(index) as page:
        text = page.read()
    hold = ("<script>addEventListener('load', () => dispatchEvent("
            "new CustomEvent('tarvelo-window-state', { detail: { active: false } })));</script>")
    with open(index, "w") as page:
        page.write(text.replace("</head>", hold + "</head>"))
    return folder


def start_device(fake_nas, extra=()):
    """The demo device on loopback (with `extra` arguments) and its HTTPS address."""
    device = subprocess.Popen([fake_nas, "--demo", *extra, "--address", "127.0.0.1", "--https-port", "0", "--http-port", "0"],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    while True:
        line = device.stdout.readline()
        if not line:
            raise RuntimeError("fake-nas ended early")
        match = re.search(r"listening on https://([\d.]+:\d+)", line)
        if match:
            return device, match.group(1)


def main():
    arguments, options = [], {}
    words = iter(sys.argv[1:])
    for word in words:
        if word in ("--old-page", "--other-app"):
            options[word] = next(words)
        else:
            arguments.append(word)
    app, bare, fake_nas, dist = arguments[:4]
    seconds = float(arguments[4]) if len(arguments) > 4 else 30
    settle = float(arguments[5]) if len(arguments) > 5 else 15
    blank_folder = tempfile.TemporaryDirectory(prefix="tarvelo-blank-")
    blank = blank_folder.name
    still = tempfile.TemporaryDirectory(prefix="tarvelo-still-")
    with open(os.path.join(blank, "index.html"), "w") as page:
        page.write("<!doctype html><html><head><meta charset=utf-8><title>blank</title></head><body></body></html>\n")

    desktop = Desktop()
    device, address = start_device(fake_nas)
    bystander = None
    result = {"seconds": seconds, "settle_seconds": settle, "load_average": os.getloadavg()}
    try:
        bystander = Bystander(desktop, bare, blank)

        def measure(subject, program, arguments, reach=lambda session: None):
            session = Session(desktop, program, ["--automation", *arguments])
            try:
                session.wait_for_page()
                reach(session)
                result[subject] = measure_states(desktop, session, program, seconds, settle, bystander)
            finally:
                session.close()

        measure("bare blank page", bare, ["--root", blank])
        measure("bare page, motion off", bare, ["--root", still_page(dist, still.name)], start_screen)
        measure("app start screen", app, [], start_screen)
        measure("app dashboard", app, [], lambda session: sign_in_to_demo(session, address))
        if "--old-page" in options:
            measure("bare page, old build", bare, ["--root", options["--old-page"]], start_screen)
        if "--other-app" in options:
            measure("other app dashboard", options["--other-app"], [], lambda session: sign_in_to_demo(session, address))
    finally:
        if bystander:
            bystander.close()
        device.stdin.close()
        device.wait(timeout=10)
        desktop.close()
        blank_folder.cleanup()
        still.cleanup()

    blank_page = result["bare blank page"]
    result["above blank, % of one core"] = {
        f"{subject}: {state}": round(100 * (figures["cpu"] - blank_page[state]["cpu"]), 2)
        for subject in ("bare page, motion off", "app start screen", "app dashboard", "bare page, old build", "other app dashboard")
        if subject in result
        for state, figures in result[subject].items()
    }
    result["load_average_after"] = os.getloadavg()
    print(json.dumps(result, indent=2), flush=True)


if __name__ == "__main__":
    main()
