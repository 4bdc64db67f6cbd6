#!/usr/bin/env python3
"""Writes the track's short sound effects and the levels' music loop into assets/resources/Sounds/
as 16-bit mono WAVs.

    tools/level/make_sounds.py
    tools/level/make_sounds.py --assets /tmp/assets --quiet

Each sound is a few synthesised notes or a noise burst with an attack and a decay; the noise
comes from a seeded generator, so the files are the same on every run.
"""

import argparse
import math
import random
import struct
import sys
import wave
from pathlib import Path

RATE = 22050
ASSETS = Path(__file__).resolve().parents[2] / "assets"
SOUNDS_FOLDER = Path("resources") / "Sounds"


def note_freq(name):
    """'A4' = 440 Hz; sharps as 'C#5'."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = names[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        semis += 1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2 ** ((semis + 12 * (octave - 4)) / 12.0)


def envelope(t, length, attack=0.005, release=None):
    if t < attack:
        return t / attack
    release = length - attack if release is None else release
    left = length - t
    if left < release:
        return max(0.0, left / release)
    return 1.0


def wave_sample(kind, phase):
    x = phase % 1.0
    if kind == "sine":
        return math.sin(2 * math.pi * x)
    if kind == "square":
        return 1.0 if x < 0.5 else -1.0
    if kind == "triangle":
        return 4 * x - 1 if x < 0.5 else 3 - 4 * x
    if kind == "saw":
        return 2 * x - 1
    raise ValueError(kind)


class Mix:
    def __init__(self, seconds):
        self.buf = [0.0] * int(seconds * RATE)

    def tone(self, start, length, freq, kind="sine", gain=0.5, glide_to=None, attack=0.005, release=None):
        phase = 0.0
        n = int(length * RATE)
        s0 = int(start * RATE)
        for i in range(n):
            t = i / RATE
            f = freq if glide_to is None else freq + (glide_to - freq) * (t / length)
            phase += f / RATE
            j = s0 + i
            if j >= len(self.buf):
                break
            self.buf[j] += gain * envelope(t, length, attack, release) * wave_sample(kind, phase)

    def noise(self, start, length, gain=0.5, seed=1, smooth=0.0, attack=0.002):
        rng = random.Random(seed)
        n = int(length * RATE)
        s0 = int(start * RATE)
        last = 0.0
        for i in range(n):
            t = i / RATE
            v = rng.uniform(-1, 1)
            # A one-pole low-pass: higher smooth, darker noise.
            last = last * smooth + v * (1 - smooth)
            j = s0 + i
            if j >= len(self.buf):
                break
            decay = math.exp(-5.0 * t / length)
            self.buf[j] += gain * envelope(t, length, attack) * decay * last

    def write(self, folder, name):
        peak = max(1e-9, max(abs(v) for v in self.buf))
        scale = min(1.0, 0.9 / peak)
        folder.mkdir(parents=True, exist_ok=True)
        path = folder / (name + ".wav")
        frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, v * scale)) * 32767)) for v in self.buf)
        with wave.open(str(path), "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(frames)
        return path


def pickup():
    m = Mix(0.22)
    m.tone(0.0, 0.09, note_freq("E6"), "triangle", 0.5)
    m.tone(0.06, 0.16, note_freq("B6"), "triangle", 0.5)
    m.tone(0.06, 0.16, note_freq("B5"), "sine", 0.25)
    return m


def malus():
    m = Mix(0.34)
    m.tone(0.0, 0.32, 240, "square", 0.28, glide_to=90)
    m.tone(0.0, 0.32, 246, "saw", 0.2, glide_to=95)
    return m


def gear():
    m = Mix(0.5)
    for i, n in enumerate(["C5", "E5", "G5", "C6"]):
        m.tone(i * 0.07, 0.22, note_freq(n), "square", 0.16)
        m.tone(i * 0.07, 0.22, note_freq(n), "sine", 0.3)
    return m


def punch():
    m = Mix(0.2)
    m.tone(0.0, 0.16, 140, "sine", 0.8, glide_to=50)
    m.noise(0.0, 0.08, 0.5, seed=11, smooth=0.6)
    return m


def burst():
    m = Mix(0.6)
    m.noise(0.0, 0.55, 0.8, seed=23, smooth=0.3)
    m.tone(0.0, 0.25, 90, "sine", 0.6, glide_to=40)
    # Bricks clattering after the blast.
    rng = random.Random(5)
    for i in range(6):
        m.noise(0.1 + i * 0.06 + rng.uniform(0, 0.03), 0.05, 0.3, seed=100 + i, smooth=0.1)
    return m


def win():
    m = Mix(1.3)
    steps = [("C5", 0.0, 0.16), ("E5", 0.14, 0.16), ("G5", 0.28, 0.16), ("C6", 0.42, 0.8)]
    for n, start, length in steps:
        m.tone(start, length, note_freq(n), "square", 0.14, release=length * 0.7)
        m.tone(start, length, note_freq(n), "triangle", 0.35, release=length * 0.7)
    m.tone(0.42, 0.8, note_freq("E5"), "triangle", 0.2, release=0.5)
    m.tone(0.42, 0.8, note_freq("G5"), "triangle", 0.2, release=0.5)
    return m


def lose():
    m = Mix(1.3)
    steps = [("G4", 0.0, 0.25), ("F#4", 0.25, 0.25), ("F4", 0.5, 0.25), ("E4", 0.75, 0.5)]
    for n, start, length in steps:
        f = note_freq(n)
        m.tone(start, length, f, "saw", 0.2, glide_to=f * 0.98, release=length * 0.6)
        m.tone(start, length, f / 2, "triangle", 0.3, release=length * 0.6)
    return m


def music():
    """Four bars at 120 beats a minute that loop without a seam: every note ends inside the loop, so
    the end meets the start in silence. A walking bass, an arpeggio of the bar's chord in eighths
    and a soft kick on each beat, kept quiet under the effects."""
    beat = 0.5
    bars = [("C", ["C4", "E4", "G4", "C5"]), ("G", ["B3", "D4", "G4", "B4"]),
            ("A", ["A3", "C4", "E4", "A4"]), ("F", ["A3", "C4", "F4", "A4"])]
    m = Mix(beat * 4 * len(bars))
    for b, (root, chord) in enumerate(bars):
        start = b * 4 * beat
        for i in range(4):
            octave = "2" if i % 2 == 0 else "3"
            m.tone(start + i * beat, beat * 0.9, note_freq(root + octave), "triangle", 0.45, release=beat * 0.5)
        for i in range(8):
            n = chord[[0, 1, 2, 3, 2, 1, 2, 3][i]]
            m.tone(start + i * beat / 2, beat * 0.45, note_freq(n), "square", 0.06, release=beat * 0.35)
            m.tone(start + i * beat / 2, beat * 0.45, note_freq(n), "triangle", 0.16, release=beat * 0.35)
        for i in range(4):
            m.tone(start + i * beat, 0.12, 110, "sine", 0.5, glide_to=45)
    return m


SOUNDS = {"Pickup": pickup, "Malus": malus, "Gear": gear, "Punch": punch, "Burst": burst, "Win": win, "Lose": lose, "Music": music}


def main(argv):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--assets", type=Path, default=ASSETS, help="assets folder to write into (default: the game's)")
    p.add_argument("--quiet", action="store_true", help="do not list the files written")
    args = p.parse_args(argv)
    for name, make in SOUNDS.items():
        path = make().write(args.assets / SOUNDS_FOLDER, name)
        if not args.quiet:
            print("wrote", path.relative_to(args.assets.parent))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
