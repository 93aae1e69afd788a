# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packages the project needs, in one place. Sourced by ./run and ./test.

# To build Tintaro; libgumbo-dev is the HTML5 parser the colour reader reads pages with; the screen pick on X11
# uses the DAMAGE and Xinerama extensions, the clipboard's reader the XFixes headers.
BUILD_PACKAGES=(cmake make g++ pkg-config qt6-base-dev libgl-dev libxcb1-dev libxcb-xfixes0-dev libx11-dev libgumbo-dev
                libfontconfig-dev libxcb-damage0-dev libxcb-xinerama0-dev libwayland-dev)
# To run it: the fonts its windows are laid out in, the X11 and Wayland platform plugins, the HTML5 parser.
RUNTIME_PACKAGES=(fonts-liberation libqt6widgets6 libqt6gui6 qt6-wayland libgumbo1)
# To show it when there is no display: a private virtual X server and a screenshot tool.
HEADLESS_PACKAGES=(xvfb xauth imagemagick)
# To test it: a real X server with a window manager, input and clipboard peers, and the accessibility bus;
# a headless Wayland compositor; the validators and tools that check the installed tree and the Debian package
# (lintian among them); the bench's own packages, so that the check of the scripts' build step can run
# bench/run too, and Ninja, with which it builds as well as with make; git and
# clang-format for the check that the sources are formatted as .clang-format says; a stand-in desktop portal
# (Python's GLib bindings) and a painter of the X root window for the screen pick, and a nested X server with two
# monitors side by side for it (Xephyr's Xinerama); qt6ct, a platform theme whose colour schemes (light, dark)
# the windows are checked under; the browser the colour reader is checked against (ctest -L browser); Qt's GTK
# theme, GNOME's dark theme and an XSETTINGS owner, for the windows as GNOME and Xfce show them; bash-completion,
# zsh and fish, which are asked what they complete for tintaro-tag; dconf's command-line tool, whose compile
# writes the settings databases GNOME's Wayland session is read from; sway, a Wayland compositor that draws the
# windows' title bars itself.
TEST_PACKAGES=(fonts-dejavu-core xvfb xauth openbox xdotool xclip x11-utils imagemagick dbus dbus-x11 at-spi2-core python3 python3-pyatspi gir1.2-atspi-2.0 valgrind desktop-file-utils appstream dpkg-dev file strace weston binutils libxcb-damage0-dev git clang-format python3-gi gir1.2-glib-2.0 x11-xserver-utils lintian ninja-build qt6ct chromium xserver-xephyr qt6-gtk-platformtheme gnome-themes-extra xsettingsd bash-completion zsh fish dconf-cli libglib2.0-bin gsettings-desktop-schemas sway)

# To benchmark it (bench/run): a private X server and session bus, callgrind and its client header,
# the X client libraries its start-up watcher is built with, and what GNOME and Xfce give a Qt program:
# Qt's GTK theme (which libqt6gui6 recommends), GNOME's dark theme, an XSETTINGS owner, and on Wayland
# the dconf databases (dconf compile); for a paste's hold on Wayland (bench/waylandpaste.cpp), Qt's native
# interface header, libwayland-client's, and Weston nested in Xvfb.
BENCH_PACKAGES=(xvfb dbus valgrind pkg-config libxcb1-dev libxcb-damage0-dev fonts-liberation qt6-gtk-platformtheme
                qt6-base-private-dev libwayland-dev weston xdotool
                gnome-themes-extra xsettingsd dconf-cli)
# To benchmark the colour reader (bench/readers): peak memory by GNU time, callgrind, and the real page and
# style sheet it reads (Node.js's API manual, Bootstrap 4's style sheet).
READER_BENCH_PACKAGES=(time valgrind python3 nodejs libjs-bootstrap4)

# ensure_packages PKG...: installs whichever of them is missing; stops with one line when it cannot.
ensure_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  # Remove duplicates while keeping order.
  mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk '!seen[$0]++')
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
      sudo=(sudo)
    else
      echo "Missing packages: ${missing[*]}; install them with: sudo apt-get install ${missing[*]}" >&2
      exit 1
    fi
  fi
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  # Quiet when it works; apt's own messages on screen when it does not.
  local log
  log=$(mktemp)
  if ! "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >"$log" 2>&1; then
    "${sudo[@]}" apt-get update -q >"$log" 2>&1 || { cat "$log" >&2; rm -f "$log"; echo "apt-get update failed" >&2; exit 1; }
    if ! "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >"$log" 2>&1; then
      cat "$log" >&2
      rm -f "$log"
      echo "Could not install: ${missing[*]}; install them with: sudo apt-get install ${missing[*]}" >&2
      exit 1
    fi
  fi
  rm -f "$log"
}

# configure_and_build DIR [CMAKE ARGS...] [-- TARGET...]: an incremental build into DIR of the project in
# the current folder, of the named targets or else of everything, with whatever generator CMake takes
# (CMAKE_GENERATOR for a new DIR, the one DIR was made with otherwise). Quiet when all is well; on failure
# the tool's own messages are on screen and the status is not 0, so that no caller goes on to test or
# start what an earlier build left behind.
configure_and_build() {
  local dir=$1
  shift
  local args=() log status
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    args+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift
  log=$(mktemp)
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "${args[@]}" >"$log" 2>&1
  status=$?
  if [ "$status" -ne 0 ]; then
    cat "$log" >&2
    rm -f "$log"
    echo "configuring failed (cmake exited with $status)" >&2
    return "$status"
  fi
  rm -f "$log"
  build_targets "$dir" "$@"
}

# build_targets DIR [TARGET...]: builds the named targets of the configured tree DIR, or else everything.
# Make and Ninja both print a progress line per step ("[ 42%] ...", "[42/99] ..."), which is dropped;
# everything else they and the compiler say passes through (Ninja gives the compiler's messages on
# standard output).
build_targets() {
  local dir=$1 status
  shift
  local build=(cmake --build "$dir" -j "$(nproc)")
  [ $# -gt 0 ] && build+=(--target "$@")
  "${build[@]}" | { grep -v -E '^\[ *[0-9]+%\]|^\[[0-9]+/[0-9]+\] |^Consolidate compiler generated dependencies|^ninja: no work to do\.$|^g?make(\[[0-9]+\])?: (Entering|Leaving) directory' || true; }
  status=${PIPESTATUS[0]}
  if [ "$status" -ne 0 ]; then
    echo "building failed (cmake --build exited with $status)" >&2
    return "$status"
  fi
  return 0
}
