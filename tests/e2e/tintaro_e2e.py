#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end scenarios: Tintaro on its own X server with openbox, driven by xdotool, read over the
accessibility bus, with xclip as the other program on the clipboard. The scenarios stand in modules
by theme (scenarios_*.py); this is the one entry point that runs them.

    /usr/bin/python3 tests/e2e/tintaro_e2e.py --program build/tintaro NAME... | all
    /usr/bin/python3 tests/e2e/tintaro_e2e.py --list
"""

import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

import harness  # noqa: E402
import scenarios_clipboard  # noqa: E402
import scenarios_colors  # noqa: E402
import scenarios_desktop  # noqa: E402
import scenarios_paste  # noqa: E402
import scenarios_pick  # noqa: E402
import scenarios_vision  # noqa: E402
import scenarios_window  # noqa: E402

SCENARIOS = {f.__name__: f for module in (scenarios_window, scenarios_clipboard, scenarios_desktop, scenarios_colors,
                                          scenarios_pick, scenarios_paste, scenarios_vision)
             for f in module.SCENARIOS}

if __name__ == "__main__":
    if sys.argv[1:] == ["--list"]:
        print(";".join(SCENARIOS))
        sys.exit(0)
    sys.exit(harness.main(SCENARIOS))
