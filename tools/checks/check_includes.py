#!/usr/bin/env python3
"""Refuses includes against the module order written in docs/ARCHITECTURE.md.

The order lives in the document, between the markers `module-order:begin` and `module-order:end`,
one line per layer and one line for the layers themselves:

    layers: engine < library < game < app
    engine: base < math < core < ...

A module may include its own files and the modules to its left on its layer's line; modules
named together between two `<` are peers and stay apart. A layer may include the layers to its
left. Folders named `internal` are private to their module, `engine/testing` is for tests and
benchmarks only, and a third-party header may appear only in the modules that wrap it (the table
below). tests/, bench/ and tools/ may include anything.

    tools/checks/check_includes.py [--root DIR]     check a tree (default: this checkout)
    tools/checks/check_includes.py --self-test      show that wrong includes are refused
"""
import os
import re
import sys
import tempfile

SOURCE_LAYERS = ("engine", "library", "game", "app")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

# Third-party headers by the start of their include path, and the places allowed to include
# them. "*" is everywhere; anything under tests/ and bench/ may include any of them.
THIRD_PARTY = [
    ("fmt/", ("*",)),
    ("nlohmann/", ("engine/serialization",)),
    ("SDL", ("engine/platform", "engine/audio")),
    ("epoxy/", ("engine/render",)),
    ("btBullet", ("engine/physics",)),
    ("BulletCollision/", ("engine/physics",)),
    ("BulletDynamics/", ("engine/physics",)),
    ("LinearMath/", ("engine/physics",)),
    ("Recast", ("engine/navigation",)),
    ("Detour", ("engine/navigation",)),
    ("recastnavigation/", ("engine/navigation",)),
    ("stb_image", ("engine/render",)),
    ("stb/stb_image", ("engine/render",)),
    ("stb/stb_truetype", ("engine/ui",)),
    ("stb_truetype", ("engine/ui",)),
    ("utf8proc", ("engine/text",)),
    ("gtest/", ()),
    ("gmock/", ()),
    ("benchmark/", ()),
]
# The operating system's own interfaces: the engine's business, never the library's or the game's.
SYSTEM = re.compile(r"^(unistd|fcntl|spawn|signal|pwd|ifaddrs|cxxabi|dlfcn|link|poll|errno|stdlib|stdio|string|time|"
                    r"sys/.*|netinet/.*|net/.*|arpa/.*)\.h$")


def read_order(root):
    doc = os.path.join(root, "docs", "ARCHITECTURE.md")
    text = open(doc, encoding="utf-8").read()
    m = re.search(r"module-order:begin(.*?)module-order:end", text, re.S)
    if not m:
        sys.exit(f"{doc}: no module order between the markers module-order:begin and module-order:end")
    ranks = {}
    for line in m.group(1).splitlines():
        line = line.strip().strip("`")
        if ":" not in line:
            continue
        name, chain = (p.strip() for p in line.split(":", 1))
        ranks[name] = {mod: i for i, group in enumerate(chain.split("<")) for mod in group.split()}
    if "layers" not in ranks:
        sys.exit(f"{doc}: the module order has no 'layers:' line")
    return ranks


def place_of(rel):
    """(layer, module) of a project path such as engine/render/assets/Mesh.h."""
    parts = rel.split("/")
    if parts[0] == "app":
        return "app", "app"
    return parts[0], parts[1] if len(parts) > 2 else ""


def check_file(rel, text, ranks):
    layer, module = place_of(rel)
    problems = []
    for number, line in enumerate(text.splitlines(), 1):
        m = INCLUDE.match(line)
        if not m:
            continue
        kind, target = m.groups()
        where = f"{rel}:{number}: #include {kind}{target}{'>' if kind == '<' else chr(34)}"
        if kind == '"':
            if not target.startswith(SOURCE_LAYERS):
                continue  # a header beside the file
            tlayer, tmodule = place_of(target)
            lrank = ranks["layers"]
            if lrank[tlayer] > lrank[layer]:
                problems.append(f"{where}: {layer} may not use {tlayer} (layers: {' < '.join(lrank)})")
                continue
            if "/internal/" in target and not rel.startswith(f"{tlayer}/{tmodule}/"):
                problems.append(f"{where}: {tlayer}/{tmodule}/internal is private to {tlayer}/{tmodule}")
                continue
            if tlayer == "engine" and tmodule == "testing" and module != "testing":
                problems.append(f"{where}: engine/testing is for tests and benchmarks only")
                continue
            if tlayer != layer or tmodule == module or layer == "app":
                continue
            order = ranks.get(layer, {})
            for mod in (module, tmodule):
                if mod not in order:
                    problems.append(f"{where}: {layer}/{mod} is not in the module order of docs/ARCHITECTURE.md")
                    break
            else:
                if order[tmodule] >= order[module]:
                    side = "beside" if order[tmodule] == order[module] else "above"
                    problems.append(f"{where}: {layer}/{tmodule} sits {side} {layer}/{module} in the module order")
        else:
            allowed = None
            for prefix, places in THIRD_PARTY:
                if target.startswith(prefix):
                    allowed = places
                    break
            if allowed is None:
                if SYSTEM.match(target):
                    if layer != "engine":
                        problems.append(f"{where}: operating-system headers belong in the engine")
                elif "/" in target or target.endswith(".h") or target.endswith(".hpp"):
                    problems.append(f"{where}: unknown library header: add it to THIRD_PARTY in "
                                    "tools/checks/check_includes.py with the engine module that wraps it")
                continue
            if "*" in allowed or any(rel.startswith(p + "/") for p in allowed):
                continue
            owners = ", ".join(allowed) if allowed else "tests and benchmarks"
            problems.append(f"{where}: this library is wrapped by {owners}; use the engine's types instead")
    return problems


def check_tree(root):
    ranks = read_order(root)
    problems = []
    for top in SOURCE_LAYERS:
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                problems += check_file(rel, open(path, encoding="utf-8").read(), ranks)
    return problems


def self_test():
    """A small tree with one include of each wrong kind: every one must be refused, by name."""
    wrong = {
        "engine/math/Vector.h": '#include "engine/core/Object.h"\n',           # upward
        "engine/physics/Body.cpp": '#include "engine/render/Mesh.h"\n',        # a peer
        "engine/core/Thing.cpp": '#include <SDL.h>\n',                         # third party
        "library/core/Single.h": '#include "game/core/Game.h"\n',              # upper layer
        "game/ui/Hud.cpp": '#include "engine/physics/internal/State.h"\n',     # private folder
        "game/core/Game.cpp": '#include "engine/testing/TestWorld.h"\n',       # test support
        "library/pool/Pool.cpp": '#include <unistd.h>\n',                      # system header
        "game/flow/Flow.cpp": '#include <somelib/api.h>\n',                    # unknown library
        "engine/nowhere/X.cpp": '#include "engine/core/Object.h"\n',           # module not in order
    }
    right = {
        "engine/core/Object.cpp": '#include "engine/math/Vector.h"\n#include <vector>\n#include <fmt/format.h>\n',
        "engine/physics/Body.h": '#include "engine/physics/internal/State.h"\n#include <btBulletDynamicsCommon.h>\n',
        "game/ui/Hud.h": '#include "library/core/Single.h"\n#include "engine/render/Mesh.h"\n',
        "app/main.cpp": '#include "game/core/Game.h"\n',
    }
    order = ("<!-- module-order:begin -->\nlayers: engine < library < game < app\n"
             "engine: base < math < core < physics render < testing\nlibrary: core < pool\n"
             "game: core < ui < flow\n<!-- module-order:end -->\n")
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "docs"))
        open(os.path.join(root, "docs", "ARCHITECTURE.md"), "w").write(order)
        for rel, text in {**wrong, **right}.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            open(os.path.join(root, rel), "w").write(text)
        problems = check_tree(root)
    failed = False
    for rel in wrong:
        if not any(p.startswith(rel + ":") for p in problems):
            print(f"self-test: the wrong include in {rel} was not refused")
            failed = True
    for rel in right:
        for p in problems:
            if p.startswith(rel + ":"):
                print(f"self-test: a right include was refused: {p}")
                failed = True
    if failed:
        return 1
    print(f"self-test: all {len(wrong)} wrong includes refused, e.g.:\n  " + "\n  ".join(problems[:3]))
    return 0


def main(argv):
    if "--self-test" in argv:
        return self_test()
    root = argv[argv.index("--root") + 1] if "--root" in argv else os.path.join(os.path.dirname(__file__), "..", "..")
    problems = check_tree(os.path.abspath(root))
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) against the module order (docs/ARCHITECTURE.md, 'Module order')")
        return 1
    print("Includes follow the module order.")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
