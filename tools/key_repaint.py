#!/usr/bin/env python3
"""Key-to-repaint times of a window on an X server.

Presses keys through XTest and waits for the window's next repaint, seen as
Damage events on it: the time from the key's press to the last damage of the
burst that follows (no more damage for --quiet ms). Prints one line per key
kind with the median, the 95th percentile and the count, in milliseconds.

  key_repaint.py WINDOW_ID [--keys x,BackSpace,x,ctrl+z] [--count N] [--quiet MS]
                 [--log FILE]

Keys are X keysym names, with ctrl+, shift+, alt+ before them. Needs only
libX11, libXtst and libXdamage (loaded at run time, no headers). Run by
tools/key_repaint.sh, which starts the display and the editor.
"""
import argparse
import ctypes
import ctypes.util
import select
import statistics
import sys
import time


def load(name, fallback):
    path = ctypes.util.find_library(name) or fallback
    return ctypes.CDLL(path)


x11 = load("X11", "libX11.so.6")
xtst = load("Xtst", "libXtst.so.6")
xdamage = load("Xdamage", "libXdamage.so.1")

x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_int)]
xdamage.XDamageCreate.restype = ctypes.c_ulong
xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]

DAMAGE_REPORT_RAW_RECTANGLES = 0
MODIFIERS = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L"}


class Display:
    def __init__(self, window):
        self.dpy = x11.XOpenDisplay(None)
        if not self.dpy:
            sys.exit("cannot open the display")
        base, error = ctypes.c_int(), ctypes.c_int()
        if not xdamage.XDamageQueryExtension(self.dpy, ctypes.byref(base), ctypes.byref(error)):
            sys.exit("the display has no Damage extension")
        self.damage_event = base.value  # XDamageNotify is the first event
        xdamage.XDamageCreate(self.dpy, window, DAMAGE_REPORT_RAW_RECTANGLES)
        x11.XSync(self.dpy, 0)
        self.fd = x11.XConnectionNumber(self.dpy)
        self.event = ctypes.create_string_buffer(192)  # sizeof(XEvent)

    def keycode(self, name):
        code = x11.XKeysymToKeycode(self.dpy, x11.XStringToKeysym(name.encode()))
        if not code:
            sys.exit(f"no key for {name!r}")
        return code

    def press(self, chord):
        parts = chord.split("+")
        codes = [self.keycode(MODIFIERS.get(p.lower(), p)) for p in parts]
        for code in codes:
            xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        for code in reversed(codes):
            xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        x11.XFlush(self.dpy)

    def next_damage(self, until):
        """The time of the next damage event before `until`, or None."""
        while True:
            while x11.XPending(self.dpy):
                x11.XNextEvent(self.dpy, self.event)
                if ctypes.c_int.from_buffer(self.event).value == self.damage_event:
                    return time.perf_counter()
            left = until - time.perf_counter()
            if left <= 0:
                return None
            select.select([self.fd], [], [], left)

    def drain(self, quiet):
        """Waits until the window has been still for `quiet` seconds."""
        while self.next_damage(time.perf_counter() + quiet) is not None:
            pass

    def key_to_repaint(self, chord, quiet, timeout):
        """Milliseconds from the key to the end of the repaint it caused."""
        start = time.perf_counter()
        self.press(chord)
        last = self.next_damage(start + timeout)
        if last is None:
            return None
        # The repaint may come in several pieces (text, margin, caret).
        while (more := self.next_damage(last + quiet)) is not None:
            last = more
        return (last - start) * 1e3


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("window", type=lambda s: int(s, 0))
    parser.add_argument("--keys", default="x,BackSpace,x,ctrl+z")
    parser.add_argument("--count", type=int, default=30)
    parser.add_argument("--quiet", type=float, default=60, help="ms without damage ending a repaint")
    parser.add_argument("--timeout", type=float, default=10, help="s to wait for a repaint")
    parser.add_argument("--log", help="every time, one line per key")
    args = parser.parse_args()

    display = Display(args.window)
    quiet = args.quiet / 1e3
    display.drain(quiet)
    results = {}
    log = open(args.log, "w", buffering=1) if args.log else None
    keys = args.keys.split(",")
    # The keys take turns, so a typed character is there for Backspace or
    # Undo to take away and the text ends as it began.
    for i in range(args.count):
        for key in keys:
            ms = display.key_to_repaint(key, quiet, args.timeout)
            results.setdefault(key, []).append(ms)
            if log:
                log.write(f"{key}\t{i}\t{'none' if ms is None else f'{ms:.2f}'}\n")
            display.drain(quiet)
    for key in dict.fromkeys(keys):
        times = sorted(t for t in results[key] if t is not None)
        missed = len(results[key]) - len(times)
        if not times:
            print(f"{key:<12} no repaint")
            continue
        p95 = times[min(len(times) - 1, int(round(0.95 * (len(times) - 1))))]
        print(f"{key:<12} median {statistics.median(times):7.1f} ms   p95 {p95:7.1f} ms   "
              f"n {len(times)}" + (f"   no repaint {missed}" if missed else ""))


if __name__ == "__main__":
    main()
