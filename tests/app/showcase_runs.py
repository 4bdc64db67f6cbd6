#!/usr/bin/env python3
"""Runs each showcase scene headless for a few seconds of game time and a screenshot: the program
must end on its own with exit 0, the frames asked for and a picture, and log no warning, error or
exception on the way. Usage: showcase_runs.py GEAR_RUNNER"""

import json
import os
import subprocess
import sys
import tempfile

program = sys.argv[1]
# Four seconds at 60 frames a second: every showcase has been round its first cycle by then (the
# UI showcase's popup has shown and hidden, its list been flung once).
FRAMES = 240
SCENES = ["scenes/Shapes.json", "scenes/Navigation.json", "scenes/UIToolkit.json"]
failures = []

with tempfile.TemporaryDirectory() as tmp:
    for scene in SCENES:
        data = tempfile.mkdtemp(dir=tmp)
        shot = os.path.join(tmp, os.path.basename(scene) + ".png")
        run = subprocess.run([program, "--headless", "--frames", str(FRAMES), "--fixed-dt", "0.0166667",
                              "--scene", scene, "--data-dir", data, "--screenshot", shot],
                             capture_output=True, text=True, timeout=300, errors="replace")
        problems = [line for line in run.stderr.splitlines() if line[:3] in ("[W]", "[E]", "[A]", "[X]")]
        frames = None
        try:
            frames = json.loads(run.stdout.strip().splitlines()[-1])["frames"]
        except (ValueError, IndexError, KeyError):
            pass
        made = os.path.exists(shot) and os.path.getsize(shot) > 0
        ok = run.returncode == 0 and not problems and frames == FRAMES and made
        if not ok:
            failures.append(f"{scene}: exit {run.returncode}, frames {frames}, screenshot "
                            f"{'made' if made else 'missing'}, log {problems[:5]!r}, stderr {run.stderr[-600:]!r}")
        print(("ok   " if ok else "FAIL ") + scene)

for f in failures:
    print(f, file=sys.stderr)
sys.exit(1 if failures else 0)
