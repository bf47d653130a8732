#!/usr/bin/env python3
"""Moves the engine's files onto their floors and rewrites every path that names them.

Re-runnable: a move whose source is gone is skipped, and the path rewrite runs over every
file of the tree each time, so files added after the first run (on other branches) get
their includes rewritten too. Run from anywhere: tools/scripts/floors.py [--dry-run]

With --check it moves nothing and lists every include that runs up a floor (exit 1 when
there is one); CTest runs it as the include_floors test.
"""
import os
import re
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DRY = "--dry-run" in sys.argv

# File moves, old -> new. The foundation half of app/ and the saved records go to core/.
FILE_MOVES = {}
for name in ["object", "object_release", "memory", "files", "frame_clock", "graphics", "settings",
             "screen_mode", "random", "sjis_literal", "input"]:
    FILE_MOVES[f"app/{name}.h"] = f"core/{name}.h"
    FILE_MOVES[f"app/{name}.cpp"] = f"core/{name}.cpp"
FILE_MOVES["app/pack_format.h"] = "core/pack_format.h"
FILE_MOVES["scenario/game_state.h"] = "core/game_state.h"
FILE_MOVES["scenario/game_state.cpp"] = "core/game_state.cpp"
# The button tables belong to the adventure window that owns them.
FILE_MOVES["app/navigation_tables.h"] = "scenario/navigation_tables.h"
# Drawing sits with the shading, above the scene.
FILE_MOVES["scene/draw_lists.h"] = "shading/draw_lists.h"
FILE_MOVES["scene/draw_lists.cpp"] = "shading/draw_lists.cpp"
# Placing the view camera from the game state is the adventure's work.
FILE_MOVES["scene/camera_place.cpp"] = "scenario/camera_place.cpp"

# Test files, old -> new: tests/ mirrors the source folders.
for name in ["object_test.cpp", "files_test.cpp", "pack_reader_fuzz_test.cpp", "settings_test.cpp",
             "frame_clock_test.cpp", "temp_folder.h"]:
    FILE_MOVES[f"tests/app/{name}"] = f"tests/core/{name}"
FILE_MOVES["tests/app/fs_path_test.cpp"] = "tests/platform/fs/fs_path_test.cpp"
FILE_MOVES["tests/app/text_test.cpp"] = "tests/platform/text/text_test.cpp"
FILE_MOVES["tests/platform/image_test.cpp"] = "tests/platform/image/image_test.cpp"
FILE_MOVES["tests/platform/image_writers.h"] = "tests/platform/image/image_writers.h"
FILE_MOVES["tests/platform/sysinfo_test.cpp"] = "tests/platform/sysinfo/sysinfo_test.cpp"
# Writes that survive a kill: the save slots and the settings, which the save files write.
FILE_MOVES["tests/app/atomic_write_test.cpp"] = "tests/screens/atomic_write_test.cpp"
FILE_MOVES["tests/bench/weather_test.cpp"] = "tests/scenario/weather_test.cpp"
FILE_MOVES["tests/drawing/weather_draw_test.cpp"] = "tests/scenario/weather_draw_test.cpp"
# One adventure frame of a model: its update runs through the camera placement.
FILE_MOVES["tests/scene/scene_update_test.cpp"] = "tests/scenario/scene_update_test.cpp"

# Whole test folders, old -> new (every file but CMakeLists.txt; applied after FILE_MOVES,
# so tests/app is emptied of the foundation's tests before the shell's tests move in).
FOLDER_MOVES = [
    ("tests/appframe", "tests/app"),
    ("tests/gfx", "tests/platform/gfx"),
    ("tests/math", "tests/platform/math"),
    ("tests/win", "tests/platform/win"),
    ("tests/drawing", "tests/shading"),
    ("tests/effects", "tests/shading"),
    ("tests/models", "tests/scene"),
    ("tests/fontgen", "tests/tools/fontgen"),
    ("tests/gamedata", "tests/tools/gamedata"),
]

# Headers that only re-included others: each include of one becomes the includes it held.
ALIASES = {
    "app/byte_reader.h": ["platform/byte_reader.h"],
    "app/pending_shading.h": ["shading/draw_lists.h", "shading/shading_params.h"],
    "scene/render_interface.h": ["core/graphics.h", "render/transforms.h"],
    "scene/draw_render_entries.h": ["render/frame_ops.h", "render/surface_ops.h"],
    "shading/shading_entries.h": ["platform/gfx/device.h", "shading/glow.h", "shading/highlight.h",
                                  "shading/self_shadow.h"],
}

SOURCE_EXT = (".cpp", ".h", ".cc", ".hpp", ".inc")
TEXT_EXT = SOURCE_EXT + (".txt", ".cmake", ".md", ".sh", ".py")
SKIP_DIRS = {".git", ".ci", "node_modules"}
SELF = os.path.relpath(os.path.abspath(__file__), ROOT)


def run(*args):
    if DRY:
        print("would run:", " ".join(args))
        return
    subprocess.run(args, cwd=ROOT, check=True)


def tracked(path):
    return subprocess.run(["git", "ls-files", "--error-unmatch", path], cwd=ROOT,
                          capture_output=True).returncode == 0


def move(old, new):
    src, dst = os.path.join(ROOT, old), os.path.join(ROOT, new)
    if not os.path.exists(src):
        return False
    if os.path.exists(dst):
        print(f"both exist, left as they are: {old} and {new}", file=sys.stderr)
        return False
    if not DRY:
        os.makedirs(os.path.dirname(dst), exist_ok=True)
    if tracked(old):
        run("git", "mv", old, new)
    elif not DRY:
        os.rename(src, dst)
    return True


def walk_files(exts):
    for dirpath, dirnames, filenames in os.walk(ROOT):
        rel = os.path.relpath(dirpath, ROOT)
        dirnames[:] = [d for d in dirnames if d not in SKIP_DIRS and not d.startswith("build")]
        for f in filenames:
            if f.endswith(exts) or f == "CMakeLists.txt":
                path = os.path.normpath(os.path.join(rel, f))
                if path != SELF:
                    yield path


def main():
    table = {}  # every old path -> new path, for the rewrite

    for old, new in FILE_MOVES.items():
        move(old, new)
        table[old] = new

    for old_dir, new_dir in FOLDER_MOVES:
        src_dir = os.path.join(ROOT, old_dir)
        if os.path.isdir(src_dir):
            for dirpath, _, filenames in os.walk(src_dir):
                for f in sorted(filenames):
                    rel = os.path.relpath(os.path.join(dirpath, f), src_dir)
                    if rel == "CMakeLists.txt":
                        continue
                    move(f"{old_dir}/{rel}", f"{new_dir}/{rel}")
            # The folder's own CMakeLists goes once nothing is left beside it.
            left = [f for _, _, fs in os.walk(src_dir) for f in fs]
            if left == ["CMakeLists.txt"]:
                run("git", "rm", "-q", f"{old_dir}/CMakeLists.txt")
        # Old test paths of every file now in the new folder, for the rewrite.
        dst_dir = os.path.join(ROOT, new_dir)
        if os.path.isdir(dst_dir):
            for dirpath, _, filenames in os.walk(dst_dir):
                for f in filenames:
                    rel = os.path.relpath(os.path.join(dirpath, f), dst_dir)
                    table.setdefault(f"{old_dir}/{rel}", f"{new_dir}/{rel}")

    for alias in ALIASES:
        if os.path.exists(os.path.join(ROOT, alias)):
            run("git", "rm", "-q", alias)

    rewrite_all(table)
    guard_device_calls()

    # Folders the moves emptied.
    for old_dir, _ in FOLDER_MOVES:
        for dirpath, _, _ in sorted(os.walk(os.path.join(ROOT, old_dir)), reverse=True):
            if not os.listdir(dirpath) and not DRY:
                os.rmdir(dirpath)


DEVICE_OPENING = re.compile(
    r"\n    DeviceCore& c = \*core_;\n    Lock lock\(c\.shared->mutex\);\n"
    r"    if \(HRESULT hr = c\.shared->Trace\(([^;]*?)\);\s*FAILED\(hr\)\)\n\s*return hr;\n", re.S)


def guard_device_calls():
    """The device methods' lock + trace + check opening becomes OPEN_DEVICE_CALL."""
    path = os.path.join(ROOT, "platform/gfx/device.cpp")
    if not os.path.exists(path):
        return
    with open(path, encoding="utf-8") as fh:
        text = fh.read()
    fresh = DEVICE_OPENING.sub(
        lambda m: "\n    OPEN_DEVICE_CALL(" + re.sub(r"\s*\n\s*", " ", m.group(1)) + ");\n", text)
    if fresh != text and '#include "platform/gfx/device_call.h"' not in fresh:
        fresh = fresh.replace('#include "platform/gfx/backend.h"\n',
                              '#include "platform/gfx/backend.h"\n#include "platform/gfx/device_call.h"\n', 1)
    if fresh != text and not DRY:
        print("rewrote platform/gfx/device.cpp (device call openings)")
        with open(path, "w", encoding="utf-8") as fh:
            fh.write(fresh)


def test_headers():
    """Basename -> path of every header under tests/ whose basename is unique there."""
    seen = {}
    for path in walk_files((".h",)):
        if path.startswith("tests/"):
            seen.setdefault(os.path.basename(path), []).append(path)
    return {k: v[0] for k, v in seen.items() if len(v) == 1}


INCLUDE = re.compile(r'^(\s*#\s*include\s+)"([^"]+)"(.*)$')


def rewrite_all(table):
    # Paths inside the tests are also written relative to tests/ ("gfx/gl_fixture.h").
    test_table = {}
    for old, new in table.items():
        if old.startswith("tests/"):
            test_table[old[len("tests/"):]] = new
    headers = test_headers() if not DRY else {}
    path_re = re.compile(r"(?<![\w.-])(?<![\w.-]/)(" + "|".join(re.escape(p) for p in sorted(table, key=len, reverse=True)) + r")(?![\w/])")

    for path in walk_files(TEXT_EXT):
        full = os.path.join(ROOT, path)
        if not os.path.exists(full):
            continue
        with open(full, "rb") as fh:
            data = fh.read()
        try:
            text = data.decode("utf-8")
        except UnicodeDecodeError:
            continue
        new_text = rewrite_text(path, text, table, test_table, headers, path_re)
        if new_text != text:
            print("rewrote", path)
            if not DRY:
                with open(full, "w", encoding="utf-8", newline="") as fh:
                    fh.write(new_text)


def rewrite_text(path, text, table, test_table, headers, path_re):
    is_source = path.endswith(SOURCE_EXT)
    in_tests = path.startswith("tests/")
    here = os.path.dirname(path)
    out = []
    seen_includes = set()
    for line in text.splitlines(keepends=True):
        m = INCLUDE.match(line) if is_source else None
        if m:
            prefix, inc, rest = m.groups()
            eol = "\n" if line.endswith("\n") else ""
            rest = rest.rstrip("\r\n")
            targets = resolve_include(inc, here, in_tests, table, test_table, headers)
            for t in targets:
                new_line = f'{prefix}"{t}"{rest}'
                key = (prefix.strip(), t)
                if key in seen_includes:
                    continue
                seen_includes.add(key)
                out.append(new_line + ("\r\n" if line.endswith("\r\n") else eol))
            continue
        line = path_re.sub(lambda mm: table[mm.group(1)], line)
        if in_tests and os.path.basename(path) == "CMakeLists.txt":
            line = RELATIVE.sub(lambda mm: relative_moved(mm.group(1), here, table), line)
        out.append(line)
    return "".join(out)


# A sibling test folder's file named from a test CMakeLists ("../gfx/gl_fixture.cpp").
RELATIVE = re.compile(r"(?<![\w./-])(\.\./[\w./-]+)")


def relative_moved(rel, here, table):
    new = table.get(os.path.normpath(os.path.join(here, rel)))
    return os.path.relpath(new, here) if new else rel


def resolve_include(inc, here, in_tests, table, test_table, headers):
    if inc in ALIASES:
        return [table.get(a, a) for a in ALIASES[inc]]
    if inc in table:
        return [table[inc]]
    if in_tests:
        if inc.startswith("tests/") and os.path.exists(os.path.join(ROOT, inc)):
            return [inc]
        if inc in test_table:
            return [test_table[inc]]
        # A test header named beside the file or from tests/: written from tests/ so that it
        # still resolves wherever the file or the header moved.
        if os.path.exists(os.path.join(ROOT, here, inc)) and "/" not in inc:
            return [os.path.normpath(os.path.join(here, inc))]
        if "/" not in inc and inc in headers:
            return [headers[inc]]
        if os.path.exists(os.path.join(ROOT, "tests", inc)):
            return ["tests/" + inc]
    return [inc]


# What each engine folder may include, by top folder: its own floor and those below.
_BELOW = {
    "platform": set(),
    "core": {"platform"},
    "render": {"platform", "core"},
    "sound": {"platform", "core"},
    "scene": {"platform", "core", "render", "sound"},
    "shading": {"platform", "core", "render", "sound", "scene"},
}
_ADVENTURE = {"scenario", "screens", "bench"}
_BELOW.update({f: _BELOW["shading"] | {"shading"} | _ADVENTURE for f in _ADVENTURE})
_BELOW["app"] = _BELOW["scenario"] | {"app"}
ENGINE_FOLDERS = set(_BELOW)


def check():
    """Lists the includes that run up a floor; 1 when there is one."""
    bad = []
    for path in walk_files(SOURCE_EXT):
        top = path.split("/", 1)[0]
        if top not in ENGINE_FOLDERS:
            continue
        allowed = _BELOW[top] | {top}
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as fh:
            for n, line in enumerate(fh, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(2).split("/", 1)[0]
                if "/" in m.group(2) and target in ENGINE_FOLDERS and target not in allowed:
                    bad.append(f"{path}:{n}: {top}/ includes {m.group(2)}")
    for b in bad:
        print(b)
    return 1 if bad else 0


if __name__ == "__main__":
    if "--check" in sys.argv:
        sys.exit(check())
    main()
