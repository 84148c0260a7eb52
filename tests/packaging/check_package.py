#!/usr/bin/env python3
"""Checks the Debian packages CPack built, sonavine and sonavine-dev: their
control fields name the runtime packages with the versions the binaries
need, each holds its files, lintian finds nothing to mend, and unpacked into
a throwaway root the command-line tool runs.

Usage: check_package.py PACKAGES_DIR
"""

import glob
import os
import re
import subprocess
import sys
import tempfile

# Package: the packages it depends on (with a version where the binaries
# need one) and files it holds.
RUNTIME = {
    "sonavine": ["libfluidsynth3 (>=", "fluid-soundfont-gm", "libqt6widgets6 (>=", "libqt6gui6 (>=",
                 "libqt6core6 (>= 6.4", "qt6-qpa-plugins", "libasound2 (>=", "libjack-jackd2-0 (>=", "libpulse0 (>=",
                 "libc6 (>= 2.34)"],
    "sonavine-dev": ["sonavine (= ", "libqt6core6 (>="],
}
CONTENT = {
    "sonavine": ["./usr/bin/quivelda", "./usr/bin/quivelda-cli", "./usr/libexec/sonavine/libavinedll.so",
                 "./usr/share/applications/sonavine.desktop", "./usr/share/man/man1/quivelda-cli.1.gz",
                 "./usr/share/sonavine/CPPP1.SON", "./usr/share/icons/hicolor/256x256/apps/sonavine.png",
                 "./usr/share/doc/sonavine/copyright", "./usr/share/doc/sonavine/changelog.gz",
                 "./usr/share/metainfo/invalid.sonavine.Sonavine.metainfo.xml"],
    "sonavine-dev": ["./usr/include/bitbutton/bit_button.h", "./usr/include/bitbutton/editor_interface.h",
                     "./usr/lib/libavinedll.so -> ../libexec/sonavine/libavinedll.so",
                     "/qt6/plugins/designer/libbitbutton_designer.so",
                     "./usr/share/doc/sonavine-dev/copyright"],
}


def check_lintian(debs, failures):
    """Every error and warning lintian gives is a failure (the README says
    what lintian still reports below warnings, and why)."""
    run = subprocess.run(["lintian", "--fail-on", "error,warning", "--no-tag-display-limit", *debs],
                         capture_output=True, text=True)
    if run.returncode != 0:
        failures.append(f"lintian ({run.returncode}):\n{run.stdout}{run.stderr}")


def main():
    debs = sorted(glob.glob(os.path.join(sys.argv[1], "*.deb")))
    failures = []
    names = {}
    for deb in debs:
        field = lambda name, deb=deb: subprocess.run(["dpkg-deb", "-f", deb, name], capture_output=True,
                                                     text=True, check=True).stdout.strip()
        names[field("Package")] = deb
        depends = field("Depends")
        for p in RUNTIME.get(field("Package"), []):
            if not re.search(r"(^|[,|] *)" + re.escape(p), depends):
                failures.append(f"{field('Package')}: Depends lacks {p}: {depends}")
        for line in field("Description").splitlines():
            if len(line) > 80:
                failures.append(f"{field('Package')}: description line past 80 columns: {line}")
        listing = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True, check=True).stdout
        failures += [f"{field('Package')} lacks {c}" for c in CONTENT.get(field("Package"), []) if c not in listing]
    if sorted(names) != sorted(CONTENT):
        failures.append(f"packages: {sorted(names)}")
    check_lintian(debs, failures)
    deb = names.get("sonavine", debs[0] if debs else "")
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
