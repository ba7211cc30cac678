#!/usr/bin/env python3
"""What a screen reader hears of a running application, over AT-SPI.

  ScreenReader.py dump APP          one line per accessible object of APP that
                                    is showing: depth, role, name, description,
                                    separated by tabs
  ScreenReader.py press APP NAME    performs the default action of the first
                                    object of APP named NAME; exit 1 when none
  ScreenReader.py where APP NAME    the screen extents "x y width height" of the
                                    first showing object of APP named NAME;
                                    exit 1 when none
  ScreenReader.py text APP NAME     the text the first showing object of APP
                                    named NAME holds (a field's contents);
                                    exit 1 when none

APP is matched against the application's accessible name, case-insensitively.
The session bus of the environment must run the accessibility bus launcher.
"""
import sys

import pyatspi


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and name.lower() in (app.name or "").lower():
            return app
    return None


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def walk(node, depth=0):
    """The objects a user can perceive: hidden ones and their children are
    left out, as a screen reader leaves them out."""
    try:
        if depth > 0 and not showing(node):
            return
        yield depth, node
        for i in range(min(node.childCount, 500)):
            child = node.getChildAtIndex(i)
            if child is not None:
                yield from walk(child, depth + 1)
    except Exception:
        return


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    app = application(argv[2])
    if app is None:
        return 3
    if argv[1] == "dump":
        for depth, node in walk(app):
            try:
                print(f"{depth}\t{node.getRoleName()}\t{node.name or ''}\t{node.description or ''}")
            except Exception:
                pass
        return 0
    if argv[1] == "press" and len(argv) >= 4:
        for _, node in walk(app):
            try:
                if node.name != argv[3]:
                    continue
                action = node.queryAction()
                if action.nActions > 0 and action.doAction(0):
                    return 0
            except Exception:
                continue
        return 1
    if argv[1] == "where" and len(argv) >= 4:
        for _, node in walk(app):
            try:
                if node.name != argv[3]:
                    continue
                box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                if box.width > 0 and box.height > 0:
                    print(f"{box.x} {box.y} {box.width} {box.height}")
                    return 0
            except Exception:
                continue
        return 1
    if argv[1] == "text" and len(argv) >= 4:
        for _, node in walk(app):
            try:
                if node.name != argv[3]:
                    continue
                print(node.queryText().getText(0, -1))
                return 0
            except Exception:
                continue
        return 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
