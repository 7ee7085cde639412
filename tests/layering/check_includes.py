#!/usr/bin/env python3
"""Fails when a source file includes across the directions in include_rules.txt.

Usage: check_includes.py <source root> [rules file]
       check_includes.py --self-test [rules file]
Prints one line per refused include and exits 1 when there is any.
"""
import os
import re
import sys

SCANNED = ("src", "tools", "demo", "tests", "bench", "fuzz")
SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".h", ".hpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def read_rules(path):
    folders, headers = {}, []
    part = 0
    for line in open(path, encoding="utf-8"):
        text = line.split("#", 1)[0].split()
        if line.startswith("# Part "):
            part = int(line.split()[2].rstrip(":"))
        if not text:
            continue
        if part == 1:
            folders[text[0]] = set(name for name in text[1:] if name != "-")
        elif part == 2:
            headers.append((text[0], text[1:]))
    return folders, headers


def inside(relative, folder):
    return relative == folder or relative.startswith(folder + "/")


def check(root, rules_path):
    folders, headers = read_rules(rules_path)
    faults = []
    for top in SCANNED:
        for directory, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(directory, name)
                relative = os.path.relpath(path, root).replace(os.sep, "/")
                parts = relative.split("/")
                own = parts[1] if parts[0] == "src" and len(parts) > 2 else None
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        included = match.group(2)
                        where = f"{relative}:{number}: {included}"
                        for prefix, allowed in headers:
                            if included.startswith(prefix) and not any(inside(relative, a) for a in allowed):
                                faults.append(f"{where}: only {' '.join(allowed)} may include {prefix}")
                        target = included.split("/", 1)[0]
                        if own and match.group(1) == '"' and "/" in included and target in folders and target != own:
                            if own not in folders:
                                faults.append(f"{where}: src/{own} has no line in the rules")
                            elif target not in folders[own]:
                                faults.append(f"{where}: {own} may not include {target}")
    return faults


def self_test(rules):
    """The check refuses each kind of fault on a small tree, and passes a clean one."""
    import tempfile
    cases = {
        "src/graphics/window.cpp": ("#include <SDL.h>\n", "may include SDL"),
        "src/display/pace.cpp": ("#include <sys/time.h>\n", "may include sys/"),
        "tools/x/run.cpp": ("#include <unistd.h>\n", "may include unistd.h"),
        "src/graphics/handler.cpp": ('#include "display/windows.h"\n', "graphics may not include display"),
        "src/resource/where.cpp": ('#include "script/location.h"\n', "resource may not include script"),
        "src/platform/sdl/video.cpp": ("#include <SDL.h>\n#include <unistd.h>\n", None),
        "src/commands/layer.cpp": ('#include "graphics/layer.h"\n#include <vector>\n', None),
        "tests/app/run.cpp": ("#include <sys/wait.h>\n", None),
    }
    with tempfile.TemporaryDirectory() as root:
        for relative, (text, _) in cases.items():
            os.makedirs(os.path.dirname(os.path.join(root, relative)), exist_ok=True)
            with open(os.path.join(root, relative), "w", encoding="utf-8") as out:
                out.write(text)
        faults = check(root, rules)
    failed = False
    for relative, (_, expected) in cases.items():
        found = [f for f in faults if f.startswith(relative + ":")]
        if (expected is None) != (not found) or (expected and not any(expected in f for f in found)):
            print(f"self-test: {relative}: expected {expected or 'no fault'}, got {found}")
            failed = True
    return 1 if failed else 0


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--self-test":
        rules = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "include_rules.txt")
        return self_test(rules)
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    rules = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "include_rules.txt")
    faults = check(root, rules)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
