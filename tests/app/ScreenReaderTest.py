#!/usr/bin/python3
"""What a screen reader meets in the program on Linux, read over AT-SPI as Orca reads it.

The program runs on an X server of the test's own (Xvfb) with a window manager
(openbox) and a session bus of its own, on which the accessibility bus starts as on a
desktop; Qt's bridge is switched on as a screen reader's presence would. Real Tab and
Shift+Tab presses (XTest) move the focus. At start and after each key: the program's
top-level window is a frame named by its caption, exactly one object is focused (the
memo, then the notebook's row of tabs, then the memo), and the memo's text reads as
its lines, with no tab typed into it.

usage: ScreenReaderTest.py PROGRAM
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi

CAPTION = "Pryn Direct2D (zandr)"
MEMO_TEXT = "Memo1\n\nMouse L button + move(드랙) : 이미지 이동.\n"
TIMEOUT = 20  # seconds any one awaited state may take to come


def wait_for(what, check, timeout=TIMEOUT):
    """Polls `check` until it returns something true, which it returns; fails after `timeout`."""
    deadline = time.monotonic() + timeout
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


class Session:
    """Xvfb, a session bus and openbox, each of the test's own, ended in reverse order."""

    def __init__(self, folder):
        self.processes = []
        self.env = dict(os.environ)
        runtime = os.path.join(folder, "runtime")
        os.mkdir(runtime, 0o700)
        self.env["XDG_RUNTIME_DIR"] = runtime
        self.env["HOME"] = folder
        self.env.pop("WAYLAND_DISPLAY", None)
        read, write = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                                pass_fds=[write], stderr=subprocess.DEVNULL)
        self.processes.append(xvfb)
        os.close(write)
        with os.fdopen(read) as display:
            number = display.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                               text=True, env=self.env)
        self.processes.append(bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        self.processes.append(subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))
        wait_for("the window manager", self.window_manager_runs)
        # pyatspi, in this process, finds the accessibility bus through these.
        for name in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            os.environ[name] = self.env[name]

    def window_manager_runs(self):
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env, capture_output=True, text=True)
        return "window id" in out.stdout

    def start(self, argv, **env):
        process = subprocess.Popen(argv, env=dict(self.env, **env))
        self.processes.append(process)
        return process

    def key(self, name):
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], env=self.env, check=True)

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def nodes(accessible):
    """The object and every object below it, read afresh."""
    accessible.clearCache()
    yield accessible
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is not None:
            yield from nodes(child)


def program(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def describe(node):
    return "[%s] %r" % (node.getRoleName(), node.name)


def focused(app):
    return [node for node in nodes(app) if node.getState().contains(pyatspi.STATE_FOCUSED)]


def main():
    exe = os.path.abspath(sys.argv[1])
    folder = tempfile.mkdtemp(prefix="pryn-screen-reader-")
    session = None
    failures = []
    try:
        session = Session(folder)
        pryn = session.start([exe], QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        app = wait_for("the program on the accessibility bus", lambda: program(pryn.pid))
        frame = wait_for("the program's window", lambda: app.childCount > 0 and app.getChildAtIndex(0))
        role = frame.getRoleName()
        print("window:", describe(frame))
        if role != "frame" or frame.name != CAPTION:
            failures.append("the window is %s, not [frame] %r" % (describe(frame), CAPTION))
        memo = wait_for("the memo", lambda: next((n for n in nodes(app) if n.getRoleName() == "text"), None))
        tabs = next((n for n in nodes(app) if n.getRoleName() == "page tab list"), None)
        if memo.name != "Memo1" or tabs is None or tabs.name != "Default":
            failures.append("names: memo %s, tabs %s" % (describe(memo), tabs and describe(tabs)))

        steps = [("start", None, "text", "Memo1"), ("Tab", "Tab", "page tab list", "Default"),
                 ("Tab", "Tab", "text", "Memo1"), ("Shift+Tab", "shift+Tab", "page tab list", "Default"),
                 ("Shift+Tab", "shift+Tab", "text", "Memo1")]
        for label, key, want_role, want_name in steps:
            if key:
                session.key(key)

            def settled():
                now = focused(app)
                return now if any(n.getRoleName() == want_role and n.name == want_name for n in now) else None

            try:
                now = wait_for("[%s] %r focused after %s" % (want_role, want_name, label), settled)
            except AssertionError as e:
                now = focused(app)
                failures.append("%s; focused: %s" % (e, ", ".join(map(describe, now)) or "nothing"))
            text = memo.queryText().getText(0, -1)
            print("%-9s focused: %s; the memo reads %r" % (label, ", ".join(map(describe, now)), text))
            if len(now) != 1:
                failures.append("after %s %d objects are focused: %s" % (label, len(now), ", ".join(map(describe, now))))
            if text != MEMO_TEXT:
                failures.append("after %s the memo reads %r" % (label, text))
    finally:
        if session:
            session.close()
        shutil.rmtree(folder, ignore_errors=True)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
