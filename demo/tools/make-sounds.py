#!/usr/bin/env python3
"""Synthesises the demo's sounds with the standard library alone and writes them as WAV files.

The WAVs are committed; run this again only to change them:
    demo/tools/make-sounds.py
It writes the lobby's music (a short loop: an arpeggio over a bass line, plucked sine notes)
and the click sound of the lobby's buttons, for content version 1 (demo/content), and the keno
draw's "ballout" (a ball leaving the drum) for version 2 (demo/update).
"""
import math
import os
import random
import struct
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.dirname(HERE)


def write_wav(path, rate, samples):
    """A mono 16-bit WAV of `samples` (floats, -1..1)."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)


def note_hz(semitones_from_a4):
    return 440.0 * 2 ** (semitones_from_a4 / 12.0)


def pluck(out, rate, start, seconds, hz, level):
    """Adds a plucked note: a sine with two soft overtones, quick attack, exponential decay."""
    first = int(start * rate)
    count = int(seconds * rate)
    for i in range(count):
        if first + i >= len(out):
            break
        t = i / rate
        envelope = min(1.0, t / 0.005) * math.exp(-t * 5.0)
        phase = 2 * math.pi * hz * t
        tone = math.sin(phase) + 0.3 * math.sin(2 * phase) + 0.1 * math.sin(3 * phase)
        out[first + i] += level * envelope * tone / 1.4


def music(rate=22050, beats_per_minute=120, bars=4):
    """Four bars of 4/4: eighth-note arpeggios of C, A minor, F and G over their roots."""
    beat = 60.0 / beats_per_minute
    length = bars * 4 * beat
    out = [0.0] * int(length * rate)
    # Chords as semitones from A4: C major, A minor, F major, G major.
    chords = [(-9, -5, -2, 3), (-12, -9, -5, 0), (-16, -12, -9, -4), (-14, -10, -7, -2)]
    for bar, chord in enumerate(chords):
        bar_start = bar * 4 * beat
        pluck(out, rate, bar_start, 4 * beat, note_hz(chord[0] - 12), 0.35)
        pattern = [0, 1, 2, 3, 2, 1, 2, 3]
        for step, index in enumerate(pattern):
            pluck(out, rate, bar_start + step * beat / 2, beat, note_hz(chord[index] + 12), 0.18)
    # The loop seam: the tail of the last notes fades out within the last few milliseconds.
    fade = int(0.01 * rate)
    for i in range(fade):
        out[-1 - i] *= i / fade
    peak = max(abs(s) for s in out)
    return [0.6 * s / peak for s in out]


def click(rate=48000):
    """30 ms: a 1.8 kHz blip with a touch of noise, decaying fast."""
    rng = random.Random(7)
    out = []
    for i in range(int(0.03 * rate)):
        t = i / rate
        envelope = math.exp(-t * 180.0)
        out.append(0.5 * envelope * (0.85 * math.sin(2 * math.pi * 1800 * t) + 0.15 * (rng.random() * 2 - 1)))
    return out


def ballout(rate=48000):
    """120 ms: a knock followed by a short rising whistle, as a ball pops out of the drum."""
    rng = random.Random(11)
    out = []
    phase = 0.0
    for i in range(int(0.12 * rate)):
        t = i / rate
        knock = math.exp(-t * 90.0) * (0.6 * math.sin(2 * math.pi * 420 * t) + 0.4 * (rng.random() * 2 - 1))
        phase += 2 * math.pi * (900 + 5000 * t) / rate
        whistle = min(1.0, t / 0.01) * math.exp(-t * 25.0) * math.sin(phase)
        out.append(0.45 * knock + 0.3 * whistle)
    return out


def main():
    write_wav(os.path.join(DEMO, "content/bundles/lobby/music/lobby_music.wav"), 22050, music())
    write_wav(os.path.join(DEMO, "content/bundles/lobby/uiclicksound/click.wav"), 48000, click())
    write_wav(os.path.join(DEMO, "update/bundles/game_keno/music/ballout.wav"), 48000, ballout())


if __name__ == "__main__":
    main()
