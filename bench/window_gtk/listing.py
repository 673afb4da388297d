"""A large folder listing through the window's bridge, against the same listing through
tarvelo-host and sent straight to the device, in one run. Prints one JSON object.

  python3 listing.py APP FAKE_NAS FILE_STATION_LIST_BENCH [ROUNDS]

The window: the app signed in to the demo device (fake-nas --demo --big-folder 2000),
left alone until the page's ambient motion rests (as the idle benchmark settles), then
the page's own bridge call for the folder's 2,000 entries timed in the page from the
call to its parsed answer, ROUNDS times (default 100) after five to warm up. The host
and the direct client: bench_file_station_list's rounds for the same folder of the
same device process, while the same window stays signed in to it, on the same cores
(run it under taskset as the window). The three take turns in ten blocks of a tenth
of the rounds (the host and the direct client once more at the end), and each figure
is the median of its blocks' medians, so that the machine's drift over the run falls
on all of them alike. After the listings, in the same page: JSON.parse of the same
answer's text (what the page's half of the bridge must do whatever carries the text)
and a round trip of a small command (what every call costs), so that what the text's
crossing costs can be read off. The host's figure ends when its answer line has been
read (the benchmark only counts its entries); the direct client's when the session
client has parsed the device's reply into a tree; the window's when the page holds
the parsed value.

The page's clock counts whole milliseconds, so beside each median of the page's
figures stands the mean of its middle four fifths, which averages the rounding out.
"""

import json
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e", "window"))
from desktop import Desktop, Session  # noqa: E402
from idle import sign_in_to_demo, start_device  # noqa: E402

ENTRIES = 2000
BLOCKS = 10
FOLDER = "/public/Big folder"
SETTLE_SECONDS = 15

LISTINGS = """
const [folder, limit, warm, rounds, done] = arguments;
const list = () => window.__TARVELO_INTERNALS__.invoke('file_list', { request: { folder_path: folder, limit } });
(async () => {
  let entries = 0;
  for (let i = 0; i < warm; ++i) entries = (await list()).data.files.length;
  const times = [];
  for (let i = 0; i < rounds; ++i) {
    const start = performance.now();
    const answer = await list();
    times.push(performance.now() - start);
    entries = answer.data.files.length;
    if (i === 0) window.__listingText = JSON.stringify(answer);
  }
  done({ entries, times });
})().catch((error) => done({ error: String(error) }));
"""

PARSES = """
const [rounds, done] = arguments;
(async () => {
  const text = window.__listingText;
  const parses = [];
  const smalls = [];
  for (let i = 0; i < rounds; ++i) {
    let start = performance.now();
    JSON.parse(text);
    parses.push(performance.now() - start);
    start = performance.now();
    await window.__TARVELO_INTERNALS__.invoke('plugin:window|is_maximized', {});
    smalls.push(performance.now() - start);
  }
  done({ parses, smalls, length: text.length });
})().catch((error) => done({ error: String(error) }));
"""


def host_and_direct(bench, address, rounds):
    """bench_file_station_list's medians (ms) of `rounds` listings through the host and
    direct, against the device at `address` (the window's)."""
    output = subprocess.run([bench, "--benchmark_filter=listing_direct_and_through_host", "--benchmark_format=json",
                             f"--device={address}", "--account=demo", "--password=demo", f"--folder={FOLDER}",
                             f"--rounds={rounds}"],
                            capture_output=True, text=True, timeout=600, check=True).stdout
    counters = json.loads(output)["benchmarks"][0]
    return {key: counters[key] for key in counters if key.endswith("_ms")}


def middle_mean(values):
    """The mean of the middle four fifths: the page's whole milliseconds averaged,
    without the slowest and fastest tenth."""
    ordered = sorted(values)
    cut = len(ordered) // 10
    return statistics.mean(ordered[cut:len(ordered) - cut])


def main():
    app, fake_nas, bench = sys.argv[1:4]
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 100
    result = {"rounds": rounds, "entries": ENTRIES, "load_average": os.getloadavg()}
    desktop = Desktop()
    device, address = start_device(fake_nas, ["--big-folder", str(ENTRIES)])
    blocks = []
    window_times = []
    window_blocks = []
    try:
        session = Session(desktop, app, ["--automation"])
        try:
            session.wait_for_page()
            sign_in_to_demo(session, address)
            time.sleep(SETTLE_SECONDS)  # the motion's frames would be timed too (a measurement, not a synchronisation)
            # The three take turns, a tenth of the rounds at a time, so that the machine's
            # drift over the run falls on all of them alike.
            per_block = max(1, rounds // BLOCKS)
            warm = 5
            for _ in range(BLOCKS):
                blocks.append(host_and_direct(bench, address, per_block))
                listed = session.execute_async(LISTINGS, FOLDER, ENTRIES, warm, per_block, timeout=600)
                if "error" in listed or listed["entries"] != ENTRIES:
                    raise RuntimeError(f"the listing through the window failed: {listed}")
                window_times += listed["times"]
                window_blocks.append(statistics.median(listed["times"]))
                warm = 0
            blocks.append(host_and_direct(bench, address, per_block))
            measured = session.execute_async(PARSES, rounds, timeout=600)
        finally:
            session.close()
    finally:
        device.stdin.close()
        device.wait(timeout=10)
        desktop.close()
    if "error" in measured:
        raise RuntimeError(f"the page's measurements failed: {measured}")
    for key in ("host_ms", "direct_ms", "host_cpu_ms", "direct_cpu_ms"):
        result[f"{key[:-3]}, median of the blocks' medians, ms"] = statistics.median(block[key] for block in blocks)
    result["host, each block's median, ms"] = [round(block["host_ms"], 1) for block in blocks]
    result["direct, each block's median, ms"] = [round(block["direct_ms"], 1) for block in blocks]
    listed = {"times": window_times, "parses": measured["parses"], "smalls": measured["smalls"], "length": measured["length"]}
    result["window bridge, median of the blocks' medians, ms"] = statistics.median(window_blocks)
    result["window bridge, each block's median, ms"] = window_blocks
    result["window bridge median ms"] = statistics.median(listed["times"])
    result["window bridge middle mean ms"] = middle_mean(listed["times"])
    result["the answer's text, characters"] = listed["length"]
    result["JSON.parse of that text in the page, median ms"] = statistics.median(listed["parses"])
    result["JSON.parse of that text in the page, middle mean ms"] = middle_mean(listed["parses"])
    result["small command's round trip, median ms"] = statistics.median(listed["smalls"])
    result["small command's round trip, middle mean ms"] = middle_mean(listed["smalls"])
    result["load_average_after"] = os.getloadavg()
    print(json.dumps(result, indent=2), flush=True)


if __name__ == "__main__":
    main()
