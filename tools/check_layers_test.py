#!/usr/bin/env python3
"""The layering check on a small tree with one fault of each kind."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")

# path -> includes
TREE = {
    "platform/files.h": [],
    "platform/files.cpp": ['"platform/files.h"', '"local.h"'],
    "platform/up.cpp": ['"foundations/unicode/tables.h"'],
    "foundations/unicode/tables.h": ['"platform/files.h"', "<vector>"],
    "foundations/editdata/data.h": ['"foundations/unicode/tables.h"', '"foundations/xml_writer/writer.h"'],
    "foundations/editdata/find_internal.h": ['"foundations/editdata/data.h"'],
    "foundations/editdata/find.cpp": ['"foundations/editdata/find_internal.h"'],
    "foundations/editdata/reads_xml.cpp": ['"foundations/xml_reader/reader.h"'],
    "foundations/xml_writer/writer.h": ['"platform/files.h"'],
    "foundations/xml_reader/reader.h": ['"foundations/editdata/data.h"'],
    "pattern/engine/scan.cpp": ['"foundations/editdata/find_internal.h"', '"foundations/editdata/data.h"'],
    "pattern/engine/up.cpp": ['"pattern/syntax/parser.h"'],
    "pattern/syntax/parser.h": ['"pattern/engine/scan.h"'],
    "model/action/action.cpp": ['"pattern/syntax/parser.h"', '"model/types/enums.h"', "<QString>"],
    "model/types/enums.h": [],
    "model/qt/view.cpp": ['"model/action/action.h"', "<QtWidgets/QWidget>"],
    "conversion/convert.cpp": ['"foundations/editdata/data.h"', '"pattern/engine/scan.h"'],
    "app/main.cpp": ['"model/qt/view.h"', '"conversion/convert.h"', "<QApplication>"],
    "app/window/form/form.cpp": ['"app/panes/rules.h"', "<QMainWindow>"],
    "app/panes/rules.cpp": ['"app/batch/run.h"', "<QString>", '"app/window/form/form.h"'],
    "tests/app/window/form/form_test.cpp": ['"app/window/form/form.h"', "<QTest>",
                                            '"app/window/action/search_list.h"'],
    # The window's rooms: the main form knows every file of every room;
    # shared code no pane; a pane only the public headers of the others.
    "app/window/form/form_scandroft.cpp": [
        '"app/window/form/form_scandroft.h"', '"app/window/action/search_list.h"',
        '"app/window/library/frame_library.h"', '"app/window/common/icons.h"'],
    "app/window/form/form_scandroft.h": [],
    "app/window/common/icons.h": [],
    "app/window/common/menu.cpp": [
        '"app/window/common/icons.h"', '"app/window/assistant/frame_assistant.h"',
        '"app/window/form/form_scandroft.h"'],
    "app/window/library/frame_library.cpp": [
        '"app/window/library/frame_library.h"', '"app/window/action/frame_action.h"',
        '"app/window/common/icons.h"', '"app/window/form/form_scandroft.h"',
        '"app/window/action/search_list.h"', '"app/window/form/keys.h"',
        '"app/window/frame_library.h"'],
    "app/window/library/search_box.cpp": ['"app/window/library/frame_library.h"'],
    "app/window/loose.cpp": [],
    "app/window/stray/thing.cpp": [],
    "tools/rx/rx.cpp": ['"pattern/syntax/parser.h"', '"app/main.h"'],
    "tests/support/temp_dir.cpp": ['"platform/files.h"', '"tests/pattern/helper.h"'],
    "tests/pattern/engine/scan_test.cpp": [
        '"pattern/engine/scan.h"', '"tests/support/temp_dir.h"', '"tests/foundations/editdata/wrap.h"',
        '"tests/model/model_xml.h"', '"model/types/enums.h"'],
    "tests/model/qt/view_test.cpp": ['"model/qt/view.h"', "<QTest>"],
    "editor_controls/qt/w.h": [],
    "editor_controls/print/qt/d.h": ['"editor_controls/qt/w.h"', "<QPrinter>"],
    "tests/editor_controls/print/qt/p_test.cpp": ['"editor_controls/print/qt/d.h"', '"editor_controls/qt/w.h"', "<QPrinter>"],
    "newthing/new.cpp": ['"platform/files.h"'],
    # Inside a library, rooms use each other only through the table; from
    # outside, and from tests, the library is one.
    "editor_model/caret.h": ['"editor_model/text/text.h"'],
    "editor_model/text/text.h": ['"editor_model/caret.h"', '"editor_model/clipboard/clip.h"', '"editor_model/view/view.h"'],
    "editor_controls/syntax/colours.h": ['"editor_model/text/text.h"', '"editor_controls/ide/fold.h"'],
    "editor_controls/ide/fold.h": ['"editor_controls/syntax/colours.h"', '"editor_model/view/view.h"'],
    "tests/editor_controls/ide/fold_test.cpp": ['"editor_controls/ide/fold.h"', '"editor_controls/hex/hex.h"'],
}

# Lines of code after the includes.
BODIES = {
    "app/window/form/form_scandroft.cpp": "  FrameLibrary = new TFrameLibrary(*this);\n",
    "app/window/library/search_box.cpp": "  auto pane = std::make_unique<TFrameLibrary>(form);\n"
                                         "  auto list = std::make_unique<TFrameLibraryList>();\n",
    "app/window/common/menu.cpp": "  new TFrameUndo(form);\n",
}

EXPECTED = """\
app/main.cpp: clean
app/panes/rules.cpp:2: Qt header <QString> outside the qt/ folders and app/window/
app/panes/rules.cpp:3: app/panes may not include "app/window/form/form.h" (app/window)
app/window/loose.cpp:1: app/window/loose.cpp lies outside the rooms of app/window/ (see WINDOW_ROOMS)
app/window/common/menu.cpp:2: app/window/common may not include "app/window/assistant/frame_assistant.h": shared code includes no pane and not the main form
app/window/common/menu.cpp:3: app/window/common may not include "app/window/form/form_scandroft.h": shared code includes no pane and not the main form
app/window/common/menu.cpp:4: only app/window/form makes the panes (TFrameUndo)
app/window/form/form.cpp: clean
app/window/form/form_scandroft.cpp: clean
app/window/library/frame_library.cpp:5: "app/window/action/search_list.h" is internal to app/window/action/ (other rooms include frame_action.h)
app/window/library/frame_library.cpp:6: "app/window/form/keys.h" is internal to app/window/form/ (other rooms include form_scandroft.h)
app/window/library/frame_library.cpp:7: "app/window/frame_library.h" is in no room of app/window/
app/window/library/search_box.cpp:2: only app/window/form makes the panes (TFrameLibrary)
app/window/stray/thing.cpp:1: app/window/stray/thing.cpp lies outside the rooms of app/window/ (see WINDOW_ROOMS)
conversion/convert.cpp:2: conversion may not include "pattern/engine/scan.h" (pattern/engine)
editor_controls/syntax/colours.h:2: editor_controls/syntax may not include "editor_controls/ide/fold.h" (editor_controls/ide)
editor_model/caret.h:1: editor_model may not include "editor_model/text/text.h" (editor_model/text)
editor_model/text/text.h:3: editor_model/text may not include "editor_model/view/view.h" (editor_model/view)
foundations/editdata/reads_xml.cpp:1: foundations/editdata may not include "foundations/xml_reader/reader.h" (foundations/xml_reader)
model/action/action.cpp:3: Qt header <QString> outside the qt/ folders and app/window/
newthing/new.cpp:1: folder newthing/ has no line in the table of tools/check_layers.py
pattern/engine/scan.cpp:1: "foundations/editdata/find_internal.h" is internal to foundations/editdata/
pattern/engine/up.cpp:1: pattern/engine may not include "pattern/syntax/parser.h" (pattern/syntax)
platform/files.cpp:2: "local.h" is not a path from the top of the tree
platform/up.cpp:1: platform may not include "foundations/unicode/tables.h" (foundations/unicode)
tests/pattern/engine/scan_test.cpp:4: pattern may not include "tests/model/model_xml.h" (model)
tests/pattern/engine/scan_test.cpp:5: pattern may not include "model/types/enums.h" (model)
tests/support/temp_dir.cpp:2: tests/support may not include "tests/pattern/helper.h" (pattern)
tools/rx/rx.cpp:2: tools may not include "app/main.h" (app)
"""


class LayeringCheckTest(unittest.TestCase):
    def test_reports_each_fault_once_with_file_and_line(self):
        with tempfile.TemporaryDirectory() as root:
            for path, includes in TREE.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w") as f:
                    f.write("// fixture\n" if not includes else "")
                    for include in includes:
                        f.write(f"#include {include}\n")
                    f.write(BODIES.get(path, ""))
            run = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
            self.assertEqual(run.returncode, 1, run.stderr)
            expected = [line for line in EXPECTED.splitlines() if not line.endswith(": clean")]
            self.assertEqual(run.stdout.splitlines(), expected)

    def test_a_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "platform"))
            os.makedirs(os.path.join(root, "foundations", "unicode"))
            with open(os.path.join(root, "foundations", "unicode", "t.h"), "w") as f:
                f.write('#include "platform/files.h"\n')
            run = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
            self.assertEqual((run.returncode, run.stdout), (0, ""))


if __name__ == "__main__":
    unittest.main()
