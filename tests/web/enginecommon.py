"""What both engine tests share: the designs they export, the button file of one, and the
engines' install (tests/web/install-engines.sh)."""

import os
import subprocess
import sys

from skipping import SKIP, skip

HERE = os.path.dirname(os.path.abspath(__file__))

# The designs: name, width, height, colour, depth, light, caption (empty: none). Even and
# odd sides, shallow and deep bevels, a flat button, bevels too deep to leave a middle
# (their 9-slice frames carry no borders), bright, dark and saturated colours.
DESIGNS = [
    ("ok", 80, 50, (150, 150, 150), 8, 70, "OK"),
    ("cancel", 81, 31, (200, 60, 40), 5, 40, "Cancel"),
    ("buy", 120, 44, (30, 140, 60), 6, 90, "Buy now"),
    ("plain", 64, 24, (90, 90, 200), 3, 50, ""),
    ("thin", 33, 17, (250, 250, 250), 1, 99, ""),
    ("dark", 50, 50, (10, 12, 14), 4, 20, "Go"),
    ("flat", 40, 21, (128, 64, 192), 0, 70, ""),
    ("deep", 30, 20, (180, 180, 90), 12, 70, ""),
    ("deepodd", 31, 25, (60, 180, 200), 15, 60, ""),
    ("wide", 200, 36, (240, 200, 0), 7, 80, "Continue"),
    ("tall", 36, 90, (0, 0, 0), 9, 70, ""),
    ("lit0", 55, 35, (120, 30, 30), 6, 0, ""),
    ("lit99", 56, 34, (30, 120, 30), 6, 99, "On"),
    ("two", 21, 13, (255, 0, 255), 2, 70, ""),
    ("odd", 77, 41, (100, 149, 237), 10, 65, "Odd"),
    ("even", 78, 42, (100, 149, 237), 10, 65, ""),
    ("bright", 90, 30, (255, 255, 255), 5, 70, "Bright"),
    ("grey", 45, 45, (128, 128, 128), 11, 35, ""),
    ("menu", 150, 28, (70, 70, 80), 3, 55, "Menu item"),
    ("square", 32, 32, (200, 120, 40), 4, 75, ""),
    ("tiny", 9, 7, (40, 200, 120), 2, 70, ""),
    ("big", 240, 80, (20, 60, 160), 14, 85, "Start game"),
]


def design_file(path, width, height, colour, depth, light, caption):
    lines = [width, height, colour[0], colour[1], colour[2], depth, light, 1 if caption else 0,
             caption, "Arial", 7, 16, 0, 0, 0, 0, 0, 0, 0, 0]
    with open(path, "wb") as f:
        f.write(b"".join(str(v).encode() + b"\r\n" for v in lines))


def engines_folder():
    """Where tests/web/install-engines.sh installs the engines (the same rule)."""
    if os.environ.get("TESSALY_WEB_ENGINES"):
        return os.environ["TESSALY_WEB_ENGINES"]
    cache = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(cache, "tessaly", "web-engines")


def install_engines():
    """The engines' node_modules folder; exits 77 where the registry cannot be reached."""
    status = subprocess.run(["bash", os.path.join(HERE, "install-engines.sh")]).returncode
    if status == SKIP:
        skip("the game engines cannot be installed: the npm registry cannot be reached (or "
             "npm is missing)")
    if status != 0:
        print("FAIL installing the game engines (tests/web/install-engines.sh, status %d)"
              % status)
        sys.exit(1)
    return os.path.join(engines_folder(), "node_modules")
