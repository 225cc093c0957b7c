#!/usr/bin/python3
"""Walks the accessibility tree of the qelview process PID over AT-SPI and checks it.

usage: atspi_tree.py outline|comparison|error-box PID
       atspi_tree.py failed-open PID FOLDER

outline: each row of the sample outline is described by its level and its place among its
siblings; comparison: each row of a comparison is named by its mark and caption and described by
its place and what became of it; error-box: the box names its icon and only its OK button says it has the focus. Both:
nothing claims to be showing without a size of its own. failed-open: while the error box of a
failed File, Open shows, the folder that the closed dialog listed fills in as the whole tree is
walked again and again; the dialog's detail view must then list the folder as it is now, and the
program stay alive, also while the tree is walked after the box is closed.
"""
import os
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


def walk(node, path="", places=True):
    """(node, path, role, name, description, states, extents) for node and all below it; without
    places, extents are not asked for (None)."""
    role = node.getRoleName()
    here = f"{path}/{role} {node.name!r}"
    states = node.getState()
    size = None
    try:
        if places:
            extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            size = (extents.width, extents.height)
    except NotImplementedError:
        pass
    yield node, here, role, node.name, node.description, states, size
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, here, places)


def shown_without_size(nodes):
    return [f"{path} {size}" for _, path, role, _, _, states, size in nodes
            if role != "application" and states.contains(pyatspi.STATE_SHOWING)
            and (size is None or size[0] <= 0 or size[1] <= 0)]


def rows(app):
    return [(name, desc) for _, _, role, name, desc, _, _ in walk(app) if role == "table cell"]


def find_rows(pid, expected, what):
    """The application once it shows as many rows as expected, and what differs from them."""
    app = find_app(pid, lambda a: len(rows(a)) == len(expected))
    if app is None:
        return None, [f"the {what}'s rows never reached the accessibility bus"]
    return app, [f"rows {rows(app)}"] if rows(app) != expected else []


def check_outline(pid):
    expected = [
        ("Setup", "level 1, 1 of 1"), ("Scale", "level 2, 1 of 3"),
        ("Capacity", "level 3, 1 of 2"), ("Units", "level 3, 2 of 2"),
        ("Serial", "level 2, 2 of 3"), ("Baud", "level 3, 1 of 2"),
        ("Parity", "level 3, 2 of 2"), ("Stop bits", "level 4, 1 of 1"),
        ("Display", "level 2, 3 of 3"),
    ]
    app, problems = find_rows(pid, expected, "outline")
    if app is None:
        return problems
    nodes = list(walk(app))
    problems += shown_without_size(nodes)
    separators = [(path, states) for _, path, role, name, _, states, _ in nodes
                  if name == "Separator" and "tool bar" in path]
    if len(separators) != 2 or any(s.contains(pyatspi.STATE_SHOWING) for _, s in separators):
        problems.append(f"tool-bar separators {[p for p, _ in separators]}")
    return problems


def check_comparison(pid):
    expected = [
        # Named by the caption alone: the mark is said in words, after the place.
        ("Setup", "level 1, 1 of 1, holds changes"),
        ("Scale", "level 2, 1 of 3, removed"),
        ("Serial port", "level 2, 2 of 3, changed from Serial"),
        ("Baud", "level 3, 1 of 1"),
        ("Display", "level 2, 3 of 3, added"),
    ]
    app, problems = find_rows(pid, expected, "comparison")
    if app is None:
        return problems
    labels = [name for _, _, role, name, _, _, _ in walk(app, places=False) if role == "label"]
    if "old.QEL \u2192 new.QEL: 1 removed, 1 added, 1 changed" not in labels:
        problems.append(f"labels {labels}")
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


def alive(pid):
    """Whether pid still runs (a process that died but was not yet reaped is a zombie)."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def walk_for(app, pid, seconds):
    """Walks the whole tree of app again and again for seconds; the number of walks made, or
    None when the program died. A walk that meets objects going away may raise: that is the
    bus's, not a fault of the program's, as long as the program lives."""
    walks = 0
    end = time.time() + seconds
    while time.time() < end:
        try:
            for _ in walk(app):
                pass
            walks += 1
        except Exception:  # objects that went away during the walk
            pass
        if not alive(pid):
            return None
    return walks


def detail_rows(app):
    """The names of the rows of the open dialog's detail view, a tree of files, read without
    asking for their places (which would make a tree view lay itself out again)."""
    try:
        # The bus's client keeps the children it has seen; a hidden view announces no change.
        app.clearCache()
        return {name for _, path, role, name, _, _, _ in walk(app, places=False)
                if role == "table cell" and "/dialog 'Open Settings File'/" in path
                and "/tree 'Files'/" in path}
    except Exception:  # objects that went away during the walk
        return set()


def check_failed_open(pid, folder):
    def has_box(a):
        return any(role == "alert" for _, _, role, _, _, _, _ in walk(a))
    app = find_app(pid, has_box)
    if app is None:
        return ["the error box of the failed Open never reached the accessibility bus"]
    # The folder the closed dialog listed fills in while the box shows, in batches, as a screen
    # reader walks everything; then the dialog's detail view must list it as it is now, not rows
    # that the listing dropped when it changed.
    wanted = set()
    for batch in range(10):
        for i in range(20):
            name = f"added{batch}-{i:02}.QEL"
            wanted.add(name)
            with open(os.path.join(folder, name), "w") as added:
                added.write("1:Added\n")
        if walk_for(app, pid, 0.3) is None:
            return ["the viewer died while its tree was walked with the error box shown"]
    end = time.time() + 20
    while not wanted <= detail_rows(app):
        if not alive(pid):
            return ["the viewer died while its tree was walked with the error box shown"]
        if time.time() > end:
            return [f"the closed dialog's detail view lists {sorted(detail_rows(app))}"]
        time.sleep(0.2)
    walks = walk_for(app, pid, 2)
    if walks is None:
        return ["the viewer died while its tree was walked with the error box shown"]
    if walks == 0:
        return ["no walk of the tree came to its end while the error box showed"]
    box = [node for node, path, role, name, _, _, _ in walk(app)
           if role == "push button" and name == "OK" and "/alert" in path]
    if len(box) != 1:
        return [f"{len(box)} OK buttons in the error box"]
    box[0].queryAction().doAction(0)
    if walk_for(app, pid, 2) is None:
        return ["the viewer died while its tree was walked after the error box closed"]
    return []


def main():
    what, pid = sys.argv[1], int(sys.argv[2])
    if what == "failed-open":
        problems = check_failed_open(pid, sys.argv[3])
    elif what == "outline":
        problems = check_outline(pid)
    elif what == "comparison":
        problems = check_comparison(pid)
    else:
        problems = check_error_box(pid)
    for problem in problems:
        print(f"FAIL ({what}): {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
