#!/usr/bin/env python3
"""Checks that the help pages quote the program's texts exactly.

Every text a page puts in double quotes is a text the program shows: it must
stand in a string literal of the program's sources (dialog templates,
windows, messages). A quote with " ... " in it names a row of texts with
fields between them; each part is checked. A few texts the program composes
(a caption with a file name, a prompt with a number) are checked by the
literal they start from.

Usage: check_help_texts.py [SOURCE_ROOT]; prints what is wrong, exits 1 if anything is.
"""

import html
import os
import re
import sys

# Where the texts the program shows are written.
SOURCES = ("app", "loops", "loop_editing", "controllers", "prompts", "engine", "files", "platform", "resources/templates")
# Texts put together at run time, and the literal each is made from.
COMPOSED = {
    "Sonavine : CPPP1.SON": "Sonavine : ",
    "Dynamic 0": "Dynamic ",
    "S0": "S",  # a synchronisation top's label: "S" and the track it follows
    "Sonavine : CPPP1.SON*": "Sonavine : ",  # the star of unsaved changes
    "Undo placing of Bass": "placing of ",  # the undo item names the change and its item
}
# The octave rows of the notes filter are numbered by the template's code.
COMPOSED.update({str(octave): "" for octave in range(-2, 9)})
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
TAG = re.compile(r"<[^>]*>")
QUOTE = re.compile(r'"([^"\n]+)"')
ESCAPE = re.compile(r"\\(u[0-9a-fA-F]{4}|.)")


def unescape(match):
    code = match.group(1)
    if code.startswith("u") and len(code) == 5:
        return chr(int(code[1:], 16))
    return {"n": "\n", "t": "\t"}.get(code, code)


def program_texts(root):
    texts = set()
    for folder in SOURCES:
        for base, _, files in os.walk(os.path.join(root, folder)):
            for name in files:
                if not name.endswith((".cpp", ".h")):
                    continue
                with open(os.path.join(base, name), encoding="utf-8") as f:
                    for literal in LITERAL.findall(f.read()):
                        text = ESCAPE.sub(unescape, literal)
                        texts.add(text.replace("&", ""))  # mnemonics are not shown
    return texts


def quotes(page):
    with open(page, encoding="utf-8") as f:
        text = f.read()
    body = text[text.find("<body"):]
    # Example commands quote their arguments the shell's way.
    body = re.sub(r"<pre>.*?</pre>", "", body, flags=re.S)
    return QUOTE.findall(html.unescape(TAG.sub("", body)))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    texts = program_texts(root)
    shown = "\n".join(texts)
    help_dir = os.path.join(root, "resources", "help")
    wrong = []
    for name in sorted(os.listdir(help_dir)):
        if not name.endswith(".html"):
            continue
        for quoted in quotes(os.path.join(help_dir, name)):
            for part in quoted.split(" ... "):
                if part in COMPOSED:
                    part = COMPOSED[part]
                part = part.strip(" .") if part not in texts else part
                if part and part not in texts and part not in shown:
                    wrong.append(f'{name}: "{quoted}" is not a text the program shows ("{part}")')
    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
