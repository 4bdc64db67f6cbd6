#!/usr/bin/env python3
"""Runs the game program the way a hostile tester did: bad arguments, unusable folders, a second
game on one data folder, stop signals, a memory limit. Each row says what must come back: the exit
code and a part of the message. Usage: hostile_runs.py GEAR_RUNNER [--sanitized]"""

import fcntl
import os
import resource
import signal
import subprocess
import sys
import tempfile
import time

program = sys.argv[1]
sanitized = "--sanitized" in sys.argv
failures = []


def run(args, data, env=None, preexec=None, timeout=120):
    full_env = dict(os.environ, **(env or {}))
    return subprocess.run([program, "--headless", "--data-dir", data] + args, capture_output=True, text=True,
                          env=full_env, preexec_fn=preexec, timeout=timeout, errors="replace")


def check(name, result, code, fragment):
    ok = result.returncode == code and fragment in result.stderr
    # Whatever went wrong, the message stays short: quoted input is cut.
    ok = ok and len(result.stderr) < 20000
    if not ok:
        failures.append(f"{name}: exit {result.returncode} (wanted {code}), stderr {result.stderr[-600:]!r}")
    print(("ok   " if ok else "FAIL ") + name)


with tempfile.TemporaryDirectory() as tmp:
    data = os.path.join(tmp, "data")
    os.makedirs(data)
    a_file = os.path.join(tmp, "file")
    open(a_file, "w").close()
    loop = os.path.join(tmp, "loop.json")
    os.symlink(loop, loop)
    empty_assets = os.path.join(tmp, "assets")
    os.makedirs(empty_assets)
    record = os.path.join(tmp, "huge.input")
    with open(record, "w") as f:
        f.write("gear-runner-input 1\nscreen 100000000 100000000\nframe 0 0.016\nend\n")

    rows = [
        ("data folder is a file", ["--frames", "2"], {"data": os.path.join(a_file, "sub")}, 2,
         "cannot use the data folder"),
        ("scene name over 255 bytes", ["--scene", "s" * 300], {}, 1, "File name too long"),
        ("scene is a loop of links", ["--scene", loop], {}, 1, "Too many levels of symbolic links"),
        ("scene is a folder", ["--scene", tmp], {}, 1, "is a folder, not a scene file"),
        ("frames with a blank", ["--frames", " 5"], {}, 2, "' 5'"),
        ("a frame step of nothing", ["--fixed-dt", "1e-300"], {}, 2, "from 0.0001 to 10"),
        ("a 100 kB argument (the most one may be)", ["--" + "x" * 100_000], {}, 2, "bytes)..."),
        ("no assets folder", ["--frames", "2"], {"env": {"GR_ASSETS_DIR": os.path.join(tmp, "none")}}, 1,
         "there is no assets folder"),
        ("no build settings", ["--frames", "2"], {"env": {"GR_ASSETS_DIR": empty_assets}}, 1, "has no build.json"),
        ("a record from no real device", ["--replay", record], {}, 1, "larger than a device"),
        ("screenshot onto a device", ["--frames", "2", "--screenshot", "/dev/full"], {}, 1, "not a regular file"),
        ("a graphics level that is none", ["--frames", "2", "--graphics", "ultra"], {}, 2, "low, medium or high, not 'ultra'"),
        ("a graphics level without a value", ["--frames", "2", "--graphics"], {}, 2, "--graphics needs a value"),
    ]
    for name, args, extra, code, fragment in rows:
        check(name, run(args, extra.get("data", data), extra.get("env")), code, fragment)

    # A screenshot run is clean, leak checks and all (the GL driver's own blocks are suppressed).
    shot = os.path.join(tmp, "shot.png")
    result = run(["--frames", "3", "--fixed-dt", "0.02", "--screenshot", shot], data)
    check("screenshot", result, 0, "")
    if not os.path.exists(shot) or open(shot, "rb").read(4) != b"\x89PNG":
        failures.append("screenshot: no PNG written")

    # A second game on the folder is refused while the first holds it, and deletes nothing.
    held = os.open(data, os.O_RDONLY)
    fcntl.flock(held, fcntl.LOCK_EX)
    in_progress = os.path.join(data, "preferences.dat.tmp-Zz9Yy8")
    open(in_progress, "w").write("the first game's save in progress")
    check("a second game on the data folder", run(["--frames", "2"], data), 2, "another running game uses")
    if not os.path.exists(in_progress):
        failures.append("the second game deleted the first one's save in progress")
    os.close(held)
    os.remove(in_progress)

    # Stop signals end a headless run in order: saved, summed up, 128 + signal.
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        folder = os.path.join(tmp, f"signal-{int(sig)}")
        # Tiny steps: the level's clock would take minutes of frames to run out.
        game = subprocess.Popen([program, "--headless", "--fixed-dt", "0.0001", "--frames", "100000000",
                                 "--data-dir", folder], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        time.sleep(8 if sanitized else 1.5)  # into the play, past the scene's load
        game.send_signal(sig)
        out, err = game.communicate(timeout=60)
        saved = os.path.exists(os.path.join(folder, "preferences.dat"))
        ok = game.returncode == 128 + int(sig) and '"frames"' in out and saved and f"signal {int(sig)}" in err
        print(("ok   " if ok else "FAIL ") + f"stopped by {sig.name}")
        if not ok:
            failures.append(f"{sig.name}: exit {game.returncode}, saved {saved}, out {out[-200:]!r}, err {err[-300:]!r}")

    # Starved of memory the game stops with an error and leaves the store as it was. (The
    # sanitizers reserve terabytes of address space, so this runs on the plain build only.)
    if not sanitized:
        run(["--frames", "2"], data)
        before = open(os.path.join(data, "preferences.dat"), "rb").read()
        for limit_mb in (30, 40, 60, 90):
            limit = limit_mb << 20
            result = run(["--frames", "30", "--fixed-dt", "0.02"], data,
                         preexec=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))
            after = open(os.path.join(data, "preferences.dat"), "rb").read()
            # 0 when it fits; otherwise an error exit (3 for out of memory; 127 when the loader
            # cannot even map the libraries), never a signal, and the store as it was.
            ok = result.returncode >= 0 and (result.returncode == 0 or after == before)
            print(("ok   " if ok else "FAIL ") + f"{limit_mb} MB of address space: exit {result.returncode}")
            if not ok:
                failures.append(f"{limit_mb} MB: exit {result.returncode}, store changed {after != before}, "
                                f"stderr {result.stderr[-300:]!r}")
            before = after

if failures:
    print("\n".join(failures), file=sys.stderr)
    sys.exit(1)
