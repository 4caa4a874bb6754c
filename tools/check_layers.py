#!/usr/bin/env python3
"""Checks that every #include in the tree goes down the layers.

Usage: tools/check_layers.py [ROOT]   (default: the tree this script is in)

Prints one line per fault, "file:line: what is wrong", and exits 1 when
there is any. Faults:
  - an include of a folder the including folder may not use (upward or
    sideways), by the table below;
  - an include of another folder's internal header (a name ending in
    "_internal.h": only files of its own folder may include it);
  - a Qt include (<Q...>, <Qt...>) outside the qt/ folders, the window
    (app/window/ and app/main.cpp), their tests, the Qt tools
    (tools/editdemo, tools/printtool) and the window's benchmark;
  - a quoted include that is not a path from the top of the tree;
  - a source file in a folder that has no line in the table;
  - in the window's rooms (app/window/<room>/): a file outside the rooms,
    an include that breaks the rooms' rule below, and a pane made outside
    the main form's room.
"""

import os
import re
import sys

# One line per folder: the folder, then the folders its files may include
# (besides their own). What those may include, it may include too. A folder
# without a line belongs to the nearest folder above it that has one, so
# model/action is part of model. "*" stands for every library (everything
# above "# ---- programs"). A folder X/qt may in addition use X and the qt
# folders of what X may use.
#
# Seen from another library (and from tests and X/qt), a library is one
# whole: editor_controls may use every room of editor_model. Inside a
# library, its top and its rooms use each other only through these lines:
# editor_model/text may use editor_model and editor_model/clipboard, never
# editor_model/view, and editor_model itself uses no room but clipboard.
#
# A new subsystem gets its line here, in ARCHITECTURE.md and in the README.
LAYERS = """
platform:
platform/secret:        platform
platform/http:          platform
platform/gio:           platform
foundations/unicode:    platform
foundations/xml_writer: foundations/unicode
foundations/editdata:   foundations/xml_writer
foundations/xml_reader: foundations/editdata
foundations:            foundations/xml_reader
pattern/engine:         foundations
pattern/syntax:         pattern/engine
pattern:                pattern/syntax
model:                  pattern
model/qt:
editor_model/clipboard: foundations
editor_model:           foundations editor_model/clipboard
editor_model/text:      editor_model
editor_model/view:      editor_model
editor_controls:        editor_model pattern
editor_controls/syntax:  editor_controls
editor_controls/ide:     editor_controls/syntax
editor_controls/schemes: editor_controls/syntax
editor_controls/hex:     editor_controls/syntax
editor_controls/print:   editor_controls
editor_controls/control: editor_controls/hex
editor_controls/print/qt:
editor_controls/qt:
conversion:             foundations
ui:                     model editor_controls conversion
ui/qt:
engine/placeholders:    pattern model conversion ui
engine/matching:        engine/placeholders
engine/run:             engine/matching
engine:                 engine/run
undomanager:            pattern model
# ---- programs and developer folders
app/cmdline:            model
app/batch:              app/cmdline engine conversion ui
app/panes:              app/batch
app/desktop:            platform
app/window:             app/panes app/desktop *
app:                    app/window *
tools:                  *
tools/shots:            app/window *
tools/dialogshots:      tools/shots *
tools/paneshots:        tools/shots app/window *
tools/gallery:          tools/shots app/window *
bench:                  app/window *
fuzz:                   *
tests/support:          foundations
"""

# The window's rooms: the room, then the headers the other rooms may include
# ("*": all of them). common/ holds what several panes share and includes
# no other room. form/ is the main form: it makes the panes and knows them
# all, so it may include every file of every room. Every other room is one
# pane, TFrame<Room> ("file_selector" makes TFrameFileSelector); it may
# include common/ and the public headers of form/ and of the other panes
# (panes reach one another through the main form's published frames),
# never their other files. help/ is the help window: a window of its own,
# no pane, which the main form opens; it includes what a pane may.
WINDOW = "app/window"
WINDOW_ROOMS = """
common:         *
form:           form_scandroft.h
action:         frame_action.h
assistant:      frame_assistant.h
editor:         frame_editor.h
file_selector:  frame_file_selector.h
library:        frame_library.h
results:        frame_results.h
undo:           frame_undo.h
help:           help_window.h
"""


def parse_rooms(text):
    rooms = {}
    for line in text.split("\n"):
        room, _, public = line.partition(":")
        if room.strip():
            rooms[room.strip()] = public.split()
    return rooms


ROOMS = parse_rooms(WINDOW_ROOMS)
PANES = [room for room in ROOMS if room not in ("common", "form", "help")]
PANE_CLASSES = ["TFrame" + "".join(w.capitalize() for w in room.split("_")) for room in PANES]
MAKES_PANE = re.compile(r"\b(?:new\s+|make_unique\s*<\s*)(" + "|".join(PANE_CLASSES) + r")\b")

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
SKIPPED_DIRS = {".git", ".ci", "cmake", "corpus", "node_modules"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^Q[A-Za-z]*(/|$)|^Qt[A-Z]")


def parse_layers(text):
    uses, libraries, in_libraries = {}, [], True
    for raw in text.splitlines():
        line = raw.strip()
        if line.startswith("# ----"):
            in_libraries = False
            continue
        if not line or line.startswith("#"):
            continue
        folder, _, rest = line.partition(":")
        uses[folder.strip()] = rest.split()
        if in_libraries:
            libraries.append(folder.strip())
    return uses, libraries


USES, LIBRARIES = parse_layers(LAYERS)


_CLOSURES = {}


def home_of(path, folder):
    """The library whose rooms the files of `folder` see only through the
    table: its top folder. Tests, programs and qt/ layers see the whole of
    each library they may use (None)."""
    top = folder.split("/")[0]
    if path.startswith("tests/") or folder.endswith("/qt") or top not in LIBRARIES:
        return None
    return top


def allowed_from(folder, home=None):
    key = (folder, home)
    if key not in _CLOSURES:
        _CLOSURES[key] = frozenset(closure(folder, home))
    return _CLOSURES[key]


def closure(folder, home=None, seen=None):
    """The folders that files of `folder` may include, itself included; inside
    the library `home`, only through the lines of the table."""
    seen = set() if seen is None else seen
    if folder in seen:
        return seen
    seen.add(folder)
    direct = USES.get(folder, [])
    if "*" in direct:
        direct = [f for f in direct if f != "*"] + LIBRARIES
    if folder.endswith("/qt"):
        parent = folder[: -len("/qt")]
        below = closure(parent)
        direct = direct + sorted(below) + [f + "/qt" for f in below if f + "/qt" in USES]
    for used in direct:
        closure(used, home, seen)
    # Seen from outside, a library's top folder stands for the rooms inside
    # it; inside, a room may use another only through the table.
    if folder in LIBRARIES and folder != home:
        for inner in USES:
            if inner.startswith(folder + "/") and not inner.endswith("/qt"):
                closure(inner, home, seen)
    return seen


def owner(path):
    """The folder with a line in the table that a file path belongs to."""
    parts = path.split("/")[:-1]
    while parts:
        candidate = "/".join(parts)
        if candidate in USES:
            return candidate
        parts.pop()
    return None


def test_owner(path):
    """tests/X/... belongs to X (tests/X/.../qt/... to X/.../qt when that has a
    line); tests/support to itself."""
    parts = path.split("/")
    if len(parts) > 2 and parts[1] == "support":
        return "tests/support"
    for k in range(len(parts) - 2, 1, -1):
        folder = "/".join(parts[1:k + 1])
        if parts[k] == "qt" and folder in USES:
            return folder
    return parts[1] if len(parts) > 2 and parts[1] in USES else None


def folder_of(path):
    return test_owner(path) if path.startswith("tests/") else owner(path)


QT_TOOLS = {"editdemo", "printtool", "gallery", "dialogshots", "paneshots", "shots"}
# Benchmarks that drive the window.
QT_BENCHES = {"window_run_bench.cpp", "results_view_bench.cpp", "file_selector_bench.cpp",
              "results_pane_bench.cpp", "window_bench_support.h"}


def qt_allowed(path):
    parts = path.split("/")
    return ((parts[0] == "app" and (len(parts) == 2 or parts[1] == "window"))
            or "qt" in parts[:-1]
            or (parts[0] == "tests" and parts[1:3] == ["app", "window"])
            or (parts[0] == "tools" and len(parts) > 2 and parts[1] in QT_TOOLS)
            or (parts[0] == "bench" and parts[-1] in QT_BENCHES))


def window_room(path):
    """The room of a file of app/window/ ("" for a file or folder that is
    none), or None for a file elsewhere."""
    if not path.startswith(WINDOW + "/"):
        return None
    parts = path[len(WINDOW) + 1:].split("/")
    return parts[0] if len(parts) > 1 and parts[0] in ROOMS else ""


def room_include_fault(room, target):
    """Why a file of the window's room may not include target (None: it may)."""
    used = window_room(target)
    if used is None or used == room or room == "form":
        return None
    if used == "":
        return f'"{target}" is in no room of {WINDOW}/'
    if room == "common":
        return f'{WINDOW}/common may not include "{target}": shared code includes no pane and not the main form'
    public = ROOMS[used]
    if "*" in public or os.path.basename(target) in public:
        return None
    return f'"{target}" is internal to {WINDOW}/{used}/ (other rooms include {", ".join(public)})'


def check_file(root, path, tops, faults):
    source = folder_of(path)
    if source is None:
        faults.append(f"{path}:1: folder {os.path.dirname(path)}/ has no line in the table of tools/check_layers.py")
        return
    allowed = allowed_from(source, home_of(path, source))
    room = window_room(path)
    if room == "":
        faults.append(f"{path}:1: {path} lies outside the rooms of {WINDOW}/ (see WINDOW_ROOMS)")
        return
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, text in enumerate(f, 1):
            m = INCLUDE.match(text)
            if not m:
                made = MAKES_PANE.search(text) if room not in (None, "form") else None
                if made:
                    faults.append(f"{path}:{number}: only {WINDOW}/form makes the panes ({made.group(1)})")
                continue
            bracket, target = m.groups()
            where = f"{path}:{number}"
            if bracket == "<":
                if QT_HEADER.match(target) and not qt_allowed(path):
                    faults.append(f"{where}: Qt header <{target}> outside the qt/ folders and app/window/")
                continue
            if target.split("/")[0] not in tops:
                faults.append(f'{where}: "{target}" is not a path from the top of the tree')
                continue
            if target.endswith("_internal.h") and os.path.dirname(target) != os.path.dirname(path):
                faults.append(f'{where}: "{target}" is internal to {os.path.dirname(target)}/')
                continue
            why = room_include_fault(room, target) if room else None
            if why:
                faults.append(f"{where}: {why}")
                continue
            used = folder_of(target)
            if target.startswith("tests/"):
                if used == "tests/support" or (used in allowed and source != "tests/support"):
                    continue
            elif used in allowed:
                continue
            faults.append(f'{where}: {source} may not include "{target}" ({used or "unknown folder"})')


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    tops = {entry for entry in os.listdir(root) if os.path.isdir(os.path.join(root, entry))}
    faults = []
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS and not (rel == "." and d.startswith("build")))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                path = os.path.normpath(os.path.join(rel, name))
                check_file(root, path, tops, faults)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) break the layering; see ARCHITECTURE.md", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
