#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The windows as a screen reader sees them, read through AT-SPI itself.

  check_atspi.py HELPER

Runs inside a virtual X server and a private session bus (tests/scripts/atspi_check.sh). Starts
HELPER (tests/ui/atspi_windows.cpp) with Qt's accessibility bridge always on, finds its
application on the accessibility bus and fails (exit 1, one line a fault) when
  - the main window is not a frame or another window not a dialog,
  - a control has no name (or a drop-down list's text part not its list's name),
  - a phrase set in several labels is not read whole, or one of its pieces is read.
"""
import os
import re
import signal
import subprocess
import sys
import time

import pyatspi

# Roles a user presses, types into or picks from: each must have a name.
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_LIST, pyatspi.ROLE_SLIDER, pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT,
}
faults = []


def fault(text):
    faults.append(text)


def read_line(process):
    line = process.stdout.readline()
    if not line:
        sys.exit("the helper ended (status %s)" % process.wait())
    return line.rstrip("\n")


def find_application(pid, timeout=30):
    deadline = time.time() + timeout
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == pid and app.childCount > 0:
                    return app
            except Exception:
                pass
        time.sleep(0.2)
    sys.exit("the helper's application is not on the accessibility bus")


def walk(node, path=()):
    """Every object below `node` with its path of (role, name) from the window down."""
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        here = path + ((child.getRole(), child.name),)
        yield child, here
        yield from walk(child, here)


def showing(node):
    states = node.getState()
    return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)


def read_labels(window):
    """The names of the labels a screen reader reads in `window` (those it is shown)."""
    return [n.name for n, _ in walk(window) if n.getRole() == pyatspi.ROLE_LABEL and showing(n)]


def wait_for_label(window, wanted, timeout=10):
    deadline = time.time() + timeout
    while time.time() < deadline:
        window.clear_cache()
        for node, _ in walk(window):
            node.clear_cache()
        if wanted in read_labels(window):
            return True
        time.sleep(0.2)
    return False


def main(helper):
    # Whatever hangs (the helper, the bus), the check ends.
    signal.signal(signal.SIGALRM, lambda *_: sys.exit("no answer within 90 seconds"))
    signal.alarm(90)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    process = subprocess.Popen([helper], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=env)
    try:
        titles = {}
        while (line := read_line(process)) != "ready":
            _, name, title = line.split(" ", 2)
            titles[title] = name
        app = find_application(process.pid)
        windows = {}
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is not None and window.name in titles:
                windows[titles[window.name]] = window
        for name in sorted(set(titles.values()) - set(windows)):
            fault(f"{name}: not among the application's windows")
        for name, window in sorted(windows.items()):
            wanted = pyatspi.ROLE_FRAME if name == "Form1" else pyatspi.ROLE_DIALOG
            if window.getRole() != wanted:
                fault(f"{name}: role {window.getRoleName()}, not {pyatspi.Atspi.role_get_name(wanted)}")

        for name, window in sorted(windows.items()):
            list_parts = 0
            for node, path in walk(window):
                role = node.getRole()
                where = f"{name}: " + " / ".join(f"{pyatspi.Atspi.role_get_name(r)} '{n}'" for r, n in path)
                if role not in CONTROL_ROLES or not showing(node):
                    continue
                parent = node.parent
                if role == pyatspi.ROLE_TEXT and parent is not None and parent.getRole() == pyatspi.ROLE_COMBO_BOX:
                    list_parts += 1
                    if node.name != parent.name:
                        fault(f"{where}: the list's text part is named '{node.name}', the list '{parent.name}'")
                    continue
                if parent is not None and parent.getRole() in (pyatspi.ROLE_SCROLL_BAR, pyatspi.ROLE_SPIN_BUTTON):
                    continue
                if not node.name.strip():
                    fault(f"{where}: no name")
            wanted_parts = {"Form2": 2, "Form3": 12}.get(name, 0)
            if list_parts != wanted_parts:
                fault(f"{name}: {list_parts} named text parts of drop-down lists, not {wanted_parts}")

        main_labels = read_labels(windows["Form1"])
        for pattern in (r"\(p\. \d+ dňami\)", r"\(o \d+ dní\)", r"Kalendár: Slovenský"):
            if not any(re.fullmatch(pattern, label) for label in main_labels):
                fault(f"Form1: no label reads {pattern!r}: {main_labels}")
        for piece in ("(p.", "dňami)", "(o", "dní)", "Kalendár:"):
            if piece in main_labels:
                fault(f"Form1: the piece '{piece}' is read on its own")

        editor = windows["Form3"]
        if "Meniny: nenastavené" not in read_labels(editor):
            fault(f"Form3: the unset name day does not read 'Meniny: nenastavené': {read_labels(editor)}")
        if "00" in read_labels(editor):
            fault("Form3: '00' is read on its own")
        process.stdin.write("nameday 24 12\n")
        process.stdin.flush()
        read_line(process)
        if not wait_for_label(editor, "Meniny: 24. 12."):
            fault(f"Form3: the name day does not read 'Meniny: 24. 12.': {read_labels(editor)}")
        for piece in ("24", "12"):
            if piece in read_labels(editor):
                fault(f"Form3: '{piece}' is read on its own")
    finally:
        if process.poll() is None:
            process.stdin.write("quit\n")
            process.stdin.flush()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
    for line in faults:
        print(line)
    if not faults:
        print(f"{len(windows)} windows read as a screen reader should")
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
