#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Drives the phone family's app as a phone user meets it, with the mouse and keyboard of a
real X server.

First start: the consent dialog shows over the home screen; one click on Agree stores the
answer, and the dialog is gone from the screen (its dimming lifted, the home screen drawn
where it was) and from the accessibility tree within a few frames, with no further input.
A click on the text field and typed keys fill it; a click on Save ends with the stamped
photos in the album folder. Second start: the home screen
comes up without the dialog.

The screen is read back with xwd, so what is checked is what was drawn, not only what the
accessibility tree says. Shares the processes, display and bus set-up of the screen-reader
walk. Exit codes: 0 passed, 1 failed, 77 skipped (the accessibility bus cannot start here).
"""
import argparse
import glob
import os
import shutil
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen_reader_walk import Failure, Reader, Skip, run_walk, wait_for  # noqa: E402

CONSENT_TITLE = "Terms and Conditions"
# A frame is drawn within milliseconds of a change, and the dialog's fade-out takes 100 ms;
# a dialog that waits for the next input event stays for ever. The wait only leaves room
# for a busy machine (one capture of the screen takes up to a second there).
GONE_WITHIN_SECONDS = 3


class Screen:
    """One xwd capture of the whole X screen, read as RGB pixels."""

    def __init__(self, env):
        dump = subprocess.run(["xwd", "-root", "-silent"], env=env, capture_output=True, check=True).stdout
        fields = struct.unpack(">25I", dump[:100])
        header_size, self.width, self.height = fields[0], fields[4], fields[5]
        byte_order, bits_per_pixel, self.bytes_per_line = fields[7], fields[11], fields[12]
        if bits_per_pixel not in (24, 32):
            raise Failure(f"xwd gave {bits_per_pixel} bits per pixel; the walk reads 24 or 32")
        self.bytes_per_pixel = bits_per_pixel // 8
        self.masks = fields[14:17]
        self.order = "little" if byte_order == 0 else "big"
        colours = fields[19]
        self.pixels = dump[header_size + colours * 12:]

    def rgb(self, x, y):
        start = y * self.bytes_per_line + x * self.bytes_per_pixel
        value = int.from_bytes(self.pixels[start:start + self.bytes_per_pixel], self.order)
        return tuple((value & mask) >> ((mask & -mask).bit_length() - 1) for mask in self.masks)


def click(reader, item):
    """A left click at the middle of `item`, through the X server's test extension."""
    extents = item.queryComponent().getExtents(reader.pyatspi.DESKTOP_COORDS)
    x, y = extents.x + extents.width // 2, extents.y + extents.height // 2
    reader.pyatspi.Registry.generateMouseEvent(x, y, reader.pyatspi.MOUSE_ABS)
    time.sleep(0.1)
    reader.pyatspi.Registry.generateMouseEvent(x, y, "b1c")
    return x, y


def start_app(processes, app_path, env, work, photos):
    log = open(os.path.join(work, "app-stderr.log"), "ab")
    app = processes.start([app_path, *photos], env, stdout=subprocess.DEVNULL, stderr=log)
    log.close()
    return app


def wait_on_bus(reader, app):
    def app_on_bus():
        if app.poll() is not None:
            raise Failure(f"the app ended before it reached the accessibility bus (exit code {app.returncode})")
        return reader.application()

    wait_for("the app on the accessibility bus", app_on_bus, timeout=30)
    wait_for("the home screen", lambda: reader.find("push button", "Preview"))


def stop_app(app):
    app.terminate()
    try:
        app.wait(timeout=10)
    except subprocess.TimeoutExpired:
        app.kill()
        app.wait(timeout=5)
        raise Failure("the app did not end on SIGTERM")
    if app.returncode != 0:
        raise Failure(f"the app ended with exit code {app.returncode} on SIGTERM")


def dialog_box(reader, title):
    dialog = next((item for item in reader.items() if item.getRoleName() == "dialog" and item.name == title), None)
    return dialog.queryComponent().getExtents(reader.pyatspi.DESKTOP_COORDS) if dialog else None


def share_changed(before, after, box):
    """The share of a grid of points inside `box` whose colour differs between two captures."""
    points = [(box.x + box.width * i // 12, box.y + box.height * j // 12) for i in range(1, 12) for j in range(1, 12)]
    return sum(before.rgb(*point) != after.rgb(*point) for point in points) / len(points)


def agree_on_first_start(reader, env, prefs):
    wait_for(f"the consent dialog [{CONSENT_TITLE}]", lambda: CONSENT_TITLE in reader.dialogs())
    if reader.dialogs().count(CONSENT_TITLE) != 1:
        raise Failure(f"the first start shows {reader.dialogs()}")
    agree = wait_for("the Agree button", lambda: reader.find("push button", "Agree"))
    box = dialog_box(reader, CONSENT_TITLE)
    time.sleep(0.4)  # the dialog's fade-in
    before = Screen(env)
    if os.path.exists(prefs) and "LICENSE_BOOL_KEY" in open(prefs).read():
        raise Failure("the consent answer is stored before anything was clicked")

    x, y = click(reader, agree)
    clicked = time.monotonic()
    # Only the screen is read until the dialog has gone: a question on the bus wakes the app
    # as an input event would. Gone means the screen has settled (two captures alike but for
    # a blinking text cursor, so no fade is half-way) with the home screen showing through the dialog's box: its title,
    # texts, lines and buttons give way to the page, which is white in most places too.
    previous = before
    while True:
        now = Screen(env)
        changed = share_changed(before, now, box)
        if changed > 0.15 and share_changed(previous, now, box) < 0.03:
            break
        if time.monotonic() - clicked > GONE_WITHIN_SECONDS:
            raise Failure(f"one click on Agree at {x},{y}: the dialog is still drawn {GONE_WITHIN_SECONDS} s later "
                          f"({changed:.0%} of its box changed)")
        previous = now
        time.sleep(0.02)
    print(f"consent dialog gone from the screen {1000 * (time.monotonic() - clicked):.0f} ms after the click")
    if reader.dialogs() or reader.find("push button", "Agree"):
        raise Failure(f"the consent dialog left the screen but the tree still shows {reader.dialogs()}")
    wait_for("the consent answer in the preferences file",
             lambda: os.path.exists(prefs) and "LICENSE_BOOL_KEY=true" in open(prefs).read(), timeout=2)


def type_text(reader, text):
    entry = wait_for("the text field", lambda: next(
        (item for item in reader.items() if item.getRoleName() == "text"), None))
    click(reader, entry)
    wait_for("the text field to take the focus", lambda: entry.getState().contains(reader.pyatspi.STATE_FOCUSED))
    reader.pyatspi.Registry.generateKeyboardEvent(0, text, reader.pyatspi.KEY_STRING)
    wait_for("the typed text in the field", lambda: entry.queryText().getText(0, -1) == text)


def save_into_album(reader, album, count):
    click(reader, reader.find("push button", "Save"))
    saved = wait_for(f"{count} photos in the album folder", lambda: (lambda found: found if len(found) == count else None)(
        sorted(glob.glob(os.path.join(album, "*")))))
    for path in saved:
        # Written whole under its final name: a PNG from its signature to its end chunk.
        wait_for(f"{os.path.basename(path)} to be a whole PNG", lambda: open(path, "rb").read().startswith(
            b"\x89PNG\r\n\x1a\n") and open(path, "rb").read().endswith(b"IEND\xaeB`\x82"), timeout=5)
    return saved


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", required=True, help="the phone family's quillmar executable")
    parser.add_argument("--photo", required=True, help="a small photo; two copies are opened")
    args = parser.parse_args()

    def walk_first_and_second_start(walk):
        if not shutil.which("xwd"):
            raise Skip("xwd is missing (Debian package x11-apps)")
        prefs = os.path.join(walk.work, ".config", "Quillmar", "Quillmar.conf")
        album = os.path.join(walk.work, "Pictures", "Quillmar")
        photos = walk.copy_photos(args.photo, ("passport.jpg", "card.jpg"))
        app_env = walk.app_env()

        app = start_app(walk.processes, args.app, app_env, walk.work, photos)
        reader = walk.reader = Reader(walk.pyatspi, app.pid)
        wait_on_bus(reader, app)
        agree_on_first_start(reader, walk.env, prefs)
        type_text(reader, "Only for ACME")
        saved = save_into_album(reader, album, len(photos))
        print(f"saved into the album: {', '.join(os.path.basename(path) for path in saved)}")
        stop_app(app)

        app = start_app(walk.processes, args.app, app_env, walk.work, [])
        reader = walk.reader = Reader(walk.pyatspi, app.pid)
        wait_on_bus(reader, app)
        # The dialog would come right after the home screen's first frame.
        time.sleep(1.5)
        if reader.dialogs():
            raise Failure(f"the second start shows {reader.dialogs()}")
        stop_app(app)

    return run_walk("quillmar-phone-", walk_first_and_second_start, dropped_env=("QT_SCALE_FACTOR",))


if __name__ == "__main__":
    sys.exit(main())
