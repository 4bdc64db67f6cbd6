#!/usr/bin/env python3
"""Kill soak: starts the game again and again on one data folder and SIGKILLs it at random moments
of play and of its saves. After every kill the store file must be whole (magic, checksums, entries
as documented in engine/prefs/PreferencesStore.h) and be either the file the run started from or
a new one the run wrote: never torn, never an older state come back. A run that finishes must
have saved. Every restart must read the store without calling it damaged. Usage: soak.py GEAR_RUNNER [KILLS] [SEED]"""

import json
import os
import random
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

program = sys.argv[1]
kills_wanted = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 25)


def read_store(path):
    """The entries of a store file, or raises ValueError saying what is wrong."""
    b = open(path, "rb").read()
    if len(b) < 32:
        raise ValueError(f"{len(b)} bytes, shorter than the header")
    magic, version, count, length, body_crc, header_crc = struct.unpack("<8sIIQII", b[:32])
    if magic != b"GRPREFS\0" or version != 1:
        raise ValueError("not a version 1 store")
    if zlib.crc32(b[:28]) != header_crc or len(b) != 32 + length or zlib.crc32(b[32:]) != body_crc:
        raise ValueError("torn: length or checksum mismatch")
    entries, p = {}, 32
    while p < len(b):
        tag = b[p]
        (kl,) = struct.unpack("<I", b[p + 1:p + 5])
        key = b[p + 5:p + 5 + kl].decode()
        p += 5 + kl
        if tag == 1:
            (vl,) = struct.unpack("<I", b[p:p + 4])
            entries[key] = b[p + 4:p + 4 + vl].decode()
            p += 4 + vl
        else:
            entries[key] = struct.unpack("<i", b[p:p + 4])[0]
            p += 4
    if len(entries) != count:
        raise ValueError("entry count mismatch")
    return entries


env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
faults, kills, completed, during_quit = [], 0, 0, 0
started = time.time()
with tempfile.TemporaryDirectory() as data:
    store = os.path.join(data, "preferences.dat")
    seen = set()  # every whole store image so far
    while kills < kills_wanted:
        before = open(store, "rb").read() if os.path.exists(store) else None
        frames = rng.choice([30, 200, 1000, 4000])
        mode = rng.choice(["win", "lose", None])
        args = [program, "--headless", "--data-dir", data, "--fixed-dt", "0.02", "--frames", str(frames)]
        if mode:
            args += ["--autoplay", mode]
        game = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, text=True)
        # Runs take from a few hundredths of a second to about two: the kill lands anywhere from
        # the start through play to the save at quit, or not at all.
        delay = rng.uniform(0, 1.5 if frames >= 1000 else 0.4)
        try:
            _, err = game.communicate(timeout=delay)
            killed = False
        except subprocess.TimeoutExpired:
            game.send_signal(signal.SIGKILL)
            _, err = game.communicate()
            killed = True
        if killed:
            kills += 1
            if "Saving..." in err:
                during_quit += 1
        else:
            completed += 1
        if "unreadable" in err or "cannot be read" in err:
            faults.append(f"run {kills}: the start found damage: {err[-400:]}")
        if not killed and game.returncode != 0:
            faults.append(f"run {kills}: exit {game.returncode}: {err[-400:]}")
        if not os.path.exists(store):
            if before is not None:
                faults.append(f"kill {kills}: the store is gone")
            continue
        after = open(store, "rb").read()
        try:
            read_store(store)
        except ValueError as e:
            faults.append(f"kill {kills}: {e}")
            break
        if after != before and after in seen:
            faults.append(f"kill {kills}: an older state came back")
        if not killed and after == before:
            faults.append(f"run after kill {kills}: a finished run saved nothing")
        seen.add(after)
        if killed and kills % 100 == 0:
            print(f"{kills} kills, {completed} finished runs, {len(faults)} faults, {time.time() - started:.0f} s",
                  flush=True)

print(f"soak: {kills} SIGKILLs ({during_quit} while saving at quit), {completed} finished runs, "
      f"{len(faults)} faults, {time.time() - started:.0f} s")
for f in faults[:20]:
    print("  " + f)
sys.exit(1 if faults else 0)
