#!/usr/bin/env python3
"""The rules of the source tree that a compiler does not check.

1. The folder map: a file includes headers of its own top-level folder and of the folders
   that FOLDER_MAP lists for it, nothing else; a test beside its code may also include
   tests/ (the test support).
2. The portable model: nothing the native build compiles, nor any header it reaches
   through its includes, includes <windows.h>, the framework/ or system/win32/.
3. Every C++ source and header matches .clang-format.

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

EVERYTHING = "every folder"
# Which top-level folders the files of each top-level folder may include, besides their
# own. It follows the layers: app/ on top of the subsystems, each subsystem on system/
# (its model) and framework/ with resources/ (its windows), framework/ and imaging/ on
# system/, system/ on nothing. Subsystems do not reach into one another, except that the
# archive's presenter in catalogue/ shows the entries of entry/ and the pictures of
# imaging/, the take-over in takeover/ restamps the data files of entry/, addressbook/
# and notebook/, found as catalogue/ finds entries, and the version store in history/
# keeps what the saves of entry/ replace (the presenter shows it). A folder that is not
# listed here fails the check until it gets its row.
FOLDER_MAP = {
    "app": EVERYTHING,
    "tests": EVERYTHING,
    "addressbook": {"system", "framework", "resources"},
    "catalogue": {"system", "entry", "history", "imaging", "framework", "resources"},
    "entry": {"system"},
    "takeover": {"system", "entry", "catalogue", "addressbook", "notebook"},
    "history": {"system", "entry", "framework", "resources"},
    "backup": {"system", "entry", "addressbook", "notebook", "password", "takeover", "history", "resources"},
    "notebook": {"system", "framework", "resources"},
    "password": {"system", "vault", "framework", "resources"},
    "setup": {"system", "framework", "resources"},
    "framework": {"system", "resources"},
    "imaging": {"system"},
    "vault": {"system"},
    "system": set(),
    "resources": set(),
    "tools": set(),
}
# Tests, benchmarks and fuzz targets beside their code, which may also use tests/support/.
BESIDE_TEST = re.compile(r"_(win_)?test\.cpp$|_benchmark(_win)?\.cpp$|_fuzz(_seeds)?\.cpp$")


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


def check_folder_map(sources):
    problems = []
    for path in sources:
        folder = path.split("/")[0] if "/" in path else ""
        allowed = FOLDER_MAP.get(folder)
        if allowed is None:
            problems.append(f"{path}: folder {folder or '(top)'}/ has no row in FOLDER_MAP of scripts/check-sources.py")
            continue
        if allowed is EVERYTHING:
            continue
        if BESIDE_TEST.search(path):
            allowed = allowed | {"tests"}
        for kind, header in includes_of(path):
            target = header.split("/")[0] if "/" in header else folder
            if kind != '"' or target == folder or target in allowed:
                continue
            rule = "".join(f", {name}/" for name in sorted(allowed))
            problems.append(f"{path}: includes {header}, but {folder}/ may include only {folder}/{rule} "
                            f"(FOLDER_MAP in scripts/check-sources.py)")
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
    problems = check_folder_map(sources) + check_portable_model(sys.argv[1]) + check_format(sources)
    for problem in problems:
        print(problem)
    print(f"source rules: {len(sources)} files checked, {len(problems)} problems")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
