"""Where the idle window's memory lies: for the app, the bare window showing the same
page and the bare window showing a blank page, each process's smaps_rollup (RSS, PSS,
anonymous, file-backed) and, per process, its resident memory by kind of mapping
(heap, anonymous, shared memory, each library or data file), once the page is idle.

  python3 memory.py APP BARE DIST [ROUNDS] [--page-root DIR]

Run it as run.sh runs measure.py (Xvfb, a namespace with loopback only). The
figures are medians over the rounds; `--page-root` shows another built page in the
bare window beside the app's own (to try a change to the page without a build).
"""

import json
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e", "window"))
from desktop import Desktop, Session, wait_until  # noqa: E402
from measure import BLANK_PAGE, family  # noqa: E402


def name_of(pid):
    with open(f"/proc/{pid}/comm") as comm:
        return comm.read().strip()


def rollup(pid):
    figures = {}
    with open(f"/proc/{pid}/smaps_rollup") as smaps:
        for line in smaps:
            parts = line.split()
            if len(parts) >= 3 and parts[2] == "kB":
                figures[parts[0].rstrip(":")] = int(parts[1]) / 1024
    return {k: round(figures.get(k, 0), 1) for k in ("Rss", "Pss", "Pss_Anon", "Pss_File", "Pss_Shmem", "Anonymous")}


def by_mapping(pid, top=8):
    """Resident MiB by mapping kind: the file's base name, [heap], anon, or shared memory."""
    kinds, sizes, current = {}, [], None
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            parts = line.split()
            if "-" in parts[0] and len(parts) >= 5 and not parts[0].endswith(":"):
                path = " ".join(parts[5:]) if len(parts) > 5 else "anon"
                current = os.path.basename(path.split(" (deleted)")[0]) if path.startswith("/") else path
            elif parts[0] == "Rss:" and current is not None:
                kib = int(parts[1])
                kinds[current] = kinds.get(current, 0) + kib
                if current == "anon":
                    sizes.append(kib)
    largest = sorted(kinds.items(), key=lambda item: -item[1])[:top]
    return {"by_mapping_mib": {k: round(v / 1024, 1) for k, v in largest},
            "largest_anon_mib": [round(s / 1024, 1) for s in sorted(sizes, reverse=True)[:6]]}


def snapshot(desktop, binary, args, rendered, idle_seconds):
    session = Session(desktop, binary, args)
    try:
        session.wait_for_page()
        if rendered:
            wait_until(lambda: session.execute("return document.getElementById('root') && document.getElementById('root').childElementCount > 0"), 30, "render")
        time.sleep(idle_seconds)  # settle to idle before reading memory (a measurement, not a synchronisation)
        processes = {}
        for pid in family(session.browser_pid()):
            try:
                name = name_of(pid)
                figures = rollup(pid)
                if figures["Rss"] < 5:
                    continue
                figures.update(by_mapping(pid))
                processes.setdefault(name, figures)
            except OSError:
                pass
        return processes
    finally:
        session.close()


def median_snapshot(snapshots):
    result = {}
    for name in snapshots[0]:
        runs = [s[name] for s in snapshots if name in s]
        result[name] = {k: round(statistics.median(r[k] for r in runs), 1) for k in runs[0] if isinstance(runs[0][k], float)}
        result[name]["by_mapping_mib (last round)"] = runs[-1]["by_mapping_mib"]
        result[name]["largest_anon_mib (last round)"] = runs[-1]["largest_anon_mib"]
    result["total"] = {k: round(sum(result[n][k] for n in snapshots[0]), 1) for k in ("Rss", "Pss")}
    return result


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    page_root = sys.argv[sys.argv.index("--page-root") + 1] if "--page-root" in sys.argv else None
    if page_root in args:
        args.remove(page_root)
    app, bare, dist = args[:3]
    rounds = int(args[3]) if len(args) > 3 else 3
    blank_folder = tempfile.TemporaryDirectory(prefix="tarvelo-blank-")
    with open(os.path.join(blank_folder.name, "index.html"), "w") as page:
        page.write(BLANK_PAGE)
    runs = {"app": [], "bare page": [], "bare blank page": []}
    if page_root:
        runs["bare other page"] = []
    desktop = Desktop()
    try:
        for _ in range(rounds):
            runs["app"].append(snapshot(desktop, app, ["--automation"], True, 4))
            runs["bare page"].append(snapshot(desktop, bare, ["--automation", "--root", dist], True, 4))
            if page_root:
                runs["bare other page"].append(snapshot(desktop, bare, ["--automation", "--root", page_root], True, 4))
            runs["bare blank page"].append(snapshot(desktop, bare, ["--automation", "--root", blank_folder.name], False, 4))
    finally:
        desktop.close()
        blank_folder.cleanup()
    print(json.dumps({name: median_snapshot(s) for name, s in runs.items()}, indent=1))


if __name__ == "__main__":
    main()
