#!/usr/bin/env python3
"""The rules of the source tree that a compiler does not check.

1. The layers: no file outside app/ includes a header of app/ (app/ sits on top of the
   subsystems), and nothing the native build compiles, nor any header it reaches through
   its includes, includes <windows.h>, the framework/ or system/win32/: the model stays
   portable.
2. Every C++ source and header matches .clang-format.

Usage: check-sources.py NATIVE_BUILD_FOLDER (the one with compile_commands.json).
"""
import json
import os
import re
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
WINDOWS_ONLY = ("framework/", "system/win32/")


def tracked_sources():
    listed = subprocess.run(["git", "ls-files", "*.cpp", "*.h"], cwd=ROOT, capture_output=True, text=True)
    if listed.returncode == 0 and listed.stdout.strip():
        return sorted(listed.stdout.split())
    found = []
    for folder, subfolders, files in os.walk(ROOT):
        subfolders[:] = [s for s in subfolders if s not in ("build", "run", ".git")]
        found += [os.path.relpath(os.path.join(folder, f), ROOT) for f in files if f.endswith((".cpp", ".h"))]
    return sorted(found)


def includes_of(path):
    with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as source:
        return INCLUDE.findall(source.read())


def check_app_on_top(sources):
    problems = []
    for path in sources:
        if path.startswith("app/"):
            continue
        for kind, header in includes_of(path):
            if kind == '"' and header.startswith("app/"):
                problems.append(f"{path}: includes {header}, but app/ sits on top of the subsystems")
    return problems


def native_sources(build_folder):
    with open(os.path.join(build_folder, "compile_commands.json")) as commands:
        files = {os.path.relpath(os.path.abspath(c["file"]), ROOT) for c in json.load(commands)}
    return sorted(f for f in files if not f.startswith(".."))


def check_portable_model(build_folder):
    problems = []
    seen = set()
    pending = [(path, path) for path in native_sources(build_folder)]
    while pending:
        path, reached_from = pending.pop()
        if path in seen or not os.path.exists(os.path.join(ROOT, path)):
            continue
        seen.add(path)
        for kind, header in includes_of(path):
            via = "" if path == reached_from else f" (reached from {reached_from})"
            if kind == "<" and header.lower() == "windows.h":
                problems.append(f"{path}: includes <windows.h> in the native build{via}")
            elif kind == '"' and header.startswith(WINDOWS_ONLY):
                problems.append(f"{path}: includes {header} in the native build{via}")
            elif kind == '"':
                pending.append((header, reached_from))
    return problems


def check_format(sources):
    result = subprocess.run(["clang-format", "--dry-run", "--Werror", *sources], cwd=ROOT, capture_output=True,
                            text=True)
    drifted = sorted({line.split(":")[0] for line in result.stderr.splitlines() if ": error:" in line})
    return [f"{path}: does not match .clang-format (run clang-format -i {path})" for path in drifted]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sources = tracked_sources()
    problems = check_app_on_top(sources) + check_portable_model(sys.argv[1]) + check_format(sources)
    for problem in problems:
        print(problem)
    print(f"source rules: {len(sources)} files checked, {len(problems)} problems")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
