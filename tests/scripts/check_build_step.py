#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The set-up scripts build with any CMake generator, stop at a failing build, never go on to what an
earlier build left behind, and pass their arguments on.

Copies ./run, ./test, bench/run, .ci/run and scripts/packages.sh next to a tiny CMake project in a
temporary folder, once for each generator (Unix Makefiles, and Ninja where it is installed, chosen as a
user chooses one: CMAKE_GENERATOR in the environment). It builds the project once so that an old program
and old tests exist, then breaks it, once in the compiler and once in the configuration. Each script must
end with a non-zero status, show the tool's own message, and run neither the old tests nor the old
program. A first pass with the project intact shows that the markers do appear when the step after the
build runs, that the build is quiet, that ./run builds the program and its clipboard keeper but nothing
else of the project and hands the program its arguments, and that ./test hands its arguments to ctest
(-R, -L) while --sanitize still picks the sanitizer build.
"""
import os
import re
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
add_test(NAME other_test COMMAND ${CMAKE_COMMAND} -E touch $ENV{MARKERS}/other-ran)
set_tests_properties(old_test PROPERTIES LABELS alpha)
set_tests_properties(other_test PROPERTIES LABELS beta)
"""
# The program leaves a marker with the arguments it was given, one a line.
MAIN = """#include <cstdio>
#include <cstdlib>
#include <string>
int main(int argc, char** argv)
{
    std::FILE* f = std::fopen((std::string(std::getenv("MARKERS")) + "/program-ran").c_str(), "w");
    for (int i = 1; i < argc; ++i)
        std::fprintf(f, "%s\\n", argv[i]);
    std::fclose(f);
}
"""
OTHER = "int main() {}\n"
SCRIPTS = ["run", "test", "bench/run", ".ci/run", "scripts/packages.sh"]
# The build tools' progress lines, which the scripts keep off the screen.
PROGRESS = re.compile(r"^\[ *\d+%\]|^\[\d+/\d+\] ", re.M)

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


def check_generator(generator, work):
    """Every check, with the scripts run under CMAKE_GENERATOR=generator."""
    print(f"--- {generator}")
    proj = os.path.join(work, generator.replace(" ", "-"))
    markers = os.path.join(work, "markers")
    os.makedirs(os.path.join(proj, "bench"))
    os.makedirs(os.path.join(proj, "scripts"))
    os.makedirs(os.path.join(proj, ".ci"))
    os.makedirs(markers, exist_ok=True)
    for s in SCRIPTS:
        shutil.copy2(os.path.join(REPO, s), os.path.join(proj, s))
    with open(os.path.join(proj, "CMakeLists.txt"), "w") as f:
        f.write(CMAKELISTS)
    with open(os.path.join(proj, "main.cpp"), "w") as f:
        f.write(MAIN)
    with open(os.path.join(proj, "other.cpp"), "w") as f:
        f.write(OTHER)
    # DISPLAY set: ./run starts the program instead of a private X server.
    env = dict(os.environ, MARKERS=markers, DISPLAY=os.environ.get("DISPLAY") or ":0", CMAKE_GENERATOR=generator)
    env.pop("WAYLAND_DISPLAY", None)
    g = f"[{generator}] "

    def run(script, *args):
        for m in os.listdir(markers):
            os.remove(os.path.join(markers, m))
        r = subprocess.run([os.path.join(proj, script), *args], cwd=proj, env=env, capture_output=True, text=True,
                           timeout=600)
        return r, sorted(os.listdir(markers))

    def built(name):
        return sorted(os.path.relpath(os.path.join(d, name), proj) for d, _, files in os.walk(proj) if name in files)

    def generator_of(folder):
        with open(os.path.join(proj, folder, "CMakeCache.txt")) as f:
            m = re.search(r"^CMAKE_GENERATOR:INTERNAL=(.*)$", f.read(), re.M)
        return m.group(1) if m else None

    def show(r):
        print(r.stdout[-2000:], r.stderr[-2000:], sep="\n")

    # Intact: the step after the build runs, so the markers mean what they say. ./run goes first, so
    # that whatever of the project is built by then is what ./run built.
    r, ran = run("run", "one", "two words")
    check(r.returncode == 0 and ran == ["program-ran"], g + f"./run on a good tree starts the program (status {r.returncode}, {ran})")
    if r.returncode != 0:
        show(r)
    check(generator_of("build-run") == generator, g + f"./run builds with {generator} ({generator_of('build-run')})")
    check(not PROGRESS.search(r.stdout + r.stderr), g + "./run keeps the build's progress lines off the screen")
    if ran == ["program-ran"]:
        with open(os.path.join(markers, "program-ran")) as f:
            given = f.read()
        check(given == "one\ntwo words\n", g + f"./run hands the program its arguments as they are ({given!r})")
    check(len(built("tintaro-clipboard")) == 1, g + f"./run builds the clipboard keeper ({built('tintaro-clipboard')})")
    check(built("tintaro-unneeded") == [], g + f"./run builds nothing it does not run ({built('tintaro-unneeded')})")
    before = built("tintaro-unneeded")
    r, ran = run("test")
    check(r.returncode == 0 and ran == ["other-ran", "test-ran"], g + f"./test on a good tree runs the tests (status {r.returncode}, {ran})")
    if r.returncode != 0:
        show(r)
    check(generator_of("build") == generator, g + f"./test builds with {generator} ({generator_of('build')})")
    check(not PROGRESS.search(r.stdout + r.stderr), g + "./test keeps the build's progress lines off the screen")
    check(len(built("tintaro-unneeded")) == len(before) + 1, g + f"./test builds everything ({built('tintaro-unneeded')})")

    # The arguments go to ctest; --sanitize stays ./test's own.
    for args, expected in [(["-R", "old_test"], ["test-ran"]), (["-L", "beta"], ["other-ran"]),
                           (["-R", "no_such_test"], []), (["--sanitize", "-R", "other"], ["other-ran"])]:
        r, ran = run("test", *args)
        check(r.returncode == 0 and ran == expected, g + f"./test {' '.join(args)} runs {expected} (status {r.returncode}, {ran})")
        if r.returncode != 0:
            show(r)
    # A selection says how much it left out; the whole suite says nothing of the kind.
    r, ran = run("test", "-LE", "beta")
    check(r.returncode == 0 and "left out 1 of the 2 tests" in r.stdout, g + f"./test -LE beta says what it left out ({r.stdout[-300:]!r})")
    r, ran = run("test")
    check("left out" not in r.stdout, g + "./test alone leaves nothing out and says nothing of it")
    cache = os.path.join(proj, "build-sanitize", "CMakeCache.txt")
    check(os.path.exists(cache) and "TINTARO_SANITIZE:BOOL=ON" in open(cache).read(),
          g + "./test --sanitize builds into build-sanitize/ with TINTARO_SANITIZE=ON")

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
            check(r.returncode != 0, g + f"{script} with {what} ends with a non-zero status ({r.returncode})")
            check(message in r.stderr + r.stdout, g + f"{script} with {what} shows the tool's message {message!r}")
            check(ran == [], g + f"{script} with {what} runs nothing old ({ran})")
            if r.returncode == 0 or message not in r.stderr + r.stdout:
                show(r)
        with open(full, "w") as f:
            f.write(good)


def main():
    generators = ["Unix Makefiles"]
    if shutil.which("ninja"):
        generators.append("Ninja")
    else:
        print("skip Ninja: ninja is not installed (scripts/packages.sh lists ninja-build among the test packages)")
    work = tempfile.mkdtemp(prefix="tintaro-buildstep-")
    try:
        for generator in generators:
            check_generator(generator, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
