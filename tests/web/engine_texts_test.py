#!/usr/bin/python3
"""The engine texts read by the engines' own readers: every libGDX/Spine text atlas
(--gdx-atlas) by the Spine runtime's TextureAtlas, every Godot 4 theme (--godot) by a Godot
resource parser and against Godot's documented names, and every Godot 3 theme (--godot 3)
by Godot 3 itself (Debian's godot3-server imports the sheets and loads the themes with its
own loader), which then draws every 9-slice style box stretched to two larger sizes in a
window under Xvfb with software GL (godot3). Each region's bounds, split and pad and each
style box's region and margins must equal the JSON atlas's frames of the same set, and each
drawn box the exporter's picture of its size.

Usage: engine_texts_test.py TESSALY_EXPORT
Exit status 0 when every comparison holds, 1 when one fails, 77 (skipped; 1 under CI=true)
when the npm registry cannot be reached to install the readers, or godot3-server is not
installed.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import pngpixels  # noqa: E402
from enginecommon import DESIGNS, HERE, design_file, install_engines  # noqa: E402
from skipping import skip, under_ci  # noqa: E402

GODOT3 = "/usr/bin/godot3-server"
GODOT3_WINDOW = "/usr/bin/godot3"  # the same engine with a window, drawn under Xvfb
XVFB_RUN = "/usr/bin/xvfb-run"
DRAW_SIZE = (2048, 1024)  # the window the style boxes are drawn in, in pixels
GAP = 2
NODE = shutil.which("node")
SIDES = ("left", "top", "right", "bottom")
# Godot 4's documented properties of StyleBoxTexture and its base StyleBox, and the Button
# styles of its theme (the class reference of Godot 4).
GODOT4_STYLEBOX_TEXTURE = {
    "texture", "texture_margin_left", "texture_margin_top", "texture_margin_right",
    "texture_margin_bottom", "expand_margin_left", "expand_margin_top", "expand_margin_right",
    "expand_margin_bottom", "axis_stretch_horizontal", "axis_stretch_vertical", "region_rect",
    "modulate_color", "draw_center", "content_margin_left", "content_margin_top",
    "content_margin_right", "content_margin_bottom",
}
GODOT4_BUTTON_STYLES = {"normal", "hover", "pressed", "disabled", "focus", "hover_pressed",
                        "normal_mirrored", "hover_mirrored", "pressed_mirrored",
                        "disabled_mirrored", "hover_pressed_mirrored"}


def run(work, *args):
    command = [PROGRAM, "-q"] + list(args)
    # The exporter's font matches stay in the work folder, not in the real home.
    env = dict(os.environ, XDG_CACHE_HOME=os.path.join(work, "cache"))
    status = subprocess.run(command, cwd=work, env=env).returncode
    if status != 0:
        raise SystemExit("FAIL: the exporter failed (%d): %s" % (status, " ".join(command)))


def load_json(path):
    with open(path) as f:
        return json.load(f)


def lrtb(borders):
    return [borders["left"], borders["right"], borders["top"], borders["bottom"]]


def ltrb(borders):
    return [borders[side] for side in SIDES]


def rect(frame):
    f = frame["frame"]
    return [f["x"], f["y"], f["w"], f["h"]]


def check_gdx(what, read, sheets, failures):
    """read: the Spine reader's view of one text atlas; sheets: the JSON atlases of the same
    set, one per sheet, in page order."""
    if "error" in read:
        failures.append("%s: the Spine runtime refuses it: %s" % (what, read["error"]))
        return 0
    pages = [{"name": s["meta"]["image"], "width": s["meta"]["size"]["w"],
              "height": s["meta"]["size"]["h"], "nearest": True} for s in sheets]
    if read["pages"] != pages:
        failures.append("%s: pages %s, the JSON atlases give %s" % (what, read["pages"], pages))
    regions = {r["name"]: r for r in read["regions"]}
    if len(regions) != len(read["regions"]):
        failures.append("%s: a region name given twice" % what)
    frames = {name: (s["meta"]["image"], f) for s in sheets for name, f in s["frames"].items()}
    if sorted(regions) != sorted(frames):
        failures.append("%s: regions %s, frames %s" % (what, sorted(regions), sorted(frames)))
        return 0
    for name, (image, frame) in frames.items():
        r = regions[name]
        got = {"page": r["page"], "bounds": [r["x"], r["y"], r["width"], r["height"]],
               "split": r["fields"].get("split"), "pad": r["fields"].get("pad")}
        borders = lrtb(frame["borders"]) if "borders" in frame else None
        wanted = {"page": image, "bounds": rect(frame), "split": borders, "pad": borders}
        if got != wanted:
            failures.append("%s %s: %s, the JSON atlas gives %s" % (what, name, got, wanted))
    return len(frames)


def expected_boxes(atlas, nine):
    """What each Button style of a theme must hold, from the set's JSON atlas: the frame's
    rectangle, its borders as the texture margins (none without borders) and the face as
    the content margins; the face is the 9-slice frame's borders of the same state (nine:
    the 9-slice set's atlas of the design), absent where that has none."""
    boxes = {}
    for name, frame in atlas["frames"].items():
        state = name.rpartition("-")[2]
        face = nine["frames"][name].get("borders")
        boxes[state] = {"region": rect(frame),
                        "margin": ltrb(frame["borders"]) if "borders" in frame else None,
                        "content": ltrb(face) if face else None}
    return boxes


def check_godot4(what, parsed, atlas, nine, failures):
    if "error" in parsed:
        failures.append("%s: the Godot resource parser refuses it: %s" % (what, parsed["error"]))
        return
    header = parsed["header"]
    if (header["type"], header["resourceType"], header["format"]) != ("gd_resource", "Theme", 3):
        failures.append("%s: header %s, not a format=3 Theme" % (what, header))
    ext = parsed["extResources"]
    if len(ext) != 1 or ext[0]["type"] != "Texture2D" or ext[0]["path"] != atlas["meta"]["image"]:
        failures.append("%s: ext_resources %s, wanted the sheet %s as a Texture2D"
                        % (what, ext, atlas["meta"]["image"]))
    subs = {s["id"]: s for s in parsed["subResources"]}
    got = {}
    for key, value in parsed["resource"]["properties"].items():
        owner, _, style = key.partition("/styles/")
        if owner != "Button" or style not in GODOT4_BUTTON_STYLES:
            failures.append("%s: %s is no Button style of Godot 4" % (what, key))
            continue
        box = subs.get(value.get("id")) if value.get("type") == "SubResource" else None
        if box is None or box["type"] != "StyleBoxTexture":
            failures.append("%s: %s is %s, not a StyleBoxTexture of the file" % (what, key, value))
            continue
        props = box["properties"]
        unknown = set(props) - GODOT4_STYLEBOX_TEXTURE
        if unknown:
            failures.append("%s: %s has properties Godot 4 does not document: %s"
                            % (what, key, sorted(unknown)))
        if props.get("texture") != {"type": "ExtResource", "id": ext[0]["id"]}:
            failures.append("%s: %s's texture is %s" % (what, key, props.get("texture")))
        r = props.get("region_rect", {})

        def margins(prefix):
            values = [props.get(prefix + side) for side in SIDES]
            return None if values == [None] * 4 else values
        got[style] = {"region": [r.get("x"), r.get("y"), r.get("width"), r.get("height")],
                      "margin": margins("texture_margin_"), "content": margins("content_margin_")}
    wanted = expected_boxes(atlas, nine)
    if got != wanted:
        failures.append("%s: style boxes %s, the JSON atlas gives %s" % (what, got, wanted))


def check_godot3(project, themes, failures):
    """themes: {res:// path: (what, JSON atlas, 9-slice JSON atlas)}, loaded by Godot 3 from
    the project folder, which holds the themes and their sheets."""
    with open(os.path.join(project, "project.godot"), "w") as f:
        # Filtering and mipmaps off: the sheet's pixels as they are.
        f.write('config_version=4\n\n[application]\n\nconfig/name="tessaly-themes"\n\n'
                '[display]\n\nwindow/size/width=%d\nwindow/size/height=%d\n\n'
                '[rendering]\n\nquality/driver/driver_name="GLES2"\n\n'
                '[importer_defaults]\n\ntexture={"flags/filter": false, "flags/mipmaps": false}\n'
                % DRAW_SIZE)
    with open(os.path.join(project, "themes.txt"), "w") as f:
        f.write("".join(path + "\n" for path in themes))
    shutil.copy(os.path.join(HERE, "engines", "godot3_themes.gd"), project)
    env = dict(os.environ, HOME=os.path.join(project, ".home"), LC_ALL="C.UTF-8")

    def godot(*args):
        return subprocess.run([GODOT3, "--path", project] + list(args), env=env,
                              capture_output=True, text=True, timeout=120)
    # The editor imports the sheets (res://.import) and quits; the script then loads the
    # themes and prints what it found. Godot 3.2's editor at times quits (or crashes while
    # it quits) before its import is done on a busy machine: it runs again until every
    # sheet has its import.
    sheets = [f for f in os.listdir(project) if f.endswith(".png")]
    for _ in range(5):
        imported = godot("--editor", "--quit")
        if all(os.path.exists(os.path.join(project, f + ".import")) for f in sheets):
            break
    for _ in range(3):
        done = godot("-s", "res://godot3_themes.gd")
        line = [x for x in done.stdout.splitlines() if x.startswith("THEMES ")]
        if len(line) == 1:
            break
    else:
        failures.append("godot3-server failed (%d) to load the themes: %s %s\nthe import "
                        "(%d): %s" % (done.returncode, done.stdout[-1000:], done.stderr[-2000:],
                                      imported.returncode, imported.stderr[-2000:]))
        return
    loaded = json.loads(line[0][len("THEMES "):])
    for path, (what, atlas, nine) in themes.items():
        styles = loaded.get(path)
        if not isinstance(styles, dict):
            failures.append("%s: Godot 3 did not load it: %s" % (what, styles))
            continue
        size = [atlas["meta"]["size"]["w"], atlas["meta"]["size"]["h"]]
        got = {}
        for style, box in styles.items():
            if box.get("class") != "StyleBoxTexture" or box.get("texture") != size:
                failures.append("%s: %s is %s, wanted a StyleBoxTexture of the %s sheet"
                                % (what, style, box, size))
            # Godot's own defaults for what the file leaves out: no margin, and -1 (the
            # texture margins) for the content.
            got[style] = {"region": [int(v) for v in box.get("region", [])],
                          "margin": None if box.get("margin") == [0, 0, 0, 0]
                          else [int(v) for v in box["margin"]],
                          "content": None if box.get("content") == [-1, -1, -1, -1]
                          else [int(v) for v in box["content"]]}
        wanted = expected_boxes(atlas, nine)
        for boxes in (got, wanted):
            for box in boxes.values():
                # A border of 0 on every side reads back as no margin at all.
                if box["margin"] == [0, 0, 0, 0]:
                    box["margin"] = None
        if got != wanted:
            failures.append("%s: Godot 3 reads %s, the JSON atlas gives %s" % (what, got, wanted))


def draw_godot3(project, work, names, failures):
    """Godot 3 draws every 9-slice style box stretched to larger sizes (one keeping the
    parity of both sides, one changing both where the frame is exact at any size) in a
    window under Xvfb with software GL; each must equal the exporter's picture of that
    size. Returns the number of boxes compared."""
    items, expected = [], []
    x = y = shelf = GAP
    for index, name in enumerate(names):
        atlas = load_json(os.path.join(work, "godot3", name + ".json"))
        for frame_name, frame in atlas["frames"].items():
            if "borders" not in frame:
                continue
            state = frame_name.rpartition("-")[2]
            w, h = frame["frame"]["w"], frame["frame"]["h"]
            sizes = [(w + 40 + 2 * (index % 3), h + 10 + 2 * (index % 2))]
            if frame["exact"] == "any":
                sizes.append((w + 31 + 2 * (index % 4), h + 7 + 2 * (index % 3)))
            for sw, sh in sizes:
                if x + sw + GAP > DRAW_SIZE[0]:
                    x, y = GAP, shelf + GAP
                if y + sh + GAP > DRAW_SIZE[1]:
                    failures.append("godot3 drawing: the window is too small for the boxes")
                    return 0
                items.append({"theme": "res://%s.tres" % name, "state": state, "x": x, "y": y,
                              "w": sw, "h": sh})
                expected.append((name, state, sw, sh))
                x += sw + GAP
                shelf = max(shelf, y + sh)
    with open(os.path.join(project, "draw.json"), "w") as f:
        json.dump({"width": DRAW_SIZE[0], "height": DRAW_SIZE[1], "items": items}, f)
    shutil.copy(os.path.join(HERE, "engines", "godot3_draw.gd"), project)
    env = dict(os.environ, HOME=os.path.join(project, ".home"), LC_ALL="C.UTF-8",
               LIBGL_ALWAYS_SOFTWARE="1")
    screen = "-screen 0 %dx%dx24" % DRAW_SIZE
    done = subprocess.run([XVFB_RUN, "-a", "-s", screen, GODOT3_WINDOW, "--path", project,
                           "-s", "res://godot3_draw.gd"], env=env, capture_output=True,
                          text=True, timeout=120)
    drawn_path = os.path.join(project, "drawn.png")
    if not os.path.exists(drawn_path):
        failures.append("godot3 drew nothing (%d): %s" % (done.returncode, done.stderr[-2000:]))
        return 0
    with open(drawn_path, "rb") as f:
        drawn = pngpixels.decode(f.read())
    # The sizes as Godot laid them out: a Button keeps at least its minimum size, the font's
    # height and the content margins, which may be above the size asked for.
    laid = [tuple(int(v) for v in size) for size in load_json(drawn_path[:-4] + ".json")]
    for i, (item, size) in enumerate(zip(items, laid)):
        if size != (item["w"], item["h"]):
            name, state = expected[i][:2]
            frame = load_json(os.path.join(work, "godot3", name + ".json"))["frames"]
            if (frame["%s-%s" % (name, state)]["exact"] != "any"
                    and [v % 2 for v in size] != [item["w"] % 2, item["h"] % 2]):
                failures.append("godot3 %s %s: laid out at %s, another parity" % (name, state,
                                                                                    size))
            expected[i] = (name, state) + size
            item["w"], item["h"] = size
    os.makedirs(os.path.join(work, "stretched"), exist_ok=True)
    for name, sw, sh in sorted({(n, w, h) for n, _, w, h in expected}):
        run(work, "--nine-slice", "--size", "%dx%d" % (sw, sh), "designs/%s.tl2" % name,
            "stretched/%s-%dx%d.png" % (name, sw, sh))
    for item, (name, state, sw, sh) in zip(items, expected):
        with open(os.path.join(work, "stretched", "%s-%dx%d-%s.png" % (name, sw, sh, state)),
                  "rb") as f:
            picture = pngpixels.decode(f.read())
        difference = drawn.crop(item["x"], item["y"], sw, sh).first_difference(picture)
        if difference:
            failures.append("godot3 %s %s at %dx%d: %s" % (name, state, sw, sh, difference))
    return len(items)


def main():
    modules = install_engines()
    work = tempfile.mkdtemp(prefix="tessaly-engine-texts-")
    failures = []
    try:
        os.makedirs(os.path.join(work, "designs"))
        for name, *fields in DESIGNS:
            design_file(os.path.join(work, "designs", name + ".tl2"), *fields)
        designs = ["designs/%s.tl2" % name for name, *_ in DESIGNS]
        names = [name for name, *_ in DESIGNS]
        for folder in ("nine", "nine4", "sheets", "pack", "godot3"):
            os.makedirs(os.path.join(work, folder))
        run(work, "--nine-slice", "--atlas", "--gdx-atlas", "--godot", "3", "-o", "godot3",
            *designs)
        run(work, "--nine-slice", "--atlas", "--godot", "-o", "nine4", *designs)
        run(work, "--sheet", "--atlas", "--gdx-atlas", "--godot", "4", "-o", "sheets", *designs)
        # Every design on sheets too small for all: one text atlas, a page per sheet.
        run(work, "--pack", "--atlas", "--gdx-atlas", "--padding", "2", "--extrude", "1",
            "--max-size", "400", *designs, "pack/ui.png")

        jobs = {"gdx": [], "godot4": []}
        for name in names:
            jobs["gdx"] += ["godot3/%s.atlas" % name, "sheets/%s.atlas" % name]
            jobs["godot4"] += ["nine4/%s.tres" % name, "sheets/%s.tres" % name]
        jobs["gdx"].append("pack/ui.atlas")
        with open(os.path.join(work, "jobs.json"), "w") as f:
            json.dump(jobs, f)
        done = subprocess.run([NODE, os.path.join(HERE, "engines", "readtexts.mjs"), modules,
                               "jobs.json"], cwd=work, capture_output=True, text=True)
        if done.returncode != 0:
            print("FAIL: the readers did not run: %s" % done.stderr)
            return 1
        read = json.loads(done.stdout)

        regions = 0
        themes3 = {}
        for name in names:
            nine = load_json(os.path.join(work, "godot3", name + ".json"))
            sheet = load_json(os.path.join(work, "sheets", name + ".json"))
            regions += check_gdx("godot3/%s.atlas" % name, read["gdx"]["godot3/%s.atlas" % name],
                                 [nine], failures)
            regions += check_gdx("sheets/%s.atlas" % name, read["gdx"]["sheets/%s.atlas" % name],
                                 [sheet], failures)
            check_godot4("nine4/%s.tres" % name, read["godot4"]["nine4/%s.tres" % name],
                         load_json(os.path.join(work, "nine4", name + ".json")), nine, failures)
            check_godot4("sheets/%s.tres" % name, read["godot4"]["sheets/%s.tres" % name], sheet,
                         nine, failures)
            themes3["res://%s.tres" % name] = ("godot3/%s.tres" % name, nine, nine)
        first = load_json(os.path.join(work, "pack", "ui-1.json"))
        pack = [first] + [load_json(os.path.join(work, "pack", other))
                          for other in first["meta"].get("related_multi_packs", [])]
        if len(pack) < 2:
            failures.append("pack: one sheet; the test needs designs that fill more")
        packed = check_gdx("pack/ui.atlas", read["gdx"]["pack/ui.atlas"], pack, failures)
        regions += packed
        print("Spine runtime 4.3.13: %d text atlases, %d regions (%d designs packed on %d "
              "pages); Godot resource parser: %d Godot 4 themes"
              % (len(jobs["gdx"]), regions, len(names), len(pack), len(jobs["godot4"])))

        if not os.access(GODOT3, os.X_OK):
            for failure in failures:
                print("FAIL " + failure)
            if failures:
                return 1
            skip("%s is not installed (scripts/setup.sh installs godot3-server)" % GODOT3)
        project = os.path.join(work, "godot3-project")
        os.makedirs(project)
        for name in names:
            for ext in (".tres", ".png"):
                shutil.copy(os.path.join(work, "godot3", name + ext), project)
        check_godot3(project, themes3, failures)
        print("Godot 3 (godot3-server): %d themes imported and loaded" % len(themes3))
        if not failures and os.access(GODOT3_WINDOW, os.X_OK) and os.access(XVFB_RUN, os.X_OK):
            boxes = draw_godot3(project, work, names, failures)
            print("Godot 3 (godot3, Xvfb, software GL): %d stretched style boxes drawn" % boxes)
        elif not failures:
            missing = ("%s or %s is not installed (scripts/setup.sh installs godot3 and xvfb)"
                       % (GODOT3_WINDOW, XVFB_RUN))
            if under_ci():
                failures.append("not drawn: %s (CI=true: what cannot run fails)" % missing)
            else:
                print("not drawn: " + missing)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv[1])
    sys.exit(main())
