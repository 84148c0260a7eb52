#!/usr/bin/env python3
"""Installs the build into a staging folder (DESTDIR) as a package would,
checks the layout, then runs the programs from there: the desktop program
finds its control library beside itself and, started as the desktop entry
starts it, makes ~/Sonavine from the installed demo and scales.

Usage: check_install.py BUILD_DIR SOURCE_DIR
"""

import configparser
import gzip
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time
from xml.etree import ElementTree

METAINFO = "share/metainfo/invalid.sonavine.Sonavine.metainfo.xml"

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def run_program_until(argv, env, cwd, ready, limit=60):
    """Starts the desktop program, waits for ready(), ends it with TERM; its exit code."""
    p = subprocess.Popen(argv, cwd=cwd, env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    end = time.monotonic() + limit
    while time.monotonic() < end and p.poll() is None and not ready():
        time.sleep(0.05)
    check(ready(), f"{argv}: never got ready (exit {p.poll()})")
    if p.poll() is None:
        p.send_signal(signal.SIGTERM)
    try:
        _, err = p.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        p.kill()
        _, err = p.communicate()
    if p.returncode != 0:
        sys.stderr.write(err.decode(errors="replace"))
    return p.returncode


def main():
    build, source = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="sonavine-stage-") as top:
        stage = os.path.join(top, "root")
        env = dict(os.environ, DESTDIR=stage)
        subprocess.run(["cmake", "--install", build, "--prefix", "/usr", "--component", "program"],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        usr = os.path.join(stage, "usr")
        files = sorted(os.path.relpath(os.path.join(d, n), usr)
                       for d, _, names in os.walk(usr) for n in names)

        # Where everything goes.
        program_dirs = {os.path.dirname(f) for f in files if f.endswith("/quivelda") and not f.startswith("bin/")}
        check(len(program_dirs) == 1, f"one folder for the program, got {program_dirs}")
        program_dir = program_dirs.pop() if program_dirs else "libexec/sonavine"
        expected = [
            f"{program_dir}/quivelda", f"{program_dir}/libavinedll.so", "bin/quivelda", "bin/quivelda-cli",
            "share/applications/sonavine.desktop", "share/man/man1/quivelda.1.gz", "share/man/man1/quivelda-cli.1.gz",
            "share/doc/sonavine/copyright", "share/doc/sonavine/changelog.gz", METAINFO,
            "share/sonavine/CPPP1.SON", "share/sonavine/scales/MAJOR.SCA", "share/doc/sonavine/help/index.html",
        ]
        for f in expected:
            check(f in files, f"installed: {f}")
        check(os.path.islink(os.path.join(usr, "bin/quivelda")), "bin/quivelda is a link to the program")
        check(os.path.realpath(os.path.join(usr, "bin/quivelda")) == os.path.join(usr, program_dir, "quivelda"),
              "bin/quivelda leads to the program beside its library")
        # Nothing of the build or of a developer's install.
        for f in files:
            check(not f.startswith("include/") and "designer" not in f, f"not for the program: {f}")

        # Every icon drawn, at its size, where the icon theme looks.
        icons = sorted(n for n in os.listdir(os.path.join(source, "resources/icon"))
                       if n.startswith("sonavine-") and n.endswith(".png"))
        check(icons, "icons drawn")
        for name in icons:
            n = int(name[len("sonavine-"):-4])
            path = os.path.join(usr, f"share/icons/hicolor/{n}x{n}/apps/sonavine.png")
            check(os.path.exists(path) and png_size(path) == (n, n), f"icon {n}x{n}")

        # The entry the desktop menu shows.
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(os.path.join(usr, "share/applications/sonavine.desktop"))
        e = entry["Desktop Entry"] if entry.has_section("Desktop Entry") else {}
        check(e.get("Exec") == "quivelda --desktop", f"Exec: {e.get('Exec')}")
        check(e.get("Icon") == "sonavine", f"Icon: {e.get('Icon')}")
        categories = e.get("Categories", "").split(";")
        for c in ("Audio", "Midi", "Music"):
            check(c in categories, f"category {c}")
        if subprocess.run(["which", "desktop-file-validate"], stdout=subprocess.DEVNULL).returncode == 0:
            v = subprocess.run(["desktop-file-validate", os.path.join(usr, "share/applications/sonavine.desktop")],
                               capture_output=True, text=True)
            check(v.returncode == 0 and not v.stdout.strip(), f"desktop-file-validate: {v.stdout}{v.stderr}")

        # The software centre's entry, as AppStream checks it (offline: the
        # screenshots' addresses are not fetched).
        v = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", os.path.join(usr, METAINFO)],
                           capture_output=True, text=True)
        check(v.returncode == 0, f"appstreamcli validate: {v.stdout}{v.stderr}")
        # Its newest release, and the changelog's, is the version installed.
        version = subprocess.run([os.path.join(usr, "bin/quivelda-cli"), "--version"],
                                 capture_output=True, text=True).stdout.split()[-1:]
        releases = ElementTree.parse(os.path.join(usr, METAINFO)).getroot().findall("releases/release")
        check(releases and [releases[0].get("version")] == version, f"metainfo release {version}")
        changelog = gzip.open(os.path.join(usr, "share/doc/sonavine/changelog.gz")).readline().decode()
        check(version and changelog.startswith(f"sonavine ({version[0]}) "), f"changelog: {changelog}")

        # The manual pages read without a warning.
        for page in ("quivelda.1.gz", "quivelda-cli.1.gz"):
            path = os.path.join(usr, "share/man/man1", page)
            text = gzip.open(path).read() if os.path.exists(path) else b""
            g = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z"], input=text, capture_output=True)
            check(text and g.returncode == 0 and not g.stderr, f"{page}: {g.stderr.decode(errors='replace')}")

        # No path into the build tree (or any RPATH) is baked in.
        for f in (f"{program_dir}/quivelda", f"{program_dir}/libavinedll.so", "bin/quivelda-cli"):
            d = subprocess.run(["readelf", "-d", os.path.join(usr, f)], capture_output=True, text=True).stdout
            check("RPATH" not in d and "RUNPATH" not in d and build not in d, f"{f} has no RPATH: {d}")

        # The installed tool runs.
        cli = subprocess.run([os.path.join(usr, "bin/quivelda-cli"), "--version"], capture_output=True, text=True)
        check(cli.returncode == 0 and cli.stdout.startswith("quivelda-cli "), f"quivelda-cli --version: {cli}")

        # The installed program starts (its library found beside it: 255
        # otherwise) and, as the desktop entry starts it, works in ~/Sonavine.
        home = os.path.join(top, "home")
        runtime = os.path.join(top, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        program_env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="offscreen",
                           XDG_CONFIG_HOME=os.path.join(home, ".config"),
                           LSAN_OPTIONS="suppressions=" + os.path.join(source, "tests/support/fontconfig_leaks.supp"))
        program_env.pop("DESTDIR", None)
        folder = os.path.join(home, "Sonavine")
        code = run_program_until([os.path.join(usr, "bin/quivelda"), "--desktop"], program_env, home,
                                 lambda: os.path.exists(os.path.join(folder, "Sonavine.CFA")))
        check(code == 0, f"the installed program ended with {code}")
        check(os.path.exists(os.path.join(folder, "CPPP1.SON")), "the demo copied into ~/Sonavine")
        scales = os.listdir(os.path.join(folder, "scales")) if os.path.isdir(os.path.join(folder, "scales")) else []
        check(sorted(scales) == sorted(os.listdir(os.path.join(usr, "share/sonavine/scales"))),
              f"the scales copied: {scales}")

    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
