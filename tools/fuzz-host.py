#!/usr/bin/env python3
"""Mutating fuzzer of tarvelo-host's request lines.

    tools/netns.sh tools/fuzz-host.py [--host build/asan/tarvelo-host] [--lines 20000] [--seed 1]

Reads the seed lines of tests/fuzz/host-lines.jsonl, writes --lines lines to one
tarvelo-host: the seeds, mutated copies of them (bytes flipped, inserted, removed or
repeated, pieces spliced from other seeds, a value nested past the depth limit, the
line cut short) and nothing else. A fixed seed makes every run the same. Fails unless
the host answers every line that is not blank exactly once, each answer is one JSON
object of the host's shape, the host ends with status 0 once its input ends, and its
standard error holds no sanitizer report. Run it inside a network namespace of its own:
the host is a real one, and some seeds name loopback addresses.
"""

import argparse
import json
import os
import random
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
REPORTS = ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer", "WARNING: ThreadSanitizer")


def mutate(line, seeds, rng):
    data = bytearray(line.encode())
    for _ in range(rng.randint(1, 4)):
        kind = rng.randrange(8)
        at = rng.randrange(len(data) + 1)
        if kind == 0 and data:  # flip a bit
            at = min(at, len(data) - 1)
            data[at] ^= 1 << rng.randrange(8)
        elif kind == 1:  # insert a byte of JSON's alphabet or any byte
            data[at:at] = bytes([rng.choice(b'{}[]":,\\0-9eE.+-tfnu ') if rng.random() < 0.7 else rng.randrange(256)])
        elif kind == 2 and data:  # remove a run
            del data[at:at + rng.randint(1, 8)]
        elif kind == 3 and data:  # repeat a run
            piece = data[at:at + rng.randint(1, 16)]
            data[at:at] = piece * rng.randint(1, 64)
        elif kind == 4:  # splice a piece of another seed
            other = rng.choice(seeds).encode()
            start = rng.randrange(len(other))
            data[at:at] = other[start:start + rng.randint(1, 40)]
        elif kind == 5:  # nest a value deeper than any limit, or just at it
            depth = rng.choice((511, 512, 513, 5000, 70000))
            opener = rng.choice((b"[", b'{"a":'))
            closer = b"]" if opener == b"[" else b"}"
            data[at:at] = opener * depth + b"1" + closer * depth
        elif kind == 6:  # cut the line short
            del data[at:]
        else:  # a long text or number
            data[at:at] = rng.choice((b'"' + b"x" * 100000 + b'"', b"9" * 5000, b"1e999999", b'"\\ud800"'))
    # One line stays one line.
    return bytes(b if b != 0x0A else 0x20 for b in data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default=os.path.join(ROOT, "build", "asan", "tarvelo-host"))
    parser.add_argument("--seeds", default=os.path.join(ROOT, "tests", "fuzz", "host-lines.jsonl"))
    parser.add_argument("--lines", type=int, default=20000)
    parser.add_argument("--seed", type=int, default=1)
    options = parser.parse_args()

    with open(options.seeds, encoding="utf-8") as file:
        seeds = [line.rstrip("\n") for line in file if line.strip()]
    rng = random.Random(options.seed)
    lines = []
    for index in range(options.lines):
        line = seeds[index % len(seeds)].encode() if index < len(seeds) else mutate(rng.choice(seeds), seeds, rng)
        lines.append(line)
    expected = sum(1 for line in lines if line.strip(b" \t\r"))

    with tempfile.TemporaryDirectory(prefix="tarvelo-fuzz-") as home:
        environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                           XDG_DATA_HOME=os.path.join(home, "data"))
        environment.setdefault("ASAN_OPTIONS", "detect_leaks=1")
        host = subprocess.Popen([options.host], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=environment)
        errors = []
        reader = threading.Thread(target=lambda: errors.append(host.stderr.read()))
        reader.start()

        def feed():
            for line in lines:
                host.stdin.write(line + b"\n")
            host.stdin.close()
        writer = threading.Thread(target=feed)
        writer.start()
        answers = host.stdout.read().split(b"\n")
        writer.join()
        status = host.wait(timeout=600)
        reader.join()

    failures = []
    answers = [answer for answer in answers if answer]
    resolved = 0
    if len(answers) != expected:
        failures.append(f"{len(answers)} answers to {expected} lines")
    for answer in answers:
        try:
            value = json.loads(answer)
            if not (isinstance(value, dict) and "id" in value and len(value) == 2 and ("ok" in value or "error" in value)):
                failures.append(f"not an answer: {answer[:200]!r}")
            resolved += isinstance(value, dict) and "ok" in value
        except (ValueError, RecursionError):
            failures.append(f"not JSON: {answer[:200]!r}")
    stderr = errors[0].decode(errors="replace") if errors else ""
    for report in REPORTS:
        if report in stderr:
            at = stderr.index(report)
            failures.append("sanitizer report:\n" + stderr[max(0, at - 200):at + 3000])
    if status != 0:
        failures.append(f"exit status {status}")
    print(f"fuzz-host: seed {options.seed}, {len(lines)} lines ({len(lines) - len(seeds)} mutated), "
          f"{len(answers)} answers to {expected} lines that are not blank ({resolved} resolved), exit status {status}")
    for failure in failures[:20]:
        print("  " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
