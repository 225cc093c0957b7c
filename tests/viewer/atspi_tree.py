#!/usr/bin/python3
"""Walks the accessibility tree of the qelview process PID over AT-SPI and checks it.

usage: atspi_tree.py outline|error-box PID

outline: each row of the sample outline is described by its level and its place among its
siblings; error-box: the box names its icon and only its OK button says it has the focus. Both:
nothing claims to be showing without a size of its own.
"""
import sys
import time

import pyatspi


def find_app(pid, ready, seconds=60):
    """The application node of pid once ready(app) holds."""
    end = time.time() + seconds
    while time.time() < end:
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == pid and ready(app):
                    return app
            except Exception:  # the bus may list applications that are going away
                pass
        time.sleep(0.2)
    return None


def walk(node, path=""):
    """(node, path, role, name, description, states, extents) for node and all below it."""
    role = node.getRoleName()
    here = f"{path}/{role} {node.name!r}"
    states = node.getState()
    try:
        extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        size = (extents.width, extents.height)
    except NotImplementedError:
        size = None
    yield node, here, role, node.name, node.description, states, size
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, here)


def shown_without_size(nodes):
    return [f"{path} {size}" for _, path, role, _, _, states, size in nodes
            if role != "application" and states.contains(pyatspi.STATE_SHOWING)
            and (size is None or size[0] <= 0 or size[1] <= 0)]


def rows(app):
    return [(name, desc) for _, _, role, name, desc, _, _ in walk(app) if role == "table cell"]


def check_outline(pid):
    expected = [
        ("Setup", "level 1, 1 of 1"), ("Scale", "level 2, 1 of 3"),
        ("Capacity", "level 3, 1 of 2"), ("Units", "level 3, 2 of 2"),
        ("Serial", "level 2, 2 of 3"), ("Baud", "level 3, 1 of 2"),
        ("Parity", "level 3, 2 of 2"), ("Stop bits", "level 4, 1 of 1"),
        ("Display", "level 2, 3 of 3"),
    ]
    app = find_app(pid, lambda a: len(rows(a)) == len(expected))
    if app is None:
        return ["the outline's rows never reached the accessibility bus"]
    problems = []
    if rows(app) != expected:
        problems.append(f"rows {rows(app)}")
    nodes = list(walk(app))
    problems += shown_without_size(nodes)
    separators = [(path, states) for _, path, role, name, _, states, _ in nodes
                  if name == "Separator" and "tool bar" in path]
    if len(separators) != 2 or any(s.contains(pyatspi.STATE_SHOWING) for _, s in separators):
        problems.append(f"tool-bar separators {[p for p, _ in separators]}")
    return problems


def check_error_box(pid):
    def has_box(a):
        return any(role == "alert" for _, _, role, _, _, _, _ in walk(a))
    app = find_app(pid, has_box)
    if app is None:
        return ["the error box never reached the accessibility bus"]
    time.sleep(0.5)  # the box takes the focus once shown
    nodes = list(walk(app))
    box = [n for n in nodes if "/alert" in n[1]]
    problems = shown_without_size(nodes)
    icons = [name for _, _, role, name, _, _, _ in box if role in ("image", "icon")]
    if icons != ["Error"]:
        problems.append(f"icons {icons}")
    focused = [path for _, path, _, _, _, states, _ in box
               if states.contains(pyatspi.STATE_FOCUSED)]
    if len(focused) != 1 or not focused[0].endswith("/push button 'OK'"):
        problems.append(f"focused {focused}")
    return problems


def main():
    what, pid = sys.argv[1], int(sys.argv[2])
    problems = check_outline(pid) if what == "outline" else check_error_box(pid)
    for problem in problems:
        print(f"FAIL ({what}): {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
