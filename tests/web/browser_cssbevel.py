#!/usr/bin/python3
"""A bevel drawn by CSS alone (tessaly-export --css-bevel) shown by headless Chromium:
elements of the design's own size and of two larger sizes (one changing the parity of
both sides, one keeping it) in the normal, hover, pressed and disabled looks, each
compared pixel for pixel with the exporter's picture of that size outside the face; the
element's own text stays selectable and is its accessible name.

Usage: browser_cssbevel.py TESSALY_EXPORT
Exit status 0 when every comparison holds, 1 when one fails, 77 (skipped; 1 under CI=true)
when Chromium, its driver or Selenium is not installed.
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import browser_sets as web  # noqa: E402  (skips, exit 77, without a browser)
from selenium.webdriver.common.by import By  # noqa: E402

# name, cell size, depth, design options: the classic look, and one with every extended
# bevel field (light from the right, a round profile, another fade-out) on odd sides.
DESIGNS = [
    ("classic", (80, 50), 8, []),
    ("extended", (61, 31), 6, ["--colour", "40,120,200", "--light", "80", "--light-position",
                               "right", "--profile", "round", "--fadeout", "55"]),
]
CAPTION = "OK"


def outside_face(what, shot, expected, depth):
    """Compares the pixels less than depth from an edge (the bevel; the face holds the
    page's own text, which the exporter's caption-less picture has not)."""
    got = web.decode_png(shot)
    if got[:2] != expected[:2]:
        web.failures.append("%s: screenshot is %dx%d, expected %dx%d"
                            % (what, got[0], got[1], expected[0], expected[1]))
        return
    w, h = got[:2]
    for y in range(h):
        for x in range(w):
            if min(x, y, w - 1 - x, h - 1 - y) < depth and got[2][y][x] != expected[2][y][x]:
                web.failures.append("%s: first difference at %d,%d: browser %s, exporter %s"
                                    % (what, x, y, got[2][y][x], expected[2][y][x]))
                return
    print("ok   %s (%dx%d)" % (what, w, h))


def main():
    exporter = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="tessaly-cssbevel-")
    # The exporter's font matches stay in the work folder, not in the real home.
    cache = dict(os.environ, XDG_CACHE_HOME=os.path.join(work, "cache"))
    try:
        def run(*args):
            subprocess.run([exporter, "-q"] + list(args), cwd=work, check=True, env=cache)

        elements = []  # (id, design, size, depth, disabled)
        expected = {}
        links = ""
        for name, (w, h), depth, options in DESIGNS:
            design = options + ["--depth", str(depth), "--caption", ""]
            run(*(design + ["--size", "%dx%d" % (w, h), "--css-bevel", name + ".css"]))
            links += '<link rel="stylesheet" href="%s.css">' % name
            for size in ((w, h), (w + 71, h + 31), (w + 120, h + 40)):
                picture = "%s-%dx%d.png" % (name, size[0], size[1])
                run(*(design + ["--size", "%dx%d" % size, "--sheet", "--states",
                                "normal,hover,pressed,disabled", picture]))
                with open(os.path.join(work, picture), "rb") as f:
                    sheet = web.decode_png(f.read())
                expected[(name, size)] = [web.cell(sheet, i, size[1]) for i in range(4)]
                for disabled in (False, True):
                    elements.append(("%s-%dx%d%s" % (name, size[0], size[1],
                                                     "-off" if disabled else ""),
                                     name, size, depth, disabled))
        body = "".join(
            '<div><button class="%s" id="%s" type="button" style="width: %dpx; height: %dpx"'
            '%s>%s</button></div>' % (name, ident, size[0], size[1],
                                      " disabled" if disabled else "", CAPTION)
            for ident, name, size, _, disabled in elements)
        with open(os.path.join(work, "page.html"), "w") as f:
            f.write('<!DOCTYPE html><html><head><meta charset="utf-8">%s<style>body { margin: 0;'
                    ' background: rgb(10, 20, 30); font: 12px sans-serif; } div { display: inline-block; padding: 6px; }'
                    '</style></head><body><div id="rest" style="height: 20px"></div>%s'
                    '</body></html>' % (links, body))
        driver = web.browser(work, 1)
        try:
            driver.get("file://" + os.path.join(work, "page.html"))
            for ident, name, size, depth, disabled in elements:
                pictures = expected[(name, size)]
                tag = "CSS bevel %s at %dx%d" % (name, size[0], size[1])
                if disabled:
                    shot = driver.find_element(By.ID, ident).screenshot_as_png
                    outside_face(tag + ", disabled", shot, pictures[3], depth)
                    continue
                normal, hover, pressed = web.states(driver, ident, "rest")
                outside_face(tag + ", normal", normal, pictures[0], depth)
                outside_face(tag + ", hover", hover, pictures[1], depth)
                outside_face(tag + ", pressed", pressed, pictures[2], depth)
                element = driver.find_element(By.ID, ident)
                label = element.accessible_name
                selected = driver.execute_script(
                    "const s = getSelection(); s.selectAllChildren(arguments[0]);"
                    "const t = s.toString(); s.removeAllRanges(); return t;", element)
                if label != CAPTION or selected != CAPTION:
                    web.failures.append("%s: accessible name %r, selected text %r"
                                        % (tag, label, selected))
        finally:
            driver.quit()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in web.failures:
        print("FAIL " + failure)
    return 1 if web.failures else 0


if __name__ == "__main__":
    sys.exit(main())
