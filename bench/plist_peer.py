#!/usr/bin/env python3
"""The peer of plist_bench.cpp: python's plistlib writing and reading the same
property lists as XML files: the settings file of 10,000 keys, and 100,000 keys
in four shapes. A write replaces the file through a synced temporary file, as
the program's save does. Prints the median of several runs of each, in
milliseconds."""
import datetime
import os
import plistlib
import statistics
import sys
import tempfile
import time

KEYS = 100000
RUNS = 5


def value(i):
    kind = i % 5
    if kind == 0:
        return "Text & <%d> åäö" % i
    if kind == 1:
        return i
    if kind == 2:
        return i / 4.0
    if kind == 3:
        return i % 2 == 0
    return datetime.datetime(2011, 3, 5, 9, 7, 2)


def values(count):
    return {"key%d" % k: value(k) for k in range(count)}


def settings_value(k):
    kind = k % 5
    if kind == 0:
        return "Text & <%d> åäö" % k
    if kind == 1:
        return k * 7
    if kind == 2:
        return k / 3.0
    if kind == 3:
        return k % 2 == 0
    return datetime.datetime(2011, 3, 5, 9, 7, 2)


def shape(name):
    if name == "10,000 keys":
        root = {}
        for d in range(100):
            window = {"key%d" % k: settings_value(k) for k in range(98)}
            window["list"] = ["a", "b"]
            root["window%d" % d] = window
        return root
    if name == "flat":
        return values(KEYS)
    if name == "dicts_of_10":
        return {"dict%d" % d: values(10) for d in range(KEYS // 10)}
    if name == "dicts_of_100":
        return {"dict%d" % d: values(100) for d in range(KEYS // 100)}
    root = {}
    for chain in range(100):
        top = node = values(10)
        for _ in range(99):
            inner = values(10)
            node["next"] = inner
            node = inner
        root["chain%d" % chain] = top
    return root


def save(tree, path):
    fd, temporary = tempfile.mkstemp(dir=os.path.dirname(path))
    with os.fdopen(fd, "wb") as out:
        plistlib.dump(tree, out, fmt=plistlib.FMT_XML, sort_keys=False)
        out.flush()
        os.fdatasync(out.fileno())
    os.replace(temporary, path)


def load(path):
    with open(path, "rb") as source:
        return plistlib.load(source)


def median_ms(work):
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        work()
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


def main():
    sys.setrecursionlimit(10000)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "shape.plist")
        print("python %s plistlib, median of %d runs" % (sys.version.split()[0], RUNS))
        for name in ("10,000 keys", "flat", "dicts_of_10", "dicts_of_100", "deep"):
            tree = shape(name)
            written = median_ms(lambda: save(tree, path))
            read = median_ms(lambda: load(path))
            print("plistlib %-13s write %8.1f ms  read %8.1f ms" % (name, written, read))


if __name__ == "__main__":
    main()
