#!/usr/bin/env python3
"""Soaks a program: a long seeded random script through the headless runner, or on Wine through
the Windows host, which plays the same script with real input.

    soak.py PROGRAM BINARY [--steps N] [--seed S] [--out DIR] [--wine]

The script moves over the caption bar's buttons, the empty caption and the client area,
presses, releases, clicks and double-clicks there, changes activation, maximises and
restores, waits for hints, and opens the application menu to dismiss it or choose an item
(the one that ends the program only at the end). Message boxes are confirmed by the headless
runner. Every STATS_EVERY steps it comes to rest (restored, active, the mouse in the client area, no
menu, no hint) and asks the runner for a "stats:" line (printed as it comes, so a long run shows
its progress); at the end it chooses the exit item.

Where the buttons, the empty caption and the client area are comes from the form itself: a
first short run asks the program with the runner's "layout" command, so a changed layout moves
the soak with it instead of leaving it pressing empty caption.

It fails when the program exits with an error (the sanitizers' included), does not report
"closed", or when the GDI or USER object count at the last rest differs from that at the first
rest after step 1000, or the resident memory there is above it by more than the allocator's
wandering. The seed is printed; the same seed and steps replay the same script (written to DIR).

With --wine, BINARY is a Windows program run under Wine (in the Wine prefix and on the display
the environment names). Its waits and the settling after each command take real time, some
minutes for a thousand steps: a run that takes far longer than its script needs is stopped and
fails.
"""
import argparse
import os
import random
import re
import subprocess
import sys
import threading
import time

# Every program's application menu: the items that may be chosen during the run, and the one
# that ends the program, chosen once at the end.
MENU_ITEMS = ["New", "Open", "Save", "Save As ..."]
EXIT_ITEM = "Exit"

STATS_EVERY = 250
FIRST_READING = 1000  # the first thousand steps settle caches, pools and the quarantine
# Resident memory wanders with the allocator (a few megabytes under the sanitizers): up to this
# much above the first reading, or this share of it, is flat. A leak of a kilobyte a step
# shows well past it over a full run.
RSS_SLACK_KB = 8192
RSS_SLACK_SHARE = 0.10

# On Wine: what the Windows host gives each command to settle (script_driver.cpp), and how much
# longer than its script needs a run may take before it counts as stuck (a loaded machine
# slows it down; a run that waits for ever never ends).
WINE_SETTLE_S = 0.040
WINE_TIME_FACTOR = 3
WINE_TIME_SPARE_S = 600

STATS_LINE = re.compile(r"^stats: gdi (\d+|-) user (\d+|-) rss (\d+) peak (\d+)$")


class LayoutError(Exception):
    pass


def read_layout(command, out):
    """The program's own layout, in window coordinates of its main form, as the soak uses it:
        buttons   boxes of the caption bar's command buttons, to hover and click (a program
                  whose only button opens the menu has none, and its opener is only hovered)
        opener    the box of the button whose press opens the application menu
        caption   a box of empty caption: past the bar's last button, clear of the system's
                  caption buttons
        client    a box of the client area
    Read from the runner's "layout" lines (a run of its own, the script ending at once)."""
    probe = os.path.join(out, "layout.txt")
    with open(probe, "w") as f:
        f.write("wait 100\nlayout\n")
    run = subprocess.run(command + ["--headless", "--script", probe, "--out", out],
                         capture_output=True, text=True)
    if run.returncode != 0:
        raise LayoutError("the layout run ended with status %d:\n%s"
                          % (run.returncode, run.stderr[-4000:]))
    stdout = run.stdout.replace("\r", "")  # a Windows program's lines end in CR LF
    window = re.search(r"^layout: window (\d+) (\d+) client (-?\d+) (-?\d+) (-?\d+) (-?\d+) "
                       r"caption (-?\d+) (-?\d+) (-?\d+) (-?\d+)$", stdout, re.M)
    if not window:
        raise LayoutError("the program printed no layout line")
    numbers = [int(v) for v in window.groups()]
    client, caption = tuple(numbers[2:6]), tuple(numbers[6:10])
    buttons = [(tuple(int(v) for v in m.groups()[:4]), m.group(5)) for m in re.finditer(
        r"^button: (-?\d+) (-?\d+) (-?\d+) (-?\d+) (command|menu|separator)$",
        stdout, re.M)]
    if not buttons:
        raise LayoutError("the program reported no caption-bar buttons")
    commands = [box for box, kind in buttons if kind == "command"]
    openers = [box for box, kind in buttons if kind == "menu"]
    if not openers:
        raise LayoutError("no caption-bar button opens a menu")
    for box in commands + openers[:1]:
        if box[2] <= box[0] or box[3] <= box[1]:
            raise LayoutError("a caption-bar button has no area: %s" % (box,))
    # Clear of the buttons by half the caption's height; the middle half of its height.
    band = caption[3] - caption[1]
    bar_end = max(box[2] for box, _ in buttons)
    empty = (bar_end + band // 2, caption[1] + band // 4, caption[2] - band // 2,
             caption[3] - band // 4)
    if empty[2] <= empty[0]:
        raise LayoutError("the caption bar leaves no empty caption")
    dx, dy = (client[2] - client[0]) // 20, (client[3] - client[1]) // 20
    return {
        "buttons": commands,
        "opener": openers[0],
        "caption": empty,
        "client": (client[0] + dx, client[1] + dy, client[2] - 1 - dx, client[3] - 1 - dy),
    }


class Walker:
    """Makes the random steps, keeping track of whether the form is maximised or inactive.
    Maximised, the caption bar sits elsewhere; inactive, the activation that comes with a press
    takes the hover away. Either way a press meant for a button lands on the caption and drags
    the window, which over thousands of steps wanders off the screen; such presses come after a
    restore and an activation."""

    def __init__(self, rng, program):
        self.rng = rng
        self.program = program
        self.maximised = False
        self.inactive = False

    def within(self, box):
        """A point in the middle half of a button's box (right and bottom excluded)."""
        x0, y0, x1, y1 = box
        w, h = x1 - x0, y1 - y0
        return (self.rng.randint(x0 + w // 4, x1 - 1 - w // 4),
                self.rng.randint(y0 + h // 4, y1 - 1 - h // 4))

    def inside(self, box):
        return self.rng.randint(box[0], box[2]), self.rng.randint(box[1], box[3])

    def restored(self):
        cmds = (["restore"] if self.maximised else []) + (["activate"] if self.inactive else [])
        self.maximised = self.inactive = False
        return cmds

    def rest(self):
        self.maximised = self.inactive = False
        x0, y0, x1, y1 = self.program["client"]
        return ["restore", "activate", "wmove %d %d" % ((x0 + x1) // 2, (y0 + y1) // 2),
                "wait 1000", "stats"]

    def step(self):
        """One random step: a short run of commands that leaves no menu open."""
        rng, program = self.rng, self.program
        kind = rng.choices(
            ["hover", "hint", "caption", "client", "click", "cancel", "dblclick", "wait",
             "activation", "window", "menu"],
            weights=[20, 5, 8, 10, 12, 5, 4, 10, 5, 4, 6])[0]
        if not program["buttons"]:
            if kind in ("hover", "hint", "click", "cancel"):
                return ["wmove %d %d" % self.within(program["opener"])]
            if kind == "dblclick":
                kind = "window"
        button = self.within(rng.choice(program["buttons"] or [program["opener"]]))
        if kind == "hover":
            return ["wmove %d %d" % self.within(rng.choice(program["buttons"]))]
        if kind == "hint":  # a hint shows at the first move after the hint pause
            x, y = self.within(rng.choice(program["buttons"]))
            return ["wmove %d %d" % (x, y), "wait %d" % rng.choice([600, 900, 2500]),
                    "wmove %d %d" % (x + 1, y)]
        if kind == "caption":
            return ["wmove %d %d" % self.inside(program["caption"])]
        if kind == "client":
            cmds = ["wmove %d %d" % self.inside(program["client"])]
            if rng.random() < 0.3:
                cmds += ["press", "release"]
                self.inactive = False
            return cmds
        if kind == "click":
            return self.restored() + ["wmove %d %d" % button, "press", "release"]
        if kind == "cancel":  # pressed on a button, released away from it
            return self.restored() + ["wmove %d %d" % button, "press",
                                      "wmove %d %d" % self.inside(program["client"]), "release"]
        if kind == "dblclick":
            if rng.random() < 0.5:  # on the empty caption it maximises or restores
                self.maximised = not self.maximised
                return ["wmove %d %d" % self.inside(program["caption"]), "dblclick"]
            return self.restored() + ["wmove %d %d" % button, "dblclick"]
        if kind == "wait":
            return ["wait %d" % rng.choice([50, 300, 700, 1200])]
        if kind == "activation":
            self.inactive = rng.random() < 0.5
            return ["deactivate" if self.inactive else "activate"]
        if kind == "window":
            command = rng.choice(["maximize", "restore"])
            self.maximised = command == "maximize"
            return [command, "wait %d" % rng.randint(0, 200)]
        choice = "dismiss" if rng.random() < 0.4 else "choose " + rng.choice(MENU_ITEMS)
        self.maximised = self.inactive = False
        x0, y0, x1, y1 = program["client"]
        # Past the double-click time: a second press there would be a double click, not a press.
        return ["restore", "activate", "wmove %d %d" % ((x0 + x1) // 2, (y0 + y1) // 2),
                "wait 600", "wmove %d %d" % self.within(program["opener"]), "press", choice,
                "release"]


def make_script(program, seed, steps):
    walker = Walker(random.Random(seed), program)
    lines = ["# soak, seed %d, %d steps" % (seed, steps)]
    marks = []  # the step before which each stats line is read
    for n in range(steps):
        if n % STATS_EVERY == 0:
            lines += walker.rest()
            marks.append(n)
        lines += walker.step()
    lines += walker.rest()
    marks.append(steps)
    lines += ["wait 600", "wmove %d %d" % walker.within(program["opener"]), "press",
              "choose " + EXIT_ITEM]
    return "\n".join(lines) + "\n", marks


def wine_seconds(script):
    """The real time a script needs on Wine: each command settles, each wait waits."""
    commands = [line for line in script.splitlines() if line and not line.startswith("#")]
    waits = sum(int(line.split()[1]) for line in commands if line.startswith("wait "))
    return len(commands) * WINE_SETTLE_S + waits / 1000


def parse_stats(line):
    """(gdi, user, rss, peak) from a "stats:" line, a count the system cannot give as None;
    None for any other line."""
    m = STATS_LINE.match(line)
    if not m:
        return None
    return tuple(None if v == "-" else int(v) for v in m.groups())


def play(command, program, marks, timeout, errors):
    """Runs the program on its script, printing each stats reading as it comes. Returns its exit
    status (None when it was stopped after TIMEOUT seconds), its output lines (CR LF ends taken
    off) and the readings; its standard error goes to the file ERRORS."""
    started = time.time()
    lines, readings = [], []
    with open(errors, "w") as err:
        proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=err, text=True)
        stopped = threading.Event()

        def stop():
            stopped.set()
            proc.kill()

        watchdog = threading.Timer(timeout, stop) if timeout else None
        if watchdog:
            watchdog.start()
        for line in proc.stdout:
            line = line.rstrip("\r\n")
            lines.append(line)
            reading = parse_stats(line)
            if reading is not None and len(readings) < len(marks):
                readings.append(reading)
                print("soak %s: step %d: gdi %s user %s rss %d KB peak %d KB (%.0f s)"
                      % (program, marks[len(readings) - 1], *("-" if v is None else v
                                                              for v in reading[:2]),
                         *reading[2:], time.time() - started), flush=True)
        status = proc.wait()
        if watchdog:
            watchdog.cancel()
    return (None if stopped.is_set() else status), lines, readings


def judge(program, status, lines, readings, marks, errors, timeout):
    """What went wrong, one line each; prints the figures of a run that ended well."""
    output = "\n".join(lines)
    if status is None:
        return ["it did not end within %.0f s and was stopped" % timeout]
    if status != 0:
        with open(errors) as f:
            return ["exit status %d:\n%s" % (status, f.read()[-4000:])]
    if not output.rstrip().endswith("closed"):
        return ["the program did not end with 'closed'"]
    if len(set(re.findall(r"^menu: .*$", output, re.M))) > 1:
        # The menu is only opened restored, so it always opens at one place.
        return ["the window was dragged: the menu opened at more than one place"]
    if len(readings) != len(marks):
        return ["%d stats lines for %d rests" % (len(readings), len(marks))]
    for kind, index in (("GDI", 0), ("USER", 1)):
        if any(r[index] is None for r in readings):
            return ["the program cannot count its %s objects on this system" % kind]
    first = next(i for i, n in enumerate(marks) if n >= FIRST_READING)
    (gdi0, user0, rss0, _), (gdi1, user1, rss1, peak1) = readings[first], readings[-1]
    print("soak %s: at the start: %d GDI objects, %d USER objects, %d KB resident, peak %d KB; "
          "at step %d: %d GDI, %d USER, %d KB resident; at step %d: %d GDI, %d USER, %d KB "
          "resident, peak %d KB" % (program, *readings[0], marks[first], gdi0, user0, rss0,
                                    marks[-1], gdi1, user1, rss1, peak1))
    print("soak %s: %s" % (program, ", ".join(
        "%d %s lines" % (len(re.findall(r"^%s: " % kind, output, re.M)), kind)
        for kind in ("message", "menu", "hint"))))
    problems = []
    if gdi1 != gdi0:
        problems.append("GDI objects went from %d to %d" % (gdi0, gdi1))
    if user1 != user0:
        problems.append("USER objects went from %d to %d" % (user0, user1))
    if rss1 > rss0 + max(RSS_SLACK_KB, RSS_SLACK_SHARE * rss0):
        problems.append("resident memory grew from %d KB to %d KB" % (rss0, rss1))
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("binary")
    ap.add_argument("--steps", type=int, default=20000)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--out", default=".")
    ap.add_argument("--wine", action="store_true", help="BINARY is a Windows program")
    args = ap.parse_args()
    if args.steps < FIRST_READING + STATS_EVERY:
        print("soak.py: at least %d steps" % (FIRST_READING + STATS_EVERY), file=sys.stderr)
        return 2
    seed = args.seed if args.seed is not None else int(time.time() * 1000) % 1000000007
    print("soak %s: seed %d, %d steps" % (args.program, seed, args.steps), flush=True)
    os.makedirs(args.out, exist_ok=True)
    binary = (["wine"] if args.wine else []) + [args.binary]
    try:
        layout = read_layout(binary, args.out)
    except LayoutError as e:
        print("soak %s: FAILED: %s" % (args.program, e), file=sys.stderr)
        return 1
    print("soak %s: layout %s" % (args.program, layout), flush=True)
    script, marks = make_script(layout, seed, args.steps)
    path = os.path.join(args.out, "%s-%d.txt" % (args.program, seed))
    with open(path, "w") as f:
        f.write(script)
    replay = "replay: bash scripts/soak.sh %s%s --seed %d --steps %d" % (
        "--wine " if args.wine else "", args.program, seed, args.steps)
    timeout = None
    if args.wine:
        needed = wine_seconds(script)
        timeout = WINE_TIME_FACTOR * needed + WINE_TIME_SPARE_S
        print("soak %s: the script needs %.0f s of real time" % (args.program, needed), flush=True)
    started = time.time()
    errors = os.path.join(args.out, "%s-%d.stderr" % (args.program, seed))
    status, lines, readings = play(binary + ["--headless", "--script", path, "--out", args.out],
                                   args.program, marks, timeout, errors)
    print("soak %s: %d steps (%d commands) in %.0f s" % (args.program, args.steps,
                                                        script.count("\n") - 1,
                                                        time.time() - started), flush=True)
    problems = judge(args.program, status, lines, readings, marks, errors, timeout)
    if problems:
        for p in problems:
            print("soak %s: FAILED: %s" % (args.program, p), file=sys.stderr)
        print("soak %s: script %s; %s" % (args.program, path, replay), file=sys.stderr)
        return 1
    print("soak %s: passed (seed %d)" % (args.program, seed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
