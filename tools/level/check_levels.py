#!/usr/bin/env python3
"""Checks that the level generators still write what is in assets/, byte for byte.

    tools/level/check_levels.py              # run by ctest
    tools/level/check_levels.py --self-test  # shows that a changed, missing or stale file is caught

Runs make_level.py and make_sounds.py into a temporary assets folder and compares every file
they write with the game's. Folders the generators own outright must not hold files they no
longer write either. Any difference fails with the file and how to regenerate.
"""

import argparse
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]
ASSETS = ROOT / "assets"
GENERATORS = ["make_level.py", "make_sounds.py"]
# Everything in these folders comes from the generators (other generated files sit beside
# hand-made ones and are only compared).
OWNED = ["resources/Templates/Track", "resources/Track/Materials", "resources/Track/Animation",
         "resources/Track/Sprites", "resources/Track/Textures", "resources/Sounds"]
REGENERATE = "regenerate with: python3 tools/level/make_level.py && python3 tools/level/make_sounds.py, then commit"


def generate(into):
    for script in GENERATORS:
        run = subprocess.run([sys.executable, str(HERE / script), "--assets", str(into), "--quiet"],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0:
            raise RuntimeError("%s failed:\n%s" % (script, run.stdout))


def first_difference(made, kept):
    """Where two versions of a text file part, for the message."""
    try:
        a, b = made.decode("utf-8").splitlines(), kept.decode("utf-8").splitlines()
    except UnicodeDecodeError:
        return "binary content differs"
    for n, (x, y) in enumerate(zip(a, b), 1):
        if x != y:
            return "line %d is\n      %s\n    the generator writes\n      %s" % (n, y[:160], x[:160])
    return "it has %d lines, the generator writes %d" % (len(b), len(a))


def compare(generated, assets):
    """Problems, one per file: relative path and what is wrong."""
    problems = []
    made = sorted(p.relative_to(generated) for p in generated.rglob("*") if p.is_file())
    for rel in made:
        kept = assets / rel
        if not kept.is_file():
            problems.append((rel.as_posix(), "is missing from assets/"))
            continue
        a, b = (generated / rel).read_bytes(), kept.read_bytes()
        if a != b:
            problems.append((rel.as_posix(), "differs: " + first_difference(a, b)))
    made_set = set(made)
    for folder in OWNED:
        for p in sorted((assets / folder).rglob("*")):
            rel = p.relative_to(assets)
            if p.is_file() and rel not in made_set:
                problems.append((rel.as_posix(), "is no longer written by the generators"))
    return problems


def check(assets):
    with tempfile.TemporaryDirectory(prefix="levels-") as tmp:
        generated = Path(tmp)
        generate(generated)
        problems = compare(generated, assets)
    for rel, what in problems:
        print("assets/%s %s" % (rel, what))
    if problems:
        print("The level files in assets/ are not what tools/level/ writes today; " + REGENERATE + ".")
        return 1
    print("assets/ holds what tools/level/ writes.")
    return 0


def self_test():
    """A changed byte, a missing file and a stale file are each reported, and nothing else."""
    with tempfile.TemporaryDirectory(prefix="levels-self-test-") as tmp:
        generated, copy = Path(tmp) / "generated", Path(tmp) / "copy"
        generate(generated)
        shutil.copytree(generated, copy)
        if compare(generated, copy):
            print("self-test: a faithful copy is reported as different")
            return 1
        level = copy / "scenes" / "Level2.json"
        text = level.read_bytes()
        level.write_bytes(text.replace(b"[0, 0, 14]", b"[0, 0, 15]", 1))
        (copy / "resources" / "Track" / "Materials" / "Water.mat.json").unlink()
        (copy / "resources" / "Templates" / "Track" / "Old.json").write_text("{}\n")
        got = [(rel, what.split(":")[0]) for rel, what in compare(generated, copy)]
        want = [("resources/Track/Materials/Water.mat.json", "is missing from assets/"),
                ("scenes/Level2.json", "differs"),
                ("resources/Templates/Track/Old.json", "is no longer written by the generators")]
        if got != want:
            print("self-test: expected %s, got %s" % (want, got))
            return 1
    print("self-test: changed, missing and stale files are reported.")
    return 0


def main(argv):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--self-test", action="store_true", help="check the comparison on a doctored copy")
    args = p.parse_args(argv)
    try:
        return self_test() if args.self_test else check(ASSETS)
    except RuntimeError as e:
        print(e)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
