#!/usr/bin/python3
"""Button sets in the game engines themselves: PixiJS and Phaser, at the versions
tests/web/package-lock.json pins, load the exporter's atlases with their own loaders in
headless Chromium (software WebGL), draw every frame (each 9-slice frame also stretched to
larger sizes of both parities) and read the pixels back; each must equal the exporter's
own picture of that design, state and size.

Usage: engines_test.py TESSALY_EXPORT
Exit status 0 when every comparison holds, 1 when one fails, 77 (skipped; 1 under CI=true)
when Chromium, its driver or Selenium is not installed or the npm registry cannot be reached
to install the engines.
"""

import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import zlib

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import pngpixels  # noqa: E402
from enginecommon import DESIGNS, design_file, install_engines  # noqa: E402
from skipping import skip  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
CHROMIUM = "/usr/bin/chromium"
DRIVER = "/usr/bin/chromedriver"
STATES = ("normal", "hover", "pressed", "disabled")
PAGE_SIZE = 1024  # width and height of each rendered page, in pixels
GAP = 2  # transparent pixels around each frame on a page, which must stay transparent
RESULT_SECONDS = 240  # how long a page may take to load, draw and read back everything

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    skip("python3-selenium is not installed (scripts/setup.sh installs it)")
for tool in (CHROMIUM, DRIVER):
    if not os.access(tool, os.X_OK):
        skip("%s is not installed (scripts/setup.sh installs chromium and chromium-driver)"
             % tool)

class Failed(Exception):
    """A failure that ends the test early."""


class Exporter:
    """tessaly-export run in the work folder, and its pictures of any design, state and
    size: the expected pixels. kind "sheet" is a state as --sheet draws it (with the
    caption), "nine" as --nine-slice draws it (without)."""

    def __init__(self, program, work):
        self.program = program
        self.work = work
        self.sizes = {name: (w, h) for name, w, h, *_ in DESIGNS}

    def run(self, *args):
        command = [self.program, "-q"] + list(args)
        # The exporter's font matches stay in the work folder, not in the real home.
        env = dict(os.environ, XDG_CACHE_HOME=os.path.join(self.work, "cache"))
        if subprocess.run(command, cwd=self.work, env=env).returncode != 0:
            raise Failed("the exporter failed: " + " ".join(command))

    def export_natives(self, designs):
        """Every design's pictures at its own size, one batch for each kind."""
        for kind in ("sheet", "nine"):
            os.makedirs(os.path.join(self.work, "expected", kind))
            self.run("--sheet" if kind == "sheet" else "--nine-slice", "-o",
                     "expected/" + kind, *designs)

    @functools.lru_cache(maxsize=None)
    def _stretched(self, kind, design, width, height):
        out = "expected/%s-%s-%dx%d.png" % (kind, design, width, height)
        self.run("--sheet" if kind == "sheet" else "--nine-slice", "--size",
                 "%dx%d" % (width, height), "designs/%s.tl2" % design, out)
        return out[:-4]

    def picture(self, kind, design, state, width, height):
        if (width, height) == self.sizes[design]:
            stem = "expected/%s/%s" % (kind, design)
        else:
            stem = self._stretched(kind, design, width, height)
        if kind == "sheet":
            # The sheet stacks the states top to bottom in the order of STATES.
            sheet = read_png(os.path.join(self.work, stem + ".png"))
            return sheet.crop(0, STATES.index(state) * height, width, height)
        return read_png(os.path.join(self.work, "%s-%s.png" % (stem, state)))


@functools.lru_cache(maxsize=None)
def read_png(path):
    with open(path, "rb") as f:
        return pngpixels.decode(f.read())


def stretch_sizes(index, width, height, exact):
    """Sizes larger than the frame to stretch a 9-slice frame to, varied with the design's
    index: one keeping the parity of both sides, one changing both, one changing only the
    width (a button stretched to its text). A frame exact only where the parity stays gets
    only the first."""
    keep = (width + 40 + 2 * (index % 3), height + 10 + 2 * (index % 2))
    both = (width + 31 + 2 * (index % 4), height + 7 + 2 * (index % 3))
    across = (width + 101, height)
    return [keep] if exact == "same-parity" else [keep, both, across]


class Plan:
    """The frames to draw, laid out in shelves on pages of PAGE_SIZE square, each with its
    expected picture."""

    def __init__(self, root):
        self.root = root  # the folder served, which atlas paths are relative to
        self.atlases = []
        self.pages = [[]]
        self.expected = [[]]
        self.x = self.y = self.shelf = GAP

    def add_atlas(self, key, json_path, via=None):
        """via: the key of the first sheet of a multi-pack, whose "related_multi_packs"
        name this one; PixiJS loads it only through that (Phaser has no such link)."""
        with open(os.path.join(self.root, json_path)) as f:
            atlas = json.load(f)
        image = os.path.join(os.path.dirname(json_path), atlas["meta"]["image"])
        self.atlases.append({"key": key, "json": json_path, "image": image, "via": via})
        return atlas

    def add(self, atlas, frame, kind, width, height, expected):
        if self.x + width + GAP > PAGE_SIZE:
            self.x, self.y, self.shelf = GAP, self.shelf + GAP, self.shelf + GAP
        if self.y + height + GAP > PAGE_SIZE:
            self.pages.append([])
            self.expected.append([])
            self.x = self.y = self.shelf = GAP
        item = {"atlas": atlas, "frame": frame, "kind": kind, "x": self.x, "y": self.y,
                "w": width, "h": height}
        self.pages[-1].append(item)
        self.expected[-1].append(expected)
        self.x += width + GAP
        self.shelf = max(self.shelf, self.y + height)

    def json(self):
        return json.dumps({"width": PAGE_SIZE, "height": PAGE_SIZE, "atlases": self.atlases,
                           "pages": self.pages})


def add_frames(plan, exporter, key, atlas, kind, failures):
    """Every frame of an atlas: as it is, and where it has borders, stretched."""
    sizes = {name: (w, h) for name, w, h, *_ in DESIGNS}
    order = [name for name, *_ in DESIGNS]
    for name, frame in sorted(atlas["frames"].items()):
        design, _, state = name.rpartition("-")
        rect = frame["frame"]
        if state not in STATES or design not in sizes:
            failures.append("%s: frame %s names no design and state of this test" % (key, name))
            continue
        if (rect["w"], rect["h"]) != sizes[design]:
            failures.append("%s: frame %s is %dx%d, the design %dx%d"
                            % (key, name, rect["w"], rect["h"], *sizes[design]))
            continue
        what = "%s %s" % (key, name)
        plan.add(key, name, "sprite", rect["w"], rect["h"],
                 (what, functools.partial(exporter.picture, kind, design, state, rect["w"],
                                          rect["h"])))
        if "borders" in frame:
            for w, h in stretch_sizes(order.index(design), rect["w"], rect["h"],
                                      frame.get("exact")):
                plan.add(key, name, "nine", w, h,
                         ("%s stretched to %dx%d" % (what, w, h),
                          functools.partial(exporter.picture, kind, design, state, w, h)))


def check_names(what, atlases, designs, failures):
    """The designs' every state exactly once over the atlases' frames."""
    names = [name for atlas in atlases for name in atlas["frames"]]
    wanted = ["%s-%s" % (design, state) for design in designs for state in STATES]
    if sorted(names) != sorted(wanted):
        failures.append("%s: the frames over %d sheets are not every state once: %s, wanted %s"
                        % (what, len(atlases), sorted(names), sorted(wanted)))


def serve(root):
    """An HTTP server for root on 127.0.0.1 at a free port, in a thread; returns it."""
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=root, **kwargs)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Quiet)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--headless", "--no-sandbox", "--use-angle=swiftshader",
                 "--enable-unsafe-swiftshader", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--no-first-run",
                 "--disable-dev-shm-usage", "--window-size=1200,1200",
                 "--user-data-dir=" + profile):
        options.add_argument(flag)
    return webdriver.Chrome(service=Service(DRIVER), options=options)


def run_page(driver, url):
    """The page's result object once it has one."""
    driver.get(url)
    deadline = time.monotonic() + RESULT_SECONDS
    while time.monotonic() < deadline:
        done = driver.execute_script("return window.tessalyResult !== undefined")
        if done:
            return driver.execute_script("return window.tessalyResult")
        time.sleep(0.2)
    return {"ok": False, "error": "no result after %d seconds" % RESULT_SECONDS}


def page_picture(page):
    """A page as the engine read it back: raw RGBA deflated, or a PNG, as a data URL."""
    kind, _, data = page.partition(";base64,")
    if kind == "data:image/png":
        return pngpixels.decode(base64.b64decode(data))
    if kind == "data:application/x-rgba-deflate":
        return pngpixels.from_rgba(PAGE_SIZE, PAGE_SIZE, zlib.decompress(base64.b64decode(data)))
    raise ValueError("a page read back as " + kind)


def check_pages(engine, result, plan, failures):
    if len(result["pages"]) != len(plan.pages):
        failures.append("%s: %d pages read back, %d drawn" % (engine, len(result["pages"]),
                                                              len(plan.pages)))
        return 0
    matched = 0
    for number, (page, items, expected) in enumerate(
            zip(result["pages"], plan.pages, plan.expected)):
        got = page_picture(page)
        if (got.width, got.height) != (PAGE_SIZE, PAGE_SIZE):
            failures.append("%s: page %d read back as %dx%d"
                            % (engine, number, got.width, got.height))
            continue
        # The whole page as it should be: each picture in its place, transparent around.
        want = [bytearray(4 * PAGE_SIZE) for _ in range(PAGE_SIZE)]
        for item, (what, picture) in zip(items, expected):
            x, y, w, h = item["x"], item["y"], item["w"], item["h"]
            exported = picture()
            for row in range(h):
                want[y + row][4 * x:4 * (x + w)] = exported.rows[row]
            difference = got.crop(x, y, w, h).first_difference(exported)
            if difference:
                failures.append("%s: %s: %s (engine against exporter)"
                                % (engine, what, difference))
            else:
                matched += 1
        outside = got.first_difference(pngpixels.Picture(PAGE_SIZE, PAGE_SIZE,
                                                          [bytes(r) for r in want]))
        if outside and not any(f.startswith(engine + ":") for f in failures):
            failures.append("%s: page %d: pixels drawn outside the frames: %s"
                            % (engine, number, outside))
    return matched


def main():
    exporter_program = os.path.abspath(sys.argv[1])
    modules = install_engines()
    started = time.monotonic()
    work = tempfile.mkdtemp(prefix="tessaly-engines-")
    failures = []
    server = None
    try:
        exporter = Exporter(exporter_program, work)
        os.makedirs(os.path.join(work, "designs"))
        for name, *fields in DESIGNS:
            design_file(os.path.join(work, "designs", name + ".tl2"), *fields)
        designs = ["designs/%s.tl2" % name for name, *_ in DESIGNS]
        exporter.export_natives(designs)
        for folder in ("sheets", "nine", "pack", "multi"):
            os.makedirs(os.path.join(work, folder))
        # One sheet and one 9-slice set per design, each with its atlas (frames NAME-STATE).
        exporter.run("--sheet", "--atlas", "-o", "sheets", *designs)
        exporter.run("--nine-slice", "--atlas", "-o", "nine", *designs)
        # All designs packed: on one sheet with the options that move frames apart, and
        # on sheets too small for all, which the first sheet's atlas links.
        exporter.run("--pack", "--atlas", "--padding", "2", "--extrude", "1", "--power-of-two",
                     *designs, "pack/ui.png")
        exporter.run("--pack", "--atlas", "--max-size", "400", *designs, "multi/ui.png")

        plan = Plan(work)
        for name, *_ in DESIGNS:
            for kind, folder in (("sheet", "sheets"), ("nine", "nine")):
                key = "%s-%s" % (folder, name)
                atlas = plan.add_atlas(key, "%s/%s.json" % (folder, name))
                check_names(key, [atlas], [name], failures)
                add_frames(plan, exporter, key, atlas, kind, failures)
        all_designs = [name for name, *_ in DESIGNS]
        atlas = plan.add_atlas("pack", "pack/ui.json")
        add_frames(plan, exporter, "pack", atlas, "sheet", failures)
        check_names("pack", [atlas], all_designs, failures)
        first = plan.add_atlas("multi-1", "multi/ui-1.json")
        multi = [first]
        for number, related in enumerate(first["meta"].get("related_multi_packs", []), 2):
            multi.append(plan.add_atlas("multi-%d" % number, "multi/" + related, via="multi-1"))
        for number, atlas in enumerate(multi, 1):
            add_frames(plan, exporter, "multi-%d" % number, atlas, "sheet", failures)
        check_names("multi", multi, all_designs, failures)
        if len(multi) < 2:
            failures.append("multi: one sheet; the test needs designs that fill more")
        with open(os.path.join(work, "plan.json"), "w") as f:
            f.write(plan.json())
        for page in ("common.js", "pixi.html", "phaser.html"):
            os.symlink(os.path.join(HERE, "engines", page), os.path.join(work, page))
        os.symlink(modules, os.path.join(work, "engines"))
        frames = sum(len(p) for p in plan.pages)
        print("%d frames on %d pages from %d atlases, exported in %.1f s"
              % (frames, len(plan.pages), len(plan.atlases), time.monotonic() - started))

        server = serve(work)
        base = "http://127.0.0.1:%d/" % server.server_address[1]
        for engine, page in (("PixiJS", "pixi.html"), ("Phaser", "phaser.html")):
            begun = time.monotonic()
            driver = browser(os.path.join(work, "profile-" + engine))
            try:
                result = run_page(driver, base + page)
                logs = driver.get_log("browser") if not result.get("ok") else []
            finally:
                driver.quit()
            if not result.get("ok"):
                failures.append("%s: %s" % (engine, result.get("error")))
                for entry in logs:
                    print("  console: %s" % entry.get("message"))
                continue
            matched = check_pages(engine, result, plan, failures)
            print("%s %s (%s): %d of %d frames equal the exporter's pictures, %.1f s"
                  % (engine, result["version"], result["renderer"], matched, frames,
                     time.monotonic() - begun))
    except Failed as failure:
        failures.append(str(failure))
    finally:
        if server:
            server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures[:60]:
        print("FAIL " + failure)
    if len(failures) > 60:
        print("FAIL ... and %d more" % (len(failures) - 60))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
