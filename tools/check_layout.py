#!/usr/bin/env python3
"""Checks the house rules of the source layout.

- The core folders (the sonavine_core target) include no Qt header and call
  no clock and no sleep: the play loop's time comes in through a PlayClock.
- The folders include each other without a cycle (platform/midi and
  platform/qt count as folders of their own, as they are targets of their own).

Usage: check_layout.py [SOURCE_ROOT]; prints what is wrong, exits 1 if anything is.
"""

import os
import re
import sys

CORE = ("engine", "files", "loops")
SKIPPED = {".git", "build", "resources/pictures", "tests/fixtures", "fuzz/corpus"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
QT_HEADER = re.compile(r"^(Q[A-Za-z]|Qt[A-Za-z]*/)")
# What reads a clock or waits; comments are stripped before the search.
CLOCK_OR_SLEEP = re.compile(
    r"\b(clock_gettime|clock_nanosleep|nanosleep|usleep|sleep_for|sleep_until|gettimeofday|"
    r"steady_clock|system_clock|high_resolution_clock|std::time|timerfd_\w+)\b|\bsleep\s*\(")
CLOCK_HEADERS = {"chrono", "thread", "ctime", "time.h", "sys/time.h"}


def folder_of(path):
    parts = path.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        return "/".join(parts[:2])
    return parts[0]


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", " ", text)
    return re.sub(r'"(\\.|[^"\\\n])*"', '""', text)


def sources(root):
    for top, dirs, names in os.walk(root):
        rel_top = os.path.relpath(top, root).replace(os.sep, "/")
        dirs[:] = [d for d in dirs
                   if (d if rel_top == "." else rel_top + "/" + d) not in SKIPPED and not d.startswith("build")]
        for name in names:
            if name.endswith((".h", ".cpp")):
                rel = name if rel_top == "." else rel_top + "/" + name
                if "/" in rel:
                    yield rel


def find_cycle(edges):
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    problems = []
    edges = {}
    witness = {}
    for rel in sorted(sources(root)):
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            text = f.read()
        mine = folder_of(rel)
        core = mine in CORE
        for kind, header in INCLUDE.findall(text):
            if core and kind == "<" and (QT_HEADER.match(header) or header in CLOCK_HEADERS):
                problems.append(f"{rel}: the core includes <{header}>")
            if kind == '"' and "/" in header:
                theirs = folder_of(header)
                if theirs != mine:
                    edges.setdefault(mine, set()).add(theirs)
                    witness.setdefault((mine, theirs), rel)
        if core:
            for m in CLOCK_OR_SLEEP.finditer(strip_comments(text)):
                problems.append(f"{rel}: the core reads a clock or sleeps ({m.group(0).strip()})")
    cycle = find_cycle(edges)
    if cycle:
        steps = [f"{a} -> {b} ({witness[(a, b)]})" for a, b in zip(cycle, cycle[1:])]
        problems.append("folders include each other in a cycle: " + ", ".join(steps))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
