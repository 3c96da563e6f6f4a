#!/usr/bin/python3
"""A button set shown by a real browser: the sheet's CSS and the 9-slice CSS loaded into
headless Chromium, element screenshots of each state compared pixel for pixel with the
exporter's pictures.

Usage: browser_sets.py TESSALY_EXPORT
Exit status 0 when every comparison holds, 1 when one fails, 77 (skipped; 1 under CI=true)
when Chromium, its driver or Selenium is not installed.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import pngpixels  # noqa: E402
from skipping import skip  # noqa: E402

CHROMIUM = "/usr/bin/chromium"
DRIVER = "/usr/bin/chromedriver"

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError:
    skip("python3-selenium is not installed (scripts/setup.sh installs it)")
for tool in (CHROMIUM, DRIVER):
    if not os.access(tool, os.X_OK):
        skip("%s is not installed (scripts/setup.sh installs chromium and chromium-driver)"
             % tool)


def decode_png(data):
    """(width, height, rows of (r, g, b) tuples) of a PNG of any form the exporter (palette
    or truecolour) or Chromium writes."""
    picture = pngpixels.decode(data)
    rows = [[tuple(row[4 * x:4 * x + 3]) for x in range(picture.width)] for row in picture.rows]
    return picture.width, picture.height, rows


def cell(picture, index, height):
    width, _, rows = picture
    return width, height, rows[index * height:(index + 1) * height]


def design_file(path, width, height, caption, depth=8, colour=(150, 150, 150)):
    lines = [width, height, colour[0], colour[1], colour[2], depth, 70, 1 if caption else 0,
             caption, "Arial", 10, 36, 0, 0, 0, 10, 5, 0, 0, 0]
    with open(path, "wb") as f:
        f.write(b"".join(str(v).encode() + b"\r\n" for v in lines))


failures = []


def compare(what, shot, expected):
    got = decode_png(shot)
    if got[0] != expected[0] or got[1] != expected[1]:
        failures.append("%s: screenshot is %dx%d, expected %dx%d"
                        % (what, got[0], got[1], expected[0], expected[1]))
        return
    for y in range(got[1]):
        for x in range(got[0]):
            if got[2][y][x] != expected[2][y][x]:
                failures.append("%s: first difference at %d,%d: browser %s, exporter %s"
                                % (what, x, y, got[2][y][x], expected[2][y][x]))
                return
    print("ok   %s (%dx%d)" % (what, got[0], got[1]))


def browser(work, scale):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--headless=new", "--no-sandbox", "--disable-gpu",
                 "--force-device-scale-factor=%d" % scale, "--force-color-profile=srgb",
                 "--hide-scrollbars", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--no-first-run",
                 "--disable-quic", "--disable-dev-shm-usage", "--window-size=900,700",
                 "--user-data-dir=" + os.path.join(work, "profile-%d" % scale)):
        options.add_argument(flag)
    return webdriver.Chrome(service=Service(DRIVER), options=options)


def states(driver, element_id, rest_id):
    """Screenshots of one button: normal, hovered and pressed (mouse held)."""
    button = driver.find_element(By.ID, element_id)
    rest = driver.find_element(By.ID, rest_id)
    ActionChains(driver).move_to_element(rest).perform()
    normal = button.screenshot_as_png
    ActionChains(driver).move_to_element(button).perform()
    hover = button.screenshot_as_png
    ActionChains(driver).move_to_element(button).click_and_hold().perform()
    pressed = button.screenshot_as_png
    ActionChains(driver).release().move_to_element(rest).perform()
    return normal, hover, pressed


def keyboard_focus(driver, before_id, element_id):
    """Screenshot of a button reached by the Tab key from the element before it, which gives
    it :focus-visible (a click or a script's focus() would not)."""
    driver.execute_script("document.getElementById(arguments[0]).focus()", before_id)
    ActionChains(driver).send_keys(Keys.TAB).perform()
    shot = driver.find_element(By.ID, element_id).screenshot_as_png
    driver.execute_script("document.activeElement.blur()")
    return shot


def forced_colours(driver):
    """In a high-contrast mode (forced colours, as DevTools emulates them) the sheet and the
    9-slice button show a one-pixel border in the system's text colour around a face of
    another colour, and the sheet's accessible name as its visible caption."""
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
        "features": [{"name": "forced-colors", "value": "active"}]})
    try:
        if not driver.execute_script("return matchMedia('(forced-colors: active)').matches"):
            failures.append("forced colours: the emulation did not take")
            return
        for element_id, caption in (("sheet", True), ("nine", False)):
            what = "forced colours, %s" % element_id
            style = driver.execute_script(
                "const s = getComputedStyle(document.getElementById(arguments[0]));"
                "return [s.backgroundImage, s.borderImageSource, s.borderTopWidth,"
                "        s.borderTopStyle];", element_id)
            if style != ["none", "none", "1px", "solid"]:
                failures.append("%s: background, border image, border: %s" % (what, style))
                continue
            width, height, rows = decode_png(
                driver.find_element(By.ID, element_id).screenshot_as_png)
            border = rows[0][0]
            ring = [rows[y][x] for y in range(height) for x in range(width)
                    if x in (0, width - 1) or y in (0, height - 1)]
            face = rows[height // 2][2]
            inside = set(rows[y][x] for y in range(2, height - 2) for x in range(2, width - 2))
            if any(p != border for p in ring) or face == border:
                failures.append("%s: no one-colour border around another face" % what)
            elif caption and len(inside) < 2:
                failures.append("%s: no caption drawn on the face" % what)
            else:
                print("ok   %s: border %s, face %s%s" % (
                    what, border, face, ", caption drawn" if caption else ""))
    finally:
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})


PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8">
<link rel="stylesheet" href="set.css"><link rel="stylesheet" href="nine.css">
<style>body { margin: 0; background: rgb(10, 20, 30); } div { padding: 10px; }</style>
</head><body>
<div id="rest" style="height: 40px" tabindex="-1"></div>
<div><button class="set" id="sheet" type="button" aria-label="OK"></button></div>
<div><button class="set" id="off" type="button" disabled></button></div>
<div><button class="nine" id="nine" type="button" style="width: 300px; height: 60px"></button></div>
<div><button class="nine" id="nineoff" type="button" style="width: 300px; height: 60px" disabled></button></div>
</body></html>
"""


def main():
    exporter = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="tessaly-browser-")
    # The exporter's font matches stay in the work folder, not in the real home.
    cache = dict(os.environ, XDG_CACHE_HOME=os.path.join(work, "cache"))
    try:
        def run(*args):
            subprocess.run([exporter, "-q"] + list(args), cwd=work, check=True, env=cache)

        # An 80 x 50 button with its caption for the sheet, its caption-less 9-slice set, and
        # the exporter's own pictures of the same design at 300 x 60 (plain and lightened).
        design_file(os.path.join(work, "b.tl2"), 80, 50, "text")
        design_file(os.path.join(work, "wide.tl2"), 300, 60, "")
        design_file(os.path.join(work, "widehover.tl2"), 300, 60, "", colour=(176, 176, 176))
        all_states = "normal,hover,pressed,disabled,focus"
        run("--sheet", "--css", "--atlas", "--scale", "2", "--states", all_states, "b.tl2", "set.png")
        run("--nine-slice", "--css", "--atlas", "--states", all_states, "b.tl2", "nine.png")
        run("--pressed", "wide.tl2", "wide.png")
        run("--sheet", "--states", "focus", "wide.tl2", "widefocus.png")
        # The same sets with WebP beside the PNGs, which are then removed: the page can show
        # only what the browser decoded from the WebP files its CSS offers first.
        os.mkdir(os.path.join(work, "webp"))
        run("--sheet", "--css", "--webp", "--scale", "2", "--states", all_states, "b.tl2",
            "webp/set.png")
        run("--nine-slice", "--css", "--webp", "--states", all_states, "b.tl2", "webp/nine.png")
        for name in os.listdir(os.path.join(work, "webp")):
            if name.endswith(".png"):
                os.remove(os.path.join(work, "webp", name))
        with open(os.path.join(work, "webp", "page.html"), "w") as f:
            f.write(PAGE)
        run("widehover.tl2", "widehover.png")
        with open(os.path.join(work, "page.html"), "w") as f:
            f.write(PAGE)
        url = "file://" + os.path.join(work, "page.html")

        def png(name):
            with open(os.path.join(work, name), "rb") as f:
                return decode_png(f.read())

        for scale, sheet_name in ((1, "set.png"), (2, "set@2x.png")):
            sheet = png(sheet_name)
            h = sheet[1] // 5
            driver = browser(work, scale)
            try:
                driver.get(url)
                normal, hover, pressed = states(driver, "sheet", "rest")
                disabled = driver.find_element(By.ID, "off").screenshot_as_png
                tag = "sheet at %dx" % scale
                compare(tag + ", normal", normal, cell(sheet, 0, h))
                compare(tag + ", hover", hover, cell(sheet, 1, h))
                compare(tag + ", pressed", pressed, cell(sheet, 2, h))
                compare(tag + ", disabled", disabled, cell(sheet, 3, h))
                compare(tag + ", focus", keyboard_focus(driver, "rest", "sheet"),
                        cell(sheet, 4, h))
                if scale == 1:
                    normal, hover, pressed = states(driver, "nine", "rest")
                    disabled = driver.find_element(By.ID, "nineoff").screenshot_as_png
                    compare("9-slice at 300x60, normal", normal, png("wide.png"))
                    compare("9-slice at 300x60, hover", hover, png("widehover.png"))
                    compare("9-slice at 300x60, pressed", pressed, png("widepressed.png"))
                    compare("9-slice at 300x60, disabled", disabled, png("wide.png"))
                    compare("9-slice at 300x60, focus", keyboard_focus(driver, "sheet", "nine"),
                            png("widefocus.png"))
                    forced_colours(driver)
                driver.get("file://" + os.path.join(work, "webp", "page.html"))
                normal, hover, pressed = states(driver, "sheet", "rest")
                tag = "WebP sheet at %dx" % scale
                compare(tag + ", normal", normal, cell(sheet, 0, h))
                compare(tag + ", pressed", pressed, cell(sheet, 2, h))
                if scale == 1:
                    normal, hover, pressed = states(driver, "nine", "rest")
                    compare("WebP 9-slice at 300x60, normal", normal, png("wide.png"))
                    compare("WebP 9-slice at 300x60, pressed", pressed, png("widepressed.png"))
            finally:
                driver.quit()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
