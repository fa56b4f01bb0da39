#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when a code, build or script file of the tree has no SPDX licence line near its top.

check_spdx.py TOP   (the files git knows of in TOP, or every file outside build/; the data and the
fuzz corpus are not code)
"""
import pathlib
import subprocess
import sys

TAG = "SPDX-License-Identifier: GPL-3.0-or-later"
CODE_SUFFIXES = (".cpp", ".h", ".c", ".cmake", ".sh", ".py", ".timer", ".service.in")
CODE_NAMES = ("CMakeLists.txt", "kelmorra-launch.in", "run")


def needs_tag(path: str) -> bool:
    if "/corpus/" in path or path.startswith("tests/corpus/"):
        return False
    name = pathlib.PurePosixPath(path).name
    return name in CODE_NAMES or name.endswith(CODE_SUFFIXES)


def main() -> int:
    top = pathlib.Path(sys.argv[1])
    listed = subprocess.run(["git", "-C", str(top), "ls-files"], capture_output=True, text=True)
    if listed.returncode == 0:
        paths = listed.stdout.splitlines()
    else:  # a source tree outside git: every file but the build trees
        paths = [p.relative_to(top).as_posix() for p in top.rglob("*")
                 if p.is_file() and not p.relative_to(top).parts[0] in ("build", ".git")]
    missing = []
    for path in paths:
        if not needs_tag(path) or not (top / path).is_file():
            continue
        with open(top / path, encoding="utf-8", errors="replace") as f:
            head = "".join(f.readline() for _ in range(3))
        if TAG not in head:
            missing.append(path)
    for path in missing:
        print(f"{path}: no '{TAG}' line in its first three lines")
    print(f"{len(missing)} file(s) without the licence line")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
