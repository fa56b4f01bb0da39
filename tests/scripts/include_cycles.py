#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when modules of the given folders include each other, directly or through others.

A module is a header and its source of the same name (engine/today.h and engine/today.cpp); it
depends on every module named by an `#include "FOLDER/NAME.h"` line of either file, FOLDER being
one of the folders checked. Every circle is printed, one line each, as the modules along it.

    include_cycles.py SOURCE_DIR FOLDER...
    include_cycles.py --self-test
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)\.h"', re.MULTILINE)


def include_graph(root, folders):
    """Module name -> the set of modules it includes (itself left out)."""
    graph = {}
    for folder in folders:
        for path in sorted((root / folder).glob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            module = f"{folder}/{path.stem}"
            edges = graph.setdefault(module, set())
            for target in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
                if target.split("/")[0] in folders and target != module:
                    edges.add(target)
    return graph


def circles(graph):
    """One circle through every group of modules that reach each other (Tarjan's strongly
    connected components), each as the list of its modules, the first repeated at the end."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for succ in sorted(graph.get(node, ())):
            if succ not in index:
                visit(succ)
                low[node] = min(low[node], low[succ])
            elif succ in on_stack:
                low[node] = min(low[node], index[succ])
        if low[node] == index[node]:
            group = set()
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.add(member)
                if member == node:
                    break
            if len(group) > 1:
                found.append(circle_in(graph, group))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def circle_in(graph, group):
    """A shortest way from the group's first module back to itself, inside the group."""
    start = min(group)
    paths = {start: [start]}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for succ in sorted(graph.get(node, ())):
            if succ == start:
                return paths[node] + [start]
            if succ in group and succ not in paths:
                paths[succ] = paths[node] + [succ]
                queue.append(succ)
    return sorted(group) + [start]


def self_test():
    graph = {
        "engine/a": {"engine/b"},
        "engine/b": {"engine/c"},
        "engine/c": {"engine/a", "engine/d"},
        "engine/d": set(),
        "engine/e": {"engine/f"},
        "engine/f": {"engine/e"},
    }
    found = circles(graph)
    expected = [["engine/a", "engine/b", "engine/c", "engine/a"], ["engine/e", "engine/f", "engine/e"]]
    assert sorted(found) == expected, found
    assert circles({"engine/a": {"engine/b"}, "engine/b": set()}) == []
    print("self-test passed")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    root = pathlib.Path(argv[1])
    folders = argv[2:]
    graph = include_graph(root, folders)
    found = circles(graph)
    for circle in found:
        print("modules include each other: " + " -> ".join(circle))
    if found:
        return 1
    print(f"{len(graph)} modules in {', '.join(folders)}, no circle")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
