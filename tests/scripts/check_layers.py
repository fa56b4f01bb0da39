#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The window code's includes run one way: app/ -> people/, settings/ -> widgets/ -> engine/.

  check_layers.py SOURCE_DIR

Reads every #include "..." in app/, people/, settings/ and widgets/ and fails (exit 1, one line a
fault) when
  - a folder includes one it may not (the kit in widgets/ no window; people/ and settings/ neither
    app/ nor each other), or
  - two files include each other, directly or through others (a unit is a .h with its .cpp), or
  - code other than the drivers and the windows can reach the program's tables: in engine/,
    interchange/, widgets/, tools/ and sync/ only engine/state.cpp and engine/refresh.cpp include
    engine/state.h, where the tables are declared, and no file there declares one of them itself.
"""
import pathlib
import re
import sys

# The folders each folder may include from, besides itself.
ALLOWED = {
    "app": {"people", "settings", "widgets", "engine", "interchange"},
    "people": {"widgets", "engine", "interchange"},
    "settings": {"widgets", "engine", "interchange"},
    "widgets": {"engine", "interchange"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)

# The folders whose code works on what it is given, and the two files of engine/ that may reach
# the tables.
TABLE_FREE = ("engine", "interchange", "widgets", "tools", "sync")
TABLE_FILES = {"engine/state.h", "engine/state.cpp", "engine/refresh.cpp"}
TABLES = ("Settings", "PeopleDb", "PeopleFileStatus", "NameDayDb", "TodayInfo", "LastGreatDay", "NextGreatDay",
          "mainCalendarTitle")
EXTERN_TABLE = re.compile(r"^\s*extern\b[^;(]*\b(" + "|".join(TABLES) + r")\s*;", re.MULTILINE)


def table_faults(root):
    """The files outside the drivers and the windows that include the tables' header or declare a
    table."""
    faults = []
    for folder in TABLE_FREE:
        for path in sorted((root / folder).glob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            relative = path.relative_to(root).as_posix()
            if relative in TABLE_FILES:
                continue
            text = path.read_text(encoding="utf-8")
            if "engine/state.h" in INCLUDE.findall(text):
                faults.append(f"{relative}: includes engine/state.h; only the drivers and the windows use the tables")
            for table in EXTERN_TABLE.findall(text):
                faults.append(f"{relative}: declares the table {table}; only engine/state.h does")
    return faults


def unit_of(path):
    """A file's unit: its folder and name without the extension, e.g. people/Unit3."""
    return str(path.with_suffix("")).replace("\\", "/")


def main(root):
    root = pathlib.Path(root)
    faults = []
    edges = {}
    for folder in ALLOWED:
        for path in sorted((root / folder).glob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            relative = path.relative_to(root)
            unit = unit_of(relative)
            for included in INCLUDE.findall(path.read_text(encoding="utf-8")):
                top = included.split("/", 1)[0]
                if "/" not in included:
                    continue
                if top != folder and top not in ALLOWED[folder]:
                    faults.append(f"{relative}: includes {included}, and {folder}/ may not include {top}/")
                target = unit_of(pathlib.PurePosixPath(included))
                if top in ALLOWED and target != unit:
                    edges.setdefault(unit, set()).add(target)

    # Circles: a depth-first walk that meets a unit still on its path.
    state = {}
    path = []

    def walk(unit):
        state[unit] = "open"
        path.append(unit)
        for target in sorted(edges.get(unit, ())):
            if state.get(target) == "open":
                circle = path[path.index(target):] + [target]
                faults.append("circle: " + " -> ".join(circle))
            elif target not in state:
                walk(target)
        path.pop()
        state[unit] = "done"

    for unit in sorted(edges):
        if unit not in state:
            walk(unit)

    faults += table_faults(root)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
