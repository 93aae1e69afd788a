#!/usr/bin/python3
"""Builds the Debian package into a temporary folder and checks its control fields and contents.

    check_deb.py BUILD_DIR APP_ID VERSION HAVE_TAG_TOOL
"""
import os
import re
import subprocess
import sys
import tempfile

build, app_id, version, have_tag = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4] == "1"
failures = []


def check(ok, message):
    if not ok:
        failures.append(message)
    return ok


def run(*cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def owner(pattern):
    """The package that ships a file, from a path or a path fragment."""
    r = run("dpkg-query", "-S", pattern)
    if r.returncode != 0:
        return None
    return r.stdout.split(":")[0].split(",")[0].strip()


def parse_depends(field):
    """[(name, relation, version)] of every alternative of every entry."""
    deps = []
    for entry in field.split(","):
        for alt in entry.split("|"):
            m = re.fullmatch(r"\s*([a-z0-9][a-z0-9+.-]+)(?::\w+)?\s*(?:\((<<|<=|=|>=|>>)\s*([^)\s]+)\s*\))?\s*", alt)
            if check(m is not None, f"unreadable Depends entry: {alt!r}"):
                deps.append(m.groups())
    return deps


with tempfile.TemporaryDirectory(prefix="tintaro-deb-") as out:
    r = run("cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out, cwd=build)
    debs = [f for f in os.listdir(out) if f.endswith(".deb")]
    if r.returncode != 0 or len(debs) != 1:
        sys.exit(f"cpack -G DEB failed or made {debs}:\n{r.stdout}{r.stderr}")
    deb = os.path.join(out, debs[0])
    arch = run("dpkg", "--print-architecture").stdout.strip()
    check(debs[0] == f"tintaro_{version}_{arch}.deb", f"package file {debs[0]}")

    def field(name):
        return run("dpkg-deb", "-f", deb, name).stdout.strip()

    check(field("Package") == "tintaro", f"Package: {field('Package')}")
    check(field("Version") == version, f"Version: {field('Version')}")
    check(field("Architecture") == arch, f"Architecture: {field('Architecture')}")
    check(re.fullmatch(r"[^<>]+ <[^@\s]+@[^@\s>]+>", field("Maintainer")), f"Maintainer: {field('Maintainer')}")
    check(field("Section") != "", "no Section")
    description = field("Description").splitlines()
    check(len(description) >= 2 and description[0] and description[1].strip(), "Description needs a synopsis and a long text")

    depends = field("Depends")
    print(f"Depends: {depends}")
    deps = parse_depends(depends)
    names = {name for name, _, _ in deps}
    # Every dependency is a real package, and the installed one satisfies its version.
    # (One apt-cache call for all: each call reads the whole package index.)
    known = run("apt-cache", "show", "--no-all-versions", *sorted(names))
    for name, relation, ver in deps:
        if not check(re.search(rf"^Package: {re.escape(name)}$", known.stdout, re.M), f"{name} is not a known package"):
            continue
        installed = run("dpkg-query", "-W", "-f=${Version}", name).stdout.strip()
        if check(installed != "", f"{name} is not installed here") and relation:
            op = {"<<": "lt", "<=": "le", "=": "eq", ">=": "ge", ">>": "gt"}[relation]
            check(run("dpkg", "--compare-versions", installed, op, ver).returncode == 0, f"installed {name} {installed} is not {relation} {ver}")
    twice = sorted({n for n, _, _ in deps if [m for m, _, _ in deps].count(n) > 1})
    check(not twice, f"listed more than once: {twice}")

    # What Qt loads by name and what the windows are laid out in: the X11 and Wayland platform
    # plugins and the Liberation fonts.
    for what, pattern in [("the X11 platform plugin", "*/qt6/plugins/platforms/libqxcb.so"),
                          ("the Wayland platform plugin", "*/qt6/plugins/platforms/libqwayland-generic.so"),
                          ("Liberation Sans", "*/LiberationSans-Regular.ttf"),
                          ("Liberation Serif", "*/LiberationSerif-Regular.ttf")]:
        pkg = owner(pattern)
        if check(pkg is not None, f"no installed package ships {what}"):
            check(pkg in names, f"{pkg} ({what}) is not in Depends")

    contents = run("dpkg-deb", "-c", deb).stdout.splitlines()
    files = {}
    for line in contents:
        parts = line.split(None, 5)
        files[parts[5].split(" -> ")[0]] = (parts[0], parts[1])
    expected = ["./usr/bin/tintaro", "./usr/libexec/tintaro/tintaro-clipboard", f"./usr/share/applications/{app_id}.desktop", f"./usr/share/metainfo/{app_id}.metainfo.xml",
                "./usr/share/icons/hicolor/scalable/apps/tintaro.svg"]
    expected += [f"./usr/share/icons/hicolor/{n}x{n}/apps/tintaro.png" for n in (16, 22, 24, 32, 48, 64, 128, 256)]
    if have_tag:
        expected.append("./usr/bin/tintaro-tag")
    for path in expected:
        check(path in files, f"not in the package: {path}")
    for path, (mode, user) in files.items():
        check(path.startswith("./usr/"), f"outside /usr: {path}")
        check(user == "root/root", f"{path} is owned by {user}")
    if "./usr/bin/tintaro" in files:
        check(files["./usr/bin/tintaro"][0] == "-rwxr-xr-x", f"/usr/bin/tintaro mode {files['./usr/bin/tintaro'][0]}")

    # Every library the program links to directly belongs to a package in Depends.
    root = os.path.join(out, "root")
    run("dpkg-deb", "-x", deb, root)
    binaries = ["usr/bin/tintaro", "usr/libexec/tintaro/tintaro-clipboard"] + (["usr/bin/tintaro-tag"] if have_tag else [])
    for b in binaries:
        path = os.path.join(root, b)
        if not os.path.exists(path):
            continue
        check("not stripped" not in run("file", "-b", path).stdout, f"{b} is not stripped")
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.+)\]", run("readelf", "-d", path).stdout)
        resolved = dict(re.findall(r"^\s*(\S+) => (/\S+)", run("ldd", path).stdout, re.M))
        check(len(needed) > 0, f"{b} needs no libraries?")
        for soname in needed:
            lib = resolved.get(soname)
            if not check(lib is not None, f"{b} needs {soname}, which is not found"):
                continue
            pkg = owner(os.path.realpath(lib)) or owner(lib)
            if check(pkg is not None, f"{b} loads {lib}, which no package ships"):
                check(pkg.split(":")[0] in names, f"{b} loads {lib} from {pkg}, which is not in Depends")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("all checks passed")
