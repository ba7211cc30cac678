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

  ScreenReader.py serve             stays running and answers requests read
                                    from standard input, one a line: a command
                                    above and its arguments, separated by tabs
                                    ("dump<TAB>pierlane"). Each answer is what
                                    the command prints, then a line of a NUL
                                    character, "end", a space and the exit
                                    status the command would have had.

APP is matched against the application's accessible name, case-insensitively.
The session bus of the environment must run the accessibility bus launcher.
A test reads the application many times a second while it waits for it;
serving spares each read the interpreter's start and the bindings' import,
which cost about as much as the walk of a small tree.
"""
import sys
import traceback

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


def answer(args, out):
    """Runs one request, a command and its arguments; what it says goes to
    `out`, and its exit status is returned."""
    if len(args) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    app = application(args[1])
    if app is None:
        return 3
    app.clearCache()
    if args[0] == "dump":
        for depth, node in walk(app):
            try:
                print(f"{depth}\t{node.getRoleName()}\t{node.name or ''}\t{node.description or ''}", file=out)
            except Exception:
                pass
        return 0
    if args[0] == "press" and len(args) >= 3:
        for _, node in walk(app):
            try:
                if node.name != args[2]:
                    continue
                action = node.queryAction()
                if action.nActions > 0 and action.doAction(0):
                    return 0
            except Exception:
                continue
        return 1
    if args[0] == "where" and len(args) >= 3:
        for _, node in walk(app):
            try:
                if node.name != args[2]:
                    continue
                box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                if box.width > 0 and box.height > 0:
                    print(f"{box.x} {box.y} {box.width} {box.height}", file=out)
                    return 0
            except Exception:
                continue
        return 1
    if args[0] == "text" and len(args) >= 3:
        for _, node in walk(app):
            try:
                if node.name != args[2]:
                    continue
                print(node.queryText().getText(0, -1), file=out)
                return 0
            except Exception:
                continue
        return 1
    print(__doc__, file=sys.stderr)
    return 2


def serve(requests, out):
    """Answers each request line until the input ends. Nothing read for an
    earlier request is trusted: the bindings' caches are dropped each time
    (answer() drops the application's), so every answer is what a fresh
    reader would hear now; the application may have been restarted in
    between, or changed what it shows."""
    for line in requests:
        args = line.rstrip("\n").split("\t")
        try:
            pyatspi.Registry.getDesktop(0).clearCache()
            status = answer(args, out)
        except Exception:
            # An uncaught error ends a one-shot run with status 1.
            traceback.print_exc(file=sys.stderr)
            status = 1
        out.write(f"\0end {status}\n")
        out.flush()
    return 0


def main(argv):
    if len(argv) == 2 and argv[1] == "serve":
        # The requests and answers are UTF-8 whatever the locale says.
        sys.stdin.reconfigure(encoding="utf-8")
        sys.stdout.reconfigure(encoding="utf-8")
        return serve(sys.stdin, sys.stdout)
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    return answer(argv[1:], sys.stdout)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
