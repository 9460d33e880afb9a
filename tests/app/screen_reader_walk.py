#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Drives the real app through the accessibility bus, the way a screen reader does.

Starts a private X server, a session bus and the AT-SPI bus, then the app with two photos
on its command line, and through AT-SPI alone: checks the name of every focusable item and
that every item lists each of its actions once, sets the focus and types a text, opens a
photo with its tile's Press, presses Preview and sees the gallery, closes it, turns the
automatic theme switch off and on with Toggle, Space and Press and sees the theme mode
follow, switches the language to Italian in the settings sheet and sees the names change,
the sheet's own included. Every process it started is ended by its id before it returns.

Exit codes: 0 passed, 1 failed, 77 skipped (the accessibility bus cannot start here).
With --trees, the accessible trees of the home screen, the settings sheet and the gallery
are printed as they are walked.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
# A screen reader gives up on an application after a few seconds; so do the waits here.
WAIT_SECONDS = 15


class Failure(Exception):
    pass


class Skip(Exception):
    pass


class Processes:
    """The processes this run started, each in its own process group, ended in reverse."""

    def __init__(self):
        self.started = []

    def start(self, command, env, **kwargs):
        process = subprocess.Popen(command, env=env, start_new_session=True, **kwargs)
        self.started.append(process)
        return process

    @staticmethod
    def _group_members(group_ids):
        members = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            # Field 5 of /proc/PID/stat is the process group; fields[2] here after the name.
            if int(fields[2]) in group_ids and fields[0] != "Z":
                members.append(int(entry))
        return members

    def stop_all(self):
        """Ends every started process and whatever it started in its group; answers the
        ids still alive afterwards (none, unless something refused to die)."""
        group_ids = {process.pid for process in self.started}
        for process in reversed(self.started):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait(timeout=5)
        # Helpers the buses launched for us (the registry daemon, the a11y bus's own
        # daemon) live in the same groups; end them by id as well.
        deadline = time.monotonic() + 5
        leftovers = self._group_members(group_ids)
        for pid in leftovers:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        while leftovers and time.monotonic() < deadline:
            time.sleep(0.1)
            leftovers = self._group_members(group_ids)
        for pid in leftovers:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        time.sleep(0.2)
        return self._group_members(group_ids)


def read_line_from(fd, timeout):
    """One line written by a child to the pipe `fd` (the X display or a bus address)."""
    deadline = time.monotonic() + timeout
    data = b""
    os.set_blocking(fd, False)
    while time.monotonic() < deadline and not data.endswith(b"\n"):
        try:
            chunk = os.read(fd, 256)
            if not chunk:
                break
            data += chunk
        except BlockingIOError:
            time.sleep(0.05)
    return data.decode().strip()


def start_display(processes, env, screen="1024x900"):
    reader, writer = os.pipe()
    processes.start(["Xvfb", "-displayfd", str(writer), "-screen", "0", f"{screen}x24", "-nolisten", "tcp"],
                    env, pass_fds=(writer,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(writer)
    display = read_line_from(reader, 10)
    os.close(reader)
    if not display:
        raise Failure("Xvfb did not start")
    return ":" + display


def start_buses(processes, env):
    reader, writer = os.pipe()
    try:
        processes.start(["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--print-address={writer}"],
                        env, pass_fds=(writer,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except OSError as error:
        raise Skip(f"the session bus cannot start: {error}") from error
    finally:
        os.close(writer)
    address = read_line_from(reader, 10)
    os.close(reader)
    if not address:
        raise Skip("the session bus did not start")
    env["DBUS_SESSION_BUS_ADDRESS"] = address

    launcher = "/usr/libexec/at-spi-bus-launcher"
    if not os.access(launcher, os.X_OK):
        raise Skip(f"{launcher} is missing (Debian package at-spi2-core)")
    processes.start([launcher, "--launch-immediately"], env,
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        probe = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                               env=env, capture_output=True, text=True)
        if probe.returncode == 0 and "unix:" in probe.stdout:
            break
        time.sleep(0.2)
    else:
        raise Skip("the AT-SPI bus did not start")
    address = probe.stdout.split('"')[1]
    # The registry is started on the first call; a client that asks before it answers is
    # left with an empty desktop, so wait here until it answers.
    while time.monotonic() < deadline + 10:
        registry = subprocess.run(["dbus-send", f"--bus={address}", "--print-reply", "--dest=org.a11y.atspi.Registry",
                                   "/org/a11y/atspi/accessible/root", "org.freedesktop.DBus.Properties.Get",
                                   "string:org.a11y.atspi.Accessible", "string:ChildCount"],
                                  env=env, capture_output=True, text=True)
        if registry.returncode == 0:
            return
        time.sleep(0.2)
    raise Skip("the AT-SPI registry did not start")


def wait_for(what, probe, timeout=WAIT_SECONDS):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.1)
    raise Failure(f"timed out waiting for {what}")


class Reader:
    """What a screen reader does with the bus: walk, find, press, focus, and time the answers."""

    def __init__(self, pyatspi, app_pid):
        self.pyatspi = pyatspi
        self.app_pid = app_pid
        self.slowest_answer = 0.0

    def timed(self, call, *args):
        start = time.monotonic()
        result = call(*args)
        self.slowest_answer = max(self.slowest_answer, time.monotonic() - start)
        return result

    def application(self):
        try:
            desktop = self.pyatspi.Registry.getDesktop(0)
            count = desktop.childCount
        except Exception:  # the registry is still starting
            return None
        for index in range(count):
            app = desktop.getChildAtIndex(index)
            try:
                if app is not None and app.get_process_id() == self.app_pid and app.childCount > 0:
                    return app
            except Exception:
                continue
        return None

    def walk(self, node, depth=0):
        """(depth, accessible) of every showing item below `node`, in tree order."""
        try:
            states = node.getState()
            if depth > 0 and not states.contains(self.pyatspi.STATE_SHOWING):
                return
            yield depth, node
            count = self.timed(lambda: node.childCount)
            for index in range(count):
                child = node.getChildAtIndex(index)
                if child is not None:
                    yield from self.walk(child, depth + 1)
        except Exception:  # an item that went away while being read
            return

    def items(self):
        app = self.application()
        return [accessible for _, accessible in self.walk(app)] if app else []

    def tree(self):
        """The showing items as a screen reader meets them: role [name], states that a
        listener is told, and actions."""
        app = self.application()
        if not app:
            return ""
        told = {self.pyatspi.STATE_CHECKED: "checked", self.pyatspi.STATE_FOCUSED: "focused"}
        lines = []
        for depth, node in self.walk(app):
            states = [word for state, word in told.items() if node.getState().contains(state)]
            actions = self.action_names(node)
            lines.append(f"{'  ' * depth}{node.getRoleName()} [{node.name}]"
                         + (f" {{{', '.join(states)}}}" if states else "")
                         + (f" ({', '.join(actions)})" if actions else ""))
        return "\n".join(lines)

    def focusable(self):
        return [item for item in self.items() if item.getState().contains(self.pyatspi.STATE_FOCUSABLE)]

    def find(self, role, name):
        for item in self.items():
            if item.getRoleName() == role and item.name == name:
                return item
        return None

    def find_named(self, name):
        return next((item for item in self.items() if item.name == name), None)

    def type_into(self, entry, text):
        # Qt Quick's text fields offer no editable-text interface; typing goes through the
        # bus's keyboard synthesis, as an on-screen keyboard's does. Without a window
        # manager the keyboard follows the pointer, so the pointer goes over the field first.
        self.timed(entry.queryComponent().grabFocus)
        extents = entry.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        self.pyatspi.Registry.generateMouseEvent(extents.x + extents.width // 2, extents.y + extents.height // 2,
                                                 self.pyatspi.MOUSE_ABS)
        self.pyatspi.Registry.generateKeyboardEvent(0, text, self.pyatspi.KEY_STRING)

    def action_names(self, item):
        try:
            action = self.timed(item.queryAction)
        except NotImplementedError:
            return []
        return [action.getName(index) for index in range(action.nActions)]

    def press_key(self, item, keysym):
        """A key pressed and released while `item` has the keyboard, as a keyboard user does."""
        self.timed(item.queryComponent().grabFocus)
        wait_for(f"{item.getRoleName()} [{item.name}] to take the focus",
                 lambda: item.getState().contains(self.pyatspi.STATE_FOCUSED))
        extents = item.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        self.pyatspi.Registry.generateMouseEvent(extents.x + extents.width // 2, extents.y + extents.height // 2,
                                                 self.pyatspi.MOUSE_ABS)
        self.pyatspi.Registry.generateKeyboardEvent(keysym, None, self.pyatspi.KEY_SYM)

    def dialogs(self):
        """The names of the dialogs and sheets open now, outermost first."""
        return [item.name for item in self.items() if item.getRoleName() == "dialog"]

    def act(self, item, *action_names):
        action = item.queryAction()
        names = [action.getName(index) for index in range(action.nActions)]
        for wanted in action_names:
            if wanted in names:
                if not self.timed(action.doAction, names.index(wanted)):
                    raise Failure(f"{item.getRoleName()} [{item.name}] refused {wanted}")
                return
        raise Failure(f"{item.getRoleName()} [{item.name}] has no action {action_names}; it has {names}")


def check_focusable_names(reader, language):
    items = reader.focusable()
    if not items:
        raise Failure(f"{language}: no focusable item at all")
    unnamed = [item.getRoleName() for item in items if not item.name.strip()]
    if unnamed:
        raise Failure(f"{language}: focusable items without a name: {unnamed}")
    return len(items)


# Roles whose click a screen reader makes with the Press action.
PRESSABLE_ROLES = ("push button", "check box", "radio button", "toggle button")
XK_SPACE = 0x20


def check_actions(reader, where):
    """Every item offers each of its actions once, and whatever is clicked offers Press."""
    checked = 0
    for item in reader.items():
        names = reader.action_names(item)
        repeated = sorted({name for name in names if names.count(name) > 1})
        # Qt 6.4's own ScrollBar connects its steps to the accessible step actions, which
        # lists them a second time (both do the same); nothing of ours adds to that.
        if repeated and item.getRoleName() != "scroll bar":
            raise Failure(f"{where}: {item.getRoleName()} [{item.name}] lists {repeated} more than once: {names}")
        if item.getRoleName() in PRESSABLE_ROLES and "Press" not in names:
            raise Failure(f"{where}: {item.getRoleName()} [{item.name}] has no Press action: {names}")
        checked += bool(names)
    return checked


def wait_for_dialog(reader, name):
    wait_for(f"a dialog named [{name}]", lambda: name in reader.dialogs())


def check_auto_mode_switch(reader):
    """The automatic theme switch is a checkable control whose state is the theme mode's,
    switched by the bus's Toggle and Press and by Space."""
    states = reader.pyatspi
    switch = reader.find("check box", "Auto Mode")
    if switch is None:
        raise Failure("the automatic theme switch is not a check box named Auto Mode")

    def is_on():
        return switch.getState().contains(states.STATE_CHECKED)

    def manual_choices_shown():
        return reader.find("radio button", "Light Mode") is not None

    if not is_on() or manual_choices_shown():
        raise Failure("the switch does not tell that the theme follows the system")
    # Off: the theme is fixed and its light and dark choices appear; on again: they go.
    for turn, (how, wanted_on) in enumerate([("Toggle", False), ("Space", True), ("Press", False), ("Press", True)]):
        if how == "Space":
            reader.press_key(switch, XK_SPACE)
        else:
            reader.act(switch, how)
        state = "on" if wanted_on else "off"
        wait_for(f"the theme mode to follow the switch ({how}, turn {turn + 1}: {state})",
                 lambda: manual_choices_shown() != wanted_on)
        wait_for(f"the switch to show {state} after {how}", lambda: is_on() == wanted_on)


def drive(reader, photo_names, show_trees):
    wait_for("the home screen", lambda: reader.find("push button", "Preview"))
    tile_name = f"Photo 1 of 2: {photo_names[0]}"
    wait_for(f"the tile [{tile_name}]", lambda: reader.find_named(tile_name))
    if show_trees:
        print("--- home screen\n" + reader.tree())
    print(f"focusable items named (en): {check_focusable_names(reader, 'en')}")
    print(f"items with actions, each listed once (home): {check_actions(reader, 'home')}")
    info = reader.find("push button", "About the watermark text")
    if info is None:
        raise Failure("the info button beside the text label is not named for what it opens")

    # Focus through the bus, then the text through the bus.
    entry = wait_for("the text field", lambda: next(
        (item for item in reader.items() if item.getRoleName() == "text"), None))
    reader.timed(entry.queryComponent().grabFocus)
    wait_for("the text field to take the focus", lambda: entry.getState().contains(reader.pyatspi.STATE_FOCUSED))
    reader.type_into(entry, "Only for ACME")
    wait_for("the typed text", lambda: entry.queryText().getText(0, -1) == "Only for ACME")

    # A tile's Press opens its photo, as a click does.
    reader.act(reader.find_named(tile_name), "Press")
    wait_for_dialog(reader, "Preview")
    wait_for("the photo in the gallery", lambda: reader.find_named("Photo 1 of 2"))
    reader.act(wait_for("the gallery's close button", lambda: reader.find("push button", "Close")), "Press")
    wait_for("the gallery to close", lambda: not reader.dialogs())

    reader.act(reader.find("push button", "Preview"), "Press", "press")
    wait_for("the gallery", lambda: reader.find_named("Photo 1 of 2"))
    wait_for_dialog(reader, "Preview")
    if show_trees:
        print("--- gallery\n" + reader.tree())
    print(f"items with actions, each listed once (gallery): {check_actions(reader, 'gallery')}")
    reader.act(wait_for("the gallery's close button", lambda: reader.find("push button", "Close")), "Press", "press")
    wait_for("the gallery to close", lambda: reader.find_named("Photo 1 of 2") is None)

    reader.act(reader.find("push button", "Settings"), "Press", "press")
    italian = wait_for("the Italian language choice", lambda: reader.find("radio button", "Italian"))
    if show_trees:
        print("--- settings sheet\n" + reader.tree())
    wait_for_dialog(reader, "Settings")
    print(f"focusable items named (en, settings): {check_focusable_names(reader, 'en settings')}")
    print(f"items with actions, each listed once (settings): {check_actions(reader, 'settings')}")
    check_auto_mode_switch(reader)
    checked = reader.pyatspi.STATE_CHECKED
    if not reader.find("radio button", "English").getState().contains(checked) or italian.getState().contains(checked):
        raise Failure("the language radios do not tell which one is chosen")
    reader.act(italian, "Press", "press", "Toggle", "toggle")
    wait_for("Italian names", lambda: reader.find("push button", "Chiudi"))
    wait_for("Italian to be the chosen language",
             lambda: reader.find("radio button", "Italian").getState().contains(checked))
    wait_for_dialog(reader, "Impostazioni")
    print(f"focusable items named (it, settings): {check_focusable_names(reader, 'it settings')}")
    reader.act(reader.find("push button", "Chiudi"), "Press", "press")
    wait_for("the settings sheet to close", lambda: reader.find("radio button", "Italian") is None)
    wait_for("the Italian tile name", lambda: reader.find_named(f"Foto 1 di 2: {photo_names[0]}"))
    wait_for("the Italian Preview button", lambda: reader.find("push button", "Anteprima"))
    print(f"focusable items named (it): {check_focusable_names(reader, 'it')}")


def print_app_output(work, lines=40):
    try:
        with open(os.path.join(work, "app-stderr.log"), errors="replace") as log:
            tail = log.read().splitlines()[-lines:]
    except OSError:
        return
    if tail:
        print("--- the app's last words on standard error\n" + "\n".join(tail))


class Walk:
    """What a walk's body is given: its processes, its private folder, the environment of its
    own display and buses, and the accessibility client connected to them. The body sets
    `reader` so that a failure can print the tree it saw."""

    def __init__(self, prefix, dropped_env):
        self.processes = Processes()
        self.work = tempfile.mkdtemp(prefix=prefix)
        self.env = {key: value for key, value in os.environ.items()
                    if key not in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "QT_QPA_PLATFORM", "LC_ALL",
                                   "LANGUAGE", "WAYLAND_DISPLAY", *dropped_env)}
        self.env.update(HOME=self.work, XDG_CONFIG_HOME=os.path.join(self.work, ".config"),
                        XDG_DATA_HOME=os.path.join(self.work, ".data"), XDG_RUNTIME_DIR=self.work,
                        XDG_CACHE_HOME=os.path.join(self.work, ".cache"), LANG="en_US.UTF-8")
        self.pyatspi = None
        self.reader = None

    def app_env(self, **extra):
        """The app's environment: the walk's, a real X window, screen readers always on."""
        env = dict(self.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **extra)
        if "ASAN_OPTIONS" in env:
            # With strict string checks AddressSanitizer's strndup reads up to the string's
            # terminator instead of the length given, so libxkbcommon-x11's strndup of an
            # X reply's unterminated atom name aborts the app as it connects to the X
            # server ("heap-buffer-overflow ... in __interceptor_strndup" under
            # xkb_x11_keymap_new_from_device). The offscreen tests never reach that code.
            env["ASAN_OPTIONS"] += ":strict_string_checks=0"
        return env

    def copy_photos(self, source, names):
        photos = []
        for name in names:
            photos.append(os.path.join(self.work, name))
            shutil.copyfile(source, photos[-1])
        return photos


def run_walk(prefix, body, dropped_env=()):
    """Runs `body(walk)` on a display and buses of its own and turns its outcome into the
    exit code: 0 passed, 1 failed, 77 skipped. Everything started is stopped afterwards."""
    walk = Walk(prefix, dropped_env)
    outcome = 1
    try:
        walk.env["DISPLAY"] = start_display(walk.processes, walk.env)
        start_buses(walk.processes, walk.env)
        os.environ.update(DISPLAY=walk.env["DISPLAY"], DBUS_SESSION_BUS_ADDRESS=walk.env["DBUS_SESSION_BUS_ADDRESS"])
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        import pyatspi  # connects to the buses named in the environment above
        walk.pyatspi = pyatspi
        body(walk)
        outcome = 0
    except Skip as reason:
        print(f"SKIP: {reason}")
        outcome = SKIP
    except ImportError as missing:
        print(f"FAIL: {missing} (Debian package python3-pyatspi)")
    except Exception as failure:  # a Failure, or an item that does not behave as expected
        print(f"FAIL: {type(failure).__name__}: {failure}")
        if walk.reader is not None:
            try:
                print("--- the tree at the failure\n" + walk.reader.tree())
            except Exception:
                pass
        print_app_output(walk.work)
    finally:
        survivors = walk.processes.stop_all()
        shutil.rmtree(walk.work, ignore_errors=True)
        if survivors:
            print(f"FAIL: processes still running after clean-up: {survivors}")
            outcome = 1
    return outcome


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", required=True, help="the quillmar executable")
    parser.add_argument("--photo", required=True, help="a small photo; two copies are opened")
    parser.add_argument("--trees", action="store_true", help="print the accessible trees")
    args = parser.parse_args()

    def walk_home_screen(walk):
        photo_names = ["passport.jpg", "card.jpg"]
        photos = walk.copy_photos(args.photo, photo_names)
        # Into a file, never a pipe nobody reads: a pipe that fills up stops the app mid-write.
        app_log = open(os.path.join(walk.work, "app-stderr.log"), "wb")
        app = walk.processes.start([args.app, *photos], walk.app_env(QT_QUICK_BACKEND="software"),
                                   stdout=subprocess.DEVNULL, stderr=app_log)
        app_log.close()
        reader = walk.reader = Reader(walk.pyatspi, app.pid)

        def app_on_bus():
            if app.poll() is not None:
                raise Failure(f"the app ended before it reached the accessibility bus (exit code {app.returncode})")
            return reader.application()

        wait_for("the app on the accessibility bus", app_on_bus, timeout=30)
        started = time.monotonic()
        drive(reader, photo_names, args.trees)
        print(f"walk took {time.monotonic() - started:.1f} s; slowest answer {reader.slowest_answer * 1000:.0f} ms")
        if app.poll() is not None:
            raise Failure(f"the app ended during the walk (exit code {app.returncode})")

    return run_walk("quillmar-a11y-", walk_home_screen)


if __name__ == "__main__":
    sys.exit(main())
