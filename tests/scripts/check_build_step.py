#!/usr/bin/env python3
"""The set-up scripts stop at a failing build and never go on to what an earlier build left behind.

Copies ./run, ./test, bench/run, .ci/run and scripts/packages.sh next to a tiny CMake project in a
temporary folder, builds it once so that an old program and an old test exist, then breaks it, once
in the compiler and once in the configuration. Each script must end with a non-zero status, show the
tool's own message, and run neither the old test nor the old program. A first pass with the project
intact shows that the markers do appear when the step after the build runs, and that ./run builds the
program and its clipboard keeper but nothing else of the project.
"""
import os
import shutil
import subprocess
import sys
import tempfile

REPO = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))

CMAKELISTS = """cmake_minimum_required(VERSION 3.25)
project(tiny LANGUAGES CXX)
option(TINTARO_WERROR "" OFF)
option(TINTARO_SANITIZE "" OFF)
add_executable(tintaro main.cpp)
set_target_properties(tintaro PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
add_executable(tintaro-clipboard other.cpp)
# As in the real project: the program starts its keeper, so building it builds the keeper.
add_dependencies(tintaro tintaro-clipboard)
# What ./run has no use for: it must not build this.
add_executable(tintaro-unneeded other.cpp)
enable_testing()
add_test(NAME old_test COMMAND ${CMAKE_COMMAND} -E touch $ENV{MARKERS}/test-ran)
"""
MAIN = """#include <cstdio>
#include <cstdlib>
#include <string>
int main() { std::fclose(std::fopen((std::string(std::getenv("MARKERS")) + "/program-ran").c_str(), "w")); }
"""
OTHER = "int main() {}\n"
SCRIPTS = ["run", "test", "bench/run", ".ci/run", "scripts/packages.sh"]

failures = []


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what)
    if not cond:
        failures.append(what)


def have_packages(names):
    for n in names:
        r = subprocess.run(["dpkg-query", "-W", "-f=${Status}", n], capture_output=True, text=True)
        if "install ok installed" not in r.stdout:
            return False
    return True


def package_list(name):
    r = subprocess.run(["bash", "-c", f'. "{REPO}/scripts/packages.sh"; echo "${{{name}[@]}}"'],
                       capture_output=True, text=True, check=True)
    return r.stdout.split()


def main():
    work = tempfile.mkdtemp(prefix="tintaro-buildstep-")
    try:
        proj = os.path.join(work, "project")
        markers = os.path.join(work, "markers")
        os.makedirs(os.path.join(proj, "bench"))
        os.makedirs(os.path.join(proj, "scripts"))
        os.makedirs(os.path.join(proj, ".ci"))
        os.makedirs(markers)
        for s in SCRIPTS:
            shutil.copy2(os.path.join(REPO, s), os.path.join(proj, s))
        with open(os.path.join(proj, "CMakeLists.txt"), "w") as f:
            f.write(CMAKELISTS)
        with open(os.path.join(proj, "main.cpp"), "w") as f:
            f.write(MAIN)
        with open(os.path.join(proj, "other.cpp"), "w") as f:
            f.write(OTHER)
        # DISPLAY set: ./run starts the program instead of a private X server.
        env = dict(os.environ, MARKERS=markers, DISPLAY=os.environ.get("DISPLAY") or ":0")
        env.pop("WAYLAND_DISPLAY", None)

        def run(script):
            for m in os.listdir(markers):
                os.remove(os.path.join(markers, m))
            r = subprocess.run([os.path.join(proj, script)], cwd=proj, env=env, capture_output=True, text=True,
                               timeout=600)
            return r, sorted(os.listdir(markers))

        # Intact: the step after the build runs, so the markers mean what they say. ./run goes first, so
        # that whatever of the project is built by then is what ./run built.
        def built(name):
            return sorted(os.path.relpath(os.path.join(d, name), proj) for d, _, files in os.walk(proj) if name in files)

        r, ran = run("run")
        check(r.returncode == 0 and ran == ["program-ran"], f"./run on a good tree starts the program (status {r.returncode}, {ran})")
        check(len(built("tintaro-clipboard")) == 1, f"./run builds the clipboard keeper ({built('tintaro-clipboard')})")
        check(built("tintaro-unneeded") == [], f"./run builds nothing it does not run ({built('tintaro-unneeded')})")
        before = built("tintaro-unneeded")
        r, ran = run("test")
        check(r.returncode == 0 and ran == ["test-ran"], f"./test on a good tree runs the tests (status {r.returncode}, {ran})")
        check(len(built("tintaro-unneeded")) == len(before) + 1, f"./test builds everything ({built('tintaro-unneeded')})")

        scripts = ["test", "run", ".ci/run"]
        if have_packages(package_list("BENCH_PACKAGES")):
            scripts.append("bench/run")
        else:
            print("skip bench/run: its packages are not installed, and this check installs nothing")

        breakages = [
            ("a compile error", "main.cpp", "int x = ;\n", "expected primary-expression"),
            ("a configure error", "CMakeLists.txt", "find_package(TintaroNoSuchPackage REQUIRED)\n", "TintaroNoSuchPackage"),
        ]
        for what, path, text, message in breakages:
            full = os.path.join(proj, path)
            with open(full) as f:
                good = f.read()
            with open(full, "a") as f:
                f.write(text)
            for script in scripts:
                r, ran = run(script)
                check(r.returncode != 0, f"{script} with {what} ends with a non-zero status ({r.returncode})")
                check(message in r.stderr + r.stdout, f"{script} with {what} shows the tool's message {message!r}")
                check(ran == [], f"{script} with {what} runs nothing old ({ran})")
                if r.returncode == 0 or message not in r.stderr + r.stdout:
                    print(r.stdout[-2000:], r.stderr[-2000:], sep="\n")
            with open(full, "w") as f:
                f.write(good)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
