#!/usr/bin/env python3
"""Installs the whole build (every component) as a user without root would:
`cmake --install BUILD --prefix TEMP`, run as an unprivileged user (nobody,
when the test runs as root) who may write only into that folder and the
install manifest. The install must succeed and put everything under the
prefix: the Designer plugin in the prefix's own Qt plugin folder, finding
the control library relative to itself.

Usage: check_user_install.py BUILD_DIR
"""

import os
import subprocess
import sys
import tempfile

NOBODY = 65534
# Where Qt keeps its plugins, relative to its prefix (Debian's layout).
QT_PLUGINS = "lib/x86_64-linux-gnu/qt6/plugins"

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def main():
    build = os.path.abspath(sys.argv[1])
    as_root = os.geteuid() == 0
    with tempfile.TemporaryDirectory(prefix="sonavine-user-install-") as top:
        prefix = os.path.join(top, "prefix")
        home = os.path.join(top, "home")
        os.makedirs(home)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "LANG": "C.UTF-8"}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        command = ["cmake", "--install", build, "--prefix", prefix]
        # cmake --install writes its manifest into the build folder: the one
        # file there the user may write, as it would be in a build of their own.
        manifest = os.path.join(build, "install_manifest.txt")
        if as_root:
            open(manifest, "w").close()
            os.chown(manifest, NOBODY, NOBODY)
            os.chown(top, NOBODY, NOBODY)
            os.chown(home, NOBODY, NOBODY)
            command = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"] + command
        try:
            run = subprocess.run(command, env=env, cwd=home, capture_output=True, text=True)
        finally:
            if as_root:
                os.chown(manifest, 0, 0)
        check(run.returncode == 0, f"install as a user failed ({run.returncode}):\n{run.stdout}{run.stderr}")

        with open(manifest) as f:
            installed = [line.strip() for line in f if line.strip()]
        check(installed, "the manifest lists what was installed")
        for path in installed:
            check(path.startswith(prefix + "/"), f"written outside the prefix: {path}")

        files = sorted(os.path.relpath(os.path.join(d, n), prefix) for d, _, names in os.walk(prefix) for n in names)
        plugin = f"{QT_PLUGINS}/designer/libbitbutton_designer.so"
        for f in (plugin, "libexec/sonavine/libavinedll.so", "libexec/sonavine/quivelda", "lib/libavinedll.so",
                  "include/bitbutton/bit_button.h", "bin/quivelda", "bin/quivelda-cli"):
            check(f in files, f"installed: {f} (got {files})")
        # The link developers link with leads to the program's copy.
        check(os.path.realpath(os.path.join(prefix, "lib/libavinedll.so"))
              == os.path.join(prefix, "libexec/sonavine/libavinedll.so"), "lib/libavinedll.so leads to libexec/sonavine/")

        # The plugin finds the library of this prefix, not of the system.
        plugin_path = os.path.join(prefix, plugin)
        if os.path.exists(plugin_path):
            dynamic = subprocess.run(["readelf", "-d", plugin_path], capture_output=True, text=True).stdout
            runpath = [line for line in dynamic.splitlines() if "RUNPATH" in line or "RPATH" in line]
            check(len(runpath) == 1 and "[$ORIGIN/" in runpath[0], f"plugin RUNPATH relative to itself: {runpath}")
            check(build not in dynamic, "no path into the build tree in the plugin")
            ldd = subprocess.run(["ldd", plugin_path], capture_output=True, text=True, env=env).stdout
            resolved = [line.split("=>")[1].split()[0] for line in ldd.splitlines()
                        if line.strip().startswith("libavinedll.so") and "=>" in line]
            check(resolved and os.path.realpath(resolved[0])
                  == os.path.join(prefix, "libexec/sonavine/libavinedll.so"),
                  f"the plugin loads the prefix's library: {ldd}")

    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
