"""Window benchmarks: the real application against a bare WebKitGTK window showing
the same built page, and against the bare window showing a blank page (the limit for
first paint and idle memory), all driven by WebKitWebDriver on one Xvfb desktop,
measured in the same run. Prints one JSON object with the figures and their ratios.

  python3 measure.py APP BARE DIST [ROUNDS]
"""

import json
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e", "window"))
from desktop import Desktop, Session, wait_until  # noqa: E402

FIRST_PAINT = """
const done = arguments[0];
const find = () => performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint')
                || performance.getEntriesByType('paint')[0];
const report = () => { const e = find(); if (e) done([performance.timeOrigin, e.startTime]); else requestAnimationFrame(report); };
report();
"""

ROUND_TRIPS = """
const [kind, count, done] = arguments;
const call = kind === 'bare'
  ? () => window.webkit.messageHandlers.bare.postMessage('x')
  : () => window.__TARVELO_INTERNALS__.invoke(kind, {}).catch(() => null);
(async () => {
  for (let i = 0; i < 50; ++i) await call();
  // The median of ten batches, so that a busy moment of the machine does not decide.
  const batches = [];
  for (let b = 0; b < 10; ++b) {
    const start = performance.now();
    for (let i = 0; i < count / 10; ++i) await call();
    batches.push((performance.now() - start) * 1000 / (count / 10));
  }
  batches.sort((x, y) => x - y);
  done((batches[4] + batches[5]) / 2);
})();
"""

PAGE_FETCH = """
const [rounds, paths, done] = arguments;
const urls = paths.map((p) => location.origin + p);
(async () => {
  const once = () => Promise.all(urls.map((u) => fetch(u, { cache: 'no-store' }).then((r) => r.arrayBuffer())));
  await once();
  const start = performance.now();
  for (let i = 0; i < rounds; ++i) await once();
  done({ ms: (performance.now() - start) / rounds, files: urls.length });
})();
"""


def family(pid):
    """A process and all its descendants (the web and network processes), in order."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    parents[int(entry)] = int(stat.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                pass
    members, grew = {pid}, True
    while grew:
        grew = False
        for child, parent in parents.items():
            if parent in members and child not in members:
                members.add(child)
                grew = True
    return sorted(members)


def resident_kib(pid):
    """VmRSS of a process and all its descendants (the web and network processes)."""
    total = 0
    for member in family(pid):
        try:
            with open(f"/proc/{member}/status") as status:
                for line in status:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


BLANK_PAGE = "<!doctype html><html><head><meta charset=utf-8><title>blank</title></head><body><p>.</p></body></html>\n"


def measure(desktop, binary, args, kinds, paths, idle_seconds=4, rendered=True):
    session = Session(desktop, binary, args)
    try:
        started_ms = session.started * 1000
        session.wait_for_page()
        navigation_start_ms, paint_ms = session.execute_async(FIRST_PAINT, timeout=30)
        if rendered:
            wait_until(lambda: session.execute("return document.getElementById('root') && document.getElementById('root').childElementCount > 0"), 30, "render")
        time.sleep(idle_seconds)  # settle to idle before reading memory (a measurement, not a synchronisation)
        figures = {
            "first_paint_ms": navigation_start_ms + paint_ms - started_ms,
            "launch_to_navigation_ms": navigation_start_ms - started_ms,
            "navigation_to_paint_ms": paint_ms,
            "idle_rss_mib": resident_kib(session.browser_pid()) / 1024,
        }
        if not paths:
            return figures
        figures["page_fetch"] = session.execute_async(PAGE_FETCH, 20, paths, timeout=120)
        # The round trips are timed on a still page, so that the two pages' different
        # states (the bare window's page has no bridge and shows its failure) and their
        # animations do not decide.
        session.execute("document.querySelectorAll('style, link[rel=stylesheet]').forEach((e) => e.remove());"
                        "document.body.replaceChildren();")
        for kind in kinds:
            figures[f"round_trip_us:{kind}"] = session.execute_async(ROUND_TRIPS, kind, 2000, timeout=120)
        return figures
    finally:
        session.close()


def median_of(runs, key):
    return statistics.median(run[key] if not isinstance(run[key], dict) else run[key]["ms"] for run in runs)


def main():
    app, bare, dist = sys.argv[1:4]
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    paths = sorted("/" + os.path.relpath(os.path.join(folder, name), dist)
                   for folder, _, names in os.walk(dist) for name in names)
    # The limit: the bare window showing a page with one character (a first contentful
    # paint needs some content) and nothing else.
    blank_folder = tempfile.TemporaryDirectory(prefix="tarvelo-blank-")
    with open(os.path.join(blank_folder.name, "index.html"), "w") as page:
        page.write(BLANK_PAGE)
    desktop = Desktop()
    try:
        ours, theirs, blanks = [], [], []
        for _ in range(rounds):  # interleaved so that drift hits all alike
            ours.append(measure(desktop, app, ["--automation"], ["plugin:window|is_maximized", "nas_get_system_info"], paths))
            theirs.append(measure(desktop, bare, ["--automation", "--root", dist], ["bare"], paths))
            blanks.append(measure(desktop, bare, ["--automation", "--root", blank_folder.name], [], [], rendered=False))
    finally:
        desktop.close()
        blank_folder.cleanup()
    result = {
        "rounds": rounds,
        "app": {k: median_of(ours, k) for k in ours[0]},
        "bare": {k: median_of(theirs, k) for k in theirs[0]},
        "bare blank page": {k: median_of(blanks, k) for k in blanks[0]},
        "files_fetched": ours[0]["page_fetch"]["files"],
    }
    a, b, blank = result["app"], result["bare"], result["bare blank page"]
    result["ratios"] = {
        "bridge_round_trip (shell command)": a["round_trip_us:plugin:window|is_maximized"] / b["round_trip_us:bare"],
        "bridge_round_trip (dispatcher task)": a["round_trip_us:nas_get_system_info"] / b["round_trip_us:bare"],
        "page_fetch (table vs disk)": a["page_fetch"] / b["page_fetch"],
        "first_paint": a["first_paint_ms"] / b["first_paint_ms"],
        "launch_to_navigation": a["launch_to_navigation_ms"] / b["launch_to_navigation_ms"],
        "idle_rss": a["idle_rss_mib"] / b["idle_rss_mib"],
        "first_paint vs blank page": a["first_paint_ms"] / blank["first_paint_ms"],
        "idle_rss vs blank page": a["idle_rss_mib"] / blank["idle_rss_mib"],
    }
    # The spread: each round's ratio against the blank page of the same round.
    result["rounds vs blank page"] = {
        "first_paint": sorted(round(o["first_paint_ms"] / k["first_paint_ms"], 3) for o, k in zip(ours, blanks)),
        "idle_rss": sorted(round(o["idle_rss_mib"] / k["idle_rss_mib"], 3) for o, k in zip(ours, blanks)),
    }
    print(json.dumps(result, indent=2))


if __name__ == "__main__":
    main()
