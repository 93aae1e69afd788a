#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Builds the Debian package into a temporary folder and checks its control fields and contents.

    check_deb.py BUILD_DIR APP_ID VERSION HAVE_TAG_TOOL FLAGS

FLAGS says how the programs were built: "dpkg" with the flags dpkg-buildflags gives and -z now,
"dpkg-sanitize" the same under the sanitizers (which leave out _FORTIFY_SOURCE), "none" without them.
What the flags promise of every program is read from dpkg-buildflags here.
"""
import datetime
import email.utils
import gzip
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

build, app_id, version, have_tag = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4] == "1"
flags = sys.argv[5] if len(sys.argv) > 5 else "none"
hardening = set()
if flags.startswith("dpkg"):
    given = {kind: subprocess.run(["dpkg-buildflags", "--get", kind], capture_output=True, text=True).stdout.split()
             for kind in ("CPPFLAGS", "CXXFLAGS", "LDFLAGS")}
    hardening.add("bindnow")
    if "-Wl,-z,relro" in given["LDFLAGS"]:
        hardening.add("relro")
    if any(f.startswith("-fstack-protector") for f in given["CXXFLAGS"]):
        hardening.add("stack")
    if flags != "dpkg-sanitize" and any(re.fullmatch(r"-D_FORTIFY_SOURCE=[1-9]", f) for f in given["CPPFLAGS"]):
        hardening.add("fortify")
    print(f"dpkg-buildflags promises: {', '.join(sorted(hardening))}")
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

    # What Qt loads by name and what the windows are laid out in: the X11 platform plugin and the
    # Liberation fonts, which every session needs; the Wayland platform plugin only a Wayland session
    # needs, so it is recommended (Debian Policy 7.2), and the desktop portal the Wayland pick asks is
    # suggested.
    recommends = {name for name, _, _ in parse_depends(field("Recommends"))} if field("Recommends") else set()
    suggests = {name for name, _, _ in parse_depends(field("Suggests"))} if field("Suggests") else set()
    print(f"Recommends: {field('Recommends')}; Suggests: {field('Suggests')}")
    for what, pattern, wanted, where in [("the X11 platform plugin", "*/qt6/plugins/platforms/libqxcb.so", names, "Depends"),
                                         ("the Wayland platform plugin", "*/qt6/plugins/platforms/libqwayland-generic.so", recommends, "Recommends"),
                                         ("Liberation Sans", "*/LiberationSans-Regular.ttf", names, "Depends"),
                                         ("Liberation Serif", "*/LiberationSerif-Regular.ttf", names, "Depends")]:
        pkg = owner(pattern)
        if check(pkg is not None, f"no installed package ships {what}"):
            check(pkg in wanted, f"{pkg} ({what}) is not in {where}")
    check("qt6-wayland" not in names, "qt6-wayland is in Depends, though X11 needs none of it")
    check("xdg-desktop-portal" in suggests, "xdg-desktop-portal is not in Suggests")
    check(not (recommends | suggests) & names, f"in Depends and in Recommends or Suggests: {(recommends | suggests) & names}")

    # Packed again, one build gives the same bytes: cpack dates every file by SOURCE_DATE_EPOCH, which the
    # project's cpack file sets to the release day where the environment has none.
    with tempfile.TemporaryDirectory(prefix="tintaro-deb-again-") as again:
        env = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
        r = run("cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", again, cwd=build, env=env)
        second = os.path.join(again, debs[0])
        if check(r.returncode == 0 and os.path.exists(second), f"cpack -G DEB again failed:\n{r.stdout}{r.stderr}"):
            with open(deb, "rb") as a, open(second, "rb") as b:
                check(a.read() == b.read(), "two packings of one build differ")

    contents = run("dpkg-deb", "-c", deb).stdout.splitlines()
    files = {}
    for line in contents:
        parts = line.split(None, 5)
        files[parts[5].split(" -> ")[0]] = (parts[0], parts[1])
    expected = ["./usr/bin/tintaro", "./usr/libexec/tintaro/tintaro-clipboard", f"./usr/share/applications/{app_id}.desktop", f"./usr/share/metainfo/{app_id}.metainfo.xml",
                "./usr/share/icons/hicolor/scalable/apps/tintaro.svg"]
    expected += [f"./usr/share/icons/hicolor/{n}x{n}/apps/tintaro.png" for n in (16, 22, 24, 32, 48, 64, 128, 256)]
    expected += ["./usr/share/man/man1/tintaro.1.gz", "./usr/share/doc/tintaro/copyright", "./usr/share/doc/tintaro/changelog.gz"]
    if have_tag:
        expected += ["./usr/bin/tintaro-tag", "./usr/share/man/man1/tintaro-tag.1.gz", "./usr/share/bash-completion/completions/tintaro-tag",
                     "./usr/share/zsh/vendor-completions/_tintaro-tag", "./usr/share/fish/vendor_completions.d/tintaro-tag.fish"]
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
    # The metainfo's description whole in Italian too: as many Italian paragraphs and items as English ones.
    packed_metainfo = os.path.join(root, f"usr/share/metainfo/{app_id}.metainfo.xml")
    if os.path.exists(packed_metainfo):
        lang = "{http://www.w3.org/XML/1998/namespace}lang"
        parts = [e for d in ET.parse(packed_metainfo).getroot().iter("description") for e in d.iter() if e.tag in ("p", "li")]
        italian = [e for e in parts if e.get(lang) == "it"]
        check(len(italian) * 2 == len(parts) and any(e.tag == "li" for e in italian),
              f"the packed metainfo has {len(italian)} Italian parts of {len(parts)}")
    binaries = ["usr/bin/tintaro", "usr/libexec/tintaro/tintaro-clipboard"] + (["usr/bin/tintaro-tag"] if have_tag else [])
    for b in binaries:
        path = os.path.join(root, b)
        if not os.path.exists(path):
            continue
        check("not stripped" not in run("file", "-b", path).stdout, f"{b} is not stripped")
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.+)\]", run("readelf", "-d", path).stdout)
        resolved = dict(re.findall(r"^\s*(\S+) => (/\S+)", run("ldd", path).stdout, re.M))
        check(len(needed) > 0, f"{b} needs no libraries?")
        # The HTML parser is Debian's shared library, so that its security fixes reach the program.
        if not b.endswith("tintaro-clipboard"):
            check(any(n.startswith("libgumbo.so.") for n in needed), f"{b} does not load gumbo as a shared library: {needed}")
        for soname in needed:
            lib = resolved.get(soname)
            if not check(lib is not None, f"{b} needs {soname}, which is not found"):
                continue
            pkg = owner(os.path.realpath(lib)) or owner(lib)
            if check(pkg is not None, f"{b} loads {lib}, which no package ships"):
                check(pkg.split(":")[0] in names, f"{b} loads {lib} from {pkg}, which is not in Depends")


    # Debian's build flags on every program: read-only relocations bound at load time, the stack
    # protector, and fortified calls where the program makes calls that can be checked.
    for b in binaries:
        path = os.path.join(root, b)
        if not os.path.exists(path):
            continue
        segments, dynamic = run("readelf", "-lW", path).stdout, run("readelf", "-dW", path).stdout
        imports = set(re.findall(r"^\s+U (\S+?)(?:@\S*)?$", run("nm", "-D", path).stdout, re.M))
        check("DYN (Position-Independent Executable file)" in segments, f"{b} is not position-independent")
        if "relro" in hardening:
            check("GNU_RELRO" in segments, f"{b} has no read-only relocations (-z relro)")
        if "bindnow" in hardening:
            check(re.search(r"\(FLAGS\)\s+BIND_NOW|\(FLAGS_1\)\s+Flags:.*\bNOW\b", dynamic), f"{b} is not bound at load time (-z now)")
        if "stack" in hardening:
            check("__stack_chk_fail" in imports, f"{b} has no stack protector")
        # The keeper makes no call whose size only run time knows, so it has no checked ones to show.
        if "fortify" in hardening and not b.endswith("tintaro-clipboard"):
            check(any(re.fullmatch(r"__\w+_chk", i) for i in imports), f"{b} calls no fortified function")

    # The version the package has is what its programs say.
    for b, name in [("usr/bin/tintaro-tag", "tintaro-tag"), ("usr/libexec/tintaro/tintaro-clipboard", "tintaro-clipboard")]:
        if os.path.exists(os.path.join(root, b)):
            r = run(os.path.join(root, b), "--version")
            check(r.returncode == 0 and r.stdout.splitlines()[:1] == [f"{name} (Tintaro) {version}"],
                  f"{b} --version: status {r.returncode}, {r.stdout!r}")

    # The copyright file in the machine-readable format, naming the licence the metainfo names and
    # pointing to Debian's copy of its text.
    doc = os.path.join(root, "usr/share/doc/tintaro")
    if os.path.exists(os.path.join(doc, "copyright")):
        with open(os.path.join(doc, "copyright"), encoding="utf-8") as f:
            paragraphs = [p for p in re.split(r"\n\s*\n", f.read()) if p.strip()]
        fields = [dict(re.findall(r"^([A-Za-z-]+):[ \t]*(.*)$", p, re.M)) for p in paragraphs]
        check(fields[0].get("Format") == "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
              f"copyright Format: {fields[0].get('Format')}")
        check(fields[0].get("Upstream-Name") == "Tintaro", "copyright: no Upstream-Name: Tintaro")
        files_stanzas = [f for f in fields[1:] if "Files" in f]
        licences = {f["License"]: p for f, p in zip(fields[1:], paragraphs[1:]) if "License" in f and "Files" not in f}
        check(any(f["Files"] == "*" and f.get("License") == "GPL-3+" and f.get("Copyright") for f in files_stanzas),
              "copyright: no Files: * under GPL-3+ with a Copyright")
        for f in files_stanzas:
            check(f.get("License") in licences, f"copyright: licence {f.get('License')} of {f['Files']} has no text")
        check("/usr/share/common-licenses/GPL-3" in licences.get("GPL-3+", ""), "copyright: GPL-3+ does not point to common-licenses")

    # The changelog: Debian's format, compressed without a name or a time in it, its newest entry the
    # package's version of the metainfo's release day.
    changelog = os.path.join(doc, "changelog.gz")
    if os.path.exists(changelog):
        with open(changelog, "rb") as f:
            header = f.read(10)
        check(header[:2] == b"\x1f\x8b" and header[3] & 0x08 == 0 and header[4:8] == b"\0\0\0\0",
              "changelog.gz keeps a file name or a time stamp (gzip -n)")
        with gzip.open(changelog, "rt", encoding="utf-8") as f:
            text = f.read()
        plain = os.path.join(out, "changelog")
        with open(plain, "w", encoding="utf-8") as f:
            f.write(text)
        r = run("dpkg-parsechangelog", "-l", plain)
        entry = dict(re.findall(r"^(\w+): (.*)$", r.stdout, re.M))
        check(r.returncode == 0 and not r.stderr.strip(), f"dpkg-parsechangelog: {r.stderr}")
        check(entry.get("Source") == "tintaro" and entry.get("Version") == version, f"changelog entry {entry.get('Source')} {entry.get('Version')}")
        releases = ET.parse(os.path.join(root, f"usr/share/metainfo/{app_id}.metainfo.xml")).getroot().iter("release")
        newest = next(releases, None)
        day = email.utils.parsedate_to_datetime(entry["Date"]).date() if "Date" in entry else None
        check(newest is not None and newest.get("version") == version and day == datetime.date.fromisoformat(newest.get("date")),
              f"changelog of {day}, metainfo's newest release {newest is not None and (newest.get('version'), newest.get('date'))}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("all checks passed")
