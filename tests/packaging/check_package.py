#!/usr/bin/env python3
"""Checks the Debian package CPack built: its control fields name the
runtime packages, it holds the program's files, and unpacked into a
throwaway root its command-line tool runs.

Usage: check_package.py PACKAGE.deb
"""

import os
import subprocess
import sys
import tempfile

RUNTIME = ["libfluidsynth3", "fluid-soundfont-gm", "libqt6widgets6", "libqt6gui6", "libqt6core6",
           "qt6-qpa-plugins", "libasound2", "libjack-jackd2-0"]
CONTENT = ["./usr/bin/quivelda", "./usr/bin/quivelda-cli", "/libavinedll.so", "./usr/share/applications/sonavine.desktop",
           "./usr/share/man/man1/quivelda-cli.1", "./usr/share/sonavine/CPPP1.SON",
           "./usr/share/icons/hicolor/256x256/apps/sonavine.png"]


def main():
    deb = sys.argv[1]
    failures = []
    field = lambda name: subprocess.run(["dpkg-deb", "-f", deb, name], capture_output=True, text=True,
                                        check=True).stdout.strip()
    depends = [alternative.strip().split(" ")[0] for group in field("Depends").split(",")
               for alternative in group.split("|")]
    failures += [f"Depends lacks {p}" for p in RUNTIME if p not in depends]
    if field("Package") != "sonavine":
        failures.append("Package: " + field("Package"))
    listing = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True, check=True).stdout
    failures += [f"content lacks {c}" for c in CONTENT if c not in listing]
    with tempfile.TemporaryDirectory(prefix="sonavine-deb-") as root:
        subprocess.run(["dpkg", "-x", deb, root], check=True)
        cli = subprocess.run([os.path.join(root, "usr/bin/quivelda-cli"), "--version"], capture_output=True, text=True)
        if cli.returncode != 0 or not cli.stdout.startswith("quivelda-cli "):
            failures.append(f"unpacked quivelda-cli --version: {cli}")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
