#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""How long the app takes to answer a screen reader while it stamps a batch.

Starts the app under its own X server and accessibility bus (the set-up of the
screen-reader test), opens the photos given, types a text and presses Preview through the
bus, then asks the app for the Preview button's name every 50 ms until the gallery shows,
timing each answer. Prints the idle answer time and the median, 95th percentile and
slowest answer during the batch.

usage: bench/gui/screen_reader_latency.py BUILD_DIR PHOTO...   (up to nine photos)
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "app"))
import screen_reader_walk as walk  # noqa: E402


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    app_binary = os.path.join(sys.argv[1], "src", "app", "quillmar")
    photos = [os.path.abspath(path) for path in sys.argv[2:11]]
    processes = walk.Processes()
    work = tempfile.mkdtemp(prefix="quillmar-a11y-bench-")
    env = {key: value for key, value in os.environ.items()
           if key not in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "QT_QPA_PLATFORM", "LC_ALL")}
    env.update(HOME=work, XDG_CONFIG_HOME=os.path.join(work, ".config"), XDG_RUNTIME_DIR=work, LANG="en_US.UTF-8")
    try:
        env["DISPLAY"] = walk.start_display(processes, env)
        walk.start_buses(processes, env)
        os.environ.update(DISPLAY=env["DISPLAY"], DBUS_SESSION_BUS_ADDRESS=env["DBUS_SESSION_BUS_ADDRESS"])
        import pyatspi

        app = processes.start([app_binary, *photos],
                              dict(env, QT_QPA_PLATFORM="xcb", QT_QUICK_BACKEND="software",
                                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        reader = walk.Reader(pyatspi, app.pid)
        walk.wait_for("the app", lambda: reader.application() or app.poll() is not None, timeout=120)
        if app.poll() is not None:
            print(f"the app ended at start (exit code {app.returncode})")
            return 1
        preview = walk.wait_for("Preview", lambda: reader.find("push button", "Preview"))
        tile = f"Photo {len(photos)} of {len(photos)}: {os.path.basename(photos[-1])}"
        walk.wait_for("the last tile", lambda: reader.find_named(tile), timeout=60)
        entry = next(item for item in reader.items() if item.getRoleName() == "text")
        reader.type_into(entry, "Only for ACME")
        time.sleep(2)  # thumbnails settle

        # The client caches names and child counts; the position of a control is asked
        # of the app every time.
        def answer():
            start = time.monotonic()
            preview.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            return time.monotonic() - start

        idle = [answer() for _ in range(20)]
        reader.act(preview, "Press")
        during = []
        started = time.monotonic()
        gallery = None
        polls = 0
        while gallery is None and time.monotonic() - started < 300:
            during.append(answer())
            time.sleep(0.05)
            polls += 1
            if polls % 10 == 0:  # the gallery appears as a new child of the window
                gallery = reader.find_named("Photo 1 of %d" % len(photos))
        elapsed = time.monotonic() - started
        during.sort()
        print(f"photos: {len(photos)}; batch until the gallery: {elapsed:.1f} s; {len(during)} queries")
        print(f"idle answer: median {statistics.median(idle) * 1000:.1f} ms")
        print(f"during the batch: median {statistics.median(during) * 1000:.1f} ms, "
              f"95th percentile {during[int(len(during) * 0.95)] * 1000:.1f} ms, slowest {during[-1] * 1000:.1f} ms")
        with open("/proc/loadavg") as load:
            print("load average:", load.read().split()[0])
        return 0
    finally:
        processes.stop_all()


if __name__ == "__main__":
    sys.exit(main())
