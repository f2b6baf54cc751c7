#!/usr/bin/env python3
"""Writes the game's sound effects under content/audio: small 16-bit mono WAV files
synthesised here (envelopes, filtered noise, pitch sweeps, harmonics), so the game needs no
recorded asset. Every sound comes from the same few voices and one key (C major), so that
they sit together.

Run from anywhere: python3 content/tools/make_audio.py
With --check it writes nothing and fails when a file it writes differs from the one on disk.
"""
import math
import struct
import sys
from pathlib import Path

AUDIO = Path(__file__).resolve().parent.parent / "audio"
RATE = 22050
TAU = 2 * math.pi


def note(name):
    """The frequency of a note name such as "C5" or "G#4" (A4 = 440 Hz)."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semitone = steps[name[0]] + (1 if "#" in name else -1 if name[1] == "b" else 0)
    octave = int(name[-1])
    return 440.0 * 2 ** ((semitone + 12 * (octave - 4)) / 12)


class Noise:
    """White noise from a fixed linear congruential generator, so that the files come out
    byte for byte the same on every run."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / 0x3FFFFFFF - 1.0


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def envelope(n, attack, decay, hold=0.0):
    """A quick rise over `attack` seconds, an optional hold, then an exponential fall with
    time constant `decay` seconds."""
    out = []
    for i in range(n):
        t = i / RATE
        if t < attack:
            out.append(t / attack)
        elif t < attack + hold:
            out.append(1.0)
        else:
            out.append(math.exp(-(t - attack - hold) / decay))
    return out


def tone(seconds, start, end=None, partials=((1, 1.0),), curve=1.0, vibrato=(0, 0)):
    """A tone gliding from `start` to `end` Hz (exponentially, bent by `curve`), made of
    harmonics (multiple, amplitude), with an optional vibrato (rate Hz, depth in semitones)."""
    end = start if end is None else end
    n = int(seconds * RATE)
    phases = [0.0] * len(partials)
    out = []
    for i in range(n):
        x = (i / max(n - 1, 1)) ** curve
        f = start * (end / start) ** x
        if vibrato[0]:
            f *= 2 ** (vibrato[1] * math.sin(TAU * vibrato[0] * i / RATE) / 12)
        s = 0.0
        for k, (multiple, amplitude) in enumerate(partials):
            phases[k] += TAU * f * multiple / RATE
            s += amplitude * math.sin(phases[k])
        out.append(s)
    return out


def noise(seconds, seed, cutoff_start, cutoff_end=None):
    """Noise through a one-pole low-pass whose cut-off glides from start to end Hz."""
    cutoff_end = cutoff_start if cutoff_end is None else cutoff_end
    source = Noise(seed)
    n = int(seconds * RATE)
    y = 0.0
    out = []
    for i in range(n):
        cutoff = cutoff_start * (cutoff_end / cutoff_start) ** (i / max(n - 1, 1))
        a = 1 - math.exp(-TAU * cutoff / RATE)
        y += a * (source.next() - y)
        out.append(y)
    return out


def high_pass(samples, cutoff):
    a = math.exp(-TAU * cutoff / RATE)
    out, previous_in, previous_out = [], 0.0, 0.0
    for x in samples:
        previous_out = a * (previous_out + x - previous_in)
        previous_in = x
        out.append(previous_out)
    return out


def shaped(samples, env, gain=1.0):
    """A layer under its envelope, faded out over its last 8 ms so that it ends without a
    click."""
    out = [s * e * gain for s, e in zip(samples, env)]
    fade = min(int(0.008 * RATE), len(out))
    for i in range(fade):
        out[-1 - i] *= i / fade
    return out


def mix(*layers, offsets=None):
    """Layers summed, each starting at its offset in seconds."""
    offsets = offsets or [0.0] * len(layers)
    length = max(int(o * RATE) + len(layer) for layer, o in zip(layers, offsets))
    out = [0.0] * length
    for layer, o in zip(layers, offsets):
        start = int(o * RATE)
        for i, s in enumerate(layer):
            out[start + i] += s
    return out


def soft_clip(samples, drive=1.0):
    return [math.tanh(s * drive) / math.tanh(drive) for s in samples]


def normalise(samples, peak):
    top = max(abs(s) for s in samples) or 1.0
    fade = int(0.004 * RATE)  # no click at the end
    out = [s * peak / top for s in samples]
    for i in range(min(fade, len(out))):
        out[-1 - i] *= i / fade
    return out


# A bell-like voice: a few harmonics, the upper ones slightly off and fading first.
BELL = ((1, 1.0), (2.0, 0.45), (3.01, 0.2), (4.2, 0.08))
# A round, reedy voice for the lost level.
REED = ((1, 1.0), (2, 0.5), (3, 0.3), (4, 0.15), (5, 0.08))


def bell_note(freq, seconds, decay, gain=1.0):
    n = int(seconds * RATE)
    body = shaped(tone(seconds, freq, partials=BELL), envelope(n, 0.003, decay), gain)
    shine = shaped(tone(seconds, freq * 4, partials=((1, 1.0),)), envelope(n, 0.001, decay / 4),
                   0.15 * gain)
    return mix(body, shine)


def shot():
    """A soft, punchy "pew": a falling tone over a short puff of noise."""
    n = int(0.16 * RATE)
    sweep = shaped(tone(0.16, 1400, 220, partials=((1, 1.0), (2, 0.25)), curve=0.5),
                   envelope(n, 0.002, 0.045))
    puff = shaped(noise(0.16, 7, 5000, 600), envelope(n, 0.001, 0.02), 0.7)
    thump = shaped(tone(0.16, 160, 70), envelope(n, 0.002, 0.03), 0.6)
    return normalise(soft_clip(mix(sweep, puff, thump), 1.5), 0.8)


def bounce():
    """A springy "boing" off a bumper: a rising then settling tone with a metallic ring."""
    n = int(0.28 * RATE)
    spring = shaped(tone(0.28, 330, 520, partials=((1, 1.0), (2, 0.2)), curve=0.3,
                         vibrato=(18, 0.6)), envelope(n, 0.002, 0.08))
    ring = shaped(tone(0.28, note("E6"), partials=((1, 1.0), (2.76, 0.4), (5.4, 0.15))),
                  envelope(n, 0.001, 0.05), 0.35)
    tick = shaped(noise(0.28, 11, 6000), envelope(n, 0.0005, 0.004), 0.5)
    return normalise(mix(spring, ring, tick), 0.75)


def gate():
    """A bright upward sparkle as a bullet passes a "+N" gate: three quick bell notes."""
    notes = [bell_note(note(name), 0.3, 0.09) for name in ("C6", "E6", "G6")]
    shimmer = shaped(noise(0.35, 23, 9000), envelope(int(0.35 * RATE), 0.02, 0.06), 0.08)
    return normalise(mix(*notes, high_pass(shimmer, 4000), offsets=[0, 0.045, 0.09, 0]), 0.7)


def enemy_hit():
    """A short, meaty thud with a crack on top."""
    n = int(0.14 * RATE)
    thud = shaped(tone(0.14, 190, 85, partials=((1, 1.0), (2, 0.3))), envelope(n, 0.001, 0.035))
    crack = shaped(noise(0.14, 31, 3500, 900), envelope(n, 0.0005, 0.012), 0.8)
    return normalise(soft_clip(mix(thud, crack), 2.0), 0.85)


def enemy_death():
    """A pop and a falling squash as an enemy is flung away."""
    n = int(0.5 * RATE)
    pop = shaped(noise(0.5, 41, 4000, 300), envelope(n, 0.001, 0.05))
    fall = shaped(tone(0.5, 620, 70, partials=((1, 1.0), (2, 0.5), (3, 0.25)), curve=0.6),
                  envelope(n, 0.004, 0.14), 0.8)
    body = shaped(tone(0.5, 110, 45), envelope(n, 0.002, 0.08), 0.7)
    return normalise(soft_clip(mix(pop, fall, body), 1.8), 0.85)


def obstacle():
    """A dull "tuk" as a bullet dies on a block."""
    n = int(0.1 * RATE)
    knock = shaped(tone(0.1, 260, 180, partials=((1, 1.0), (2.3, 0.3))), envelope(n, 0.001, 0.02))
    dust = shaped(noise(0.1, 53, 1800, 500), envelope(n, 0.001, 0.015), 0.6)
    return normalise(mix(knock, dust), 0.6)


def won():
    """The won level: a rising C major arpeggio on the bell voice landing on a held chord."""
    parts, offsets = [], []
    for i, name in enumerate(("C5", "E5", "G5")):
        parts.append(bell_note(note(name), 0.4, 0.12))
        offsets.append(i * 0.11)
    for name, gain in (("C6", 1.0), ("G5", 0.6), ("E5", 0.5), ("C5", 0.5)):
        n = int(1.1 * RATE)
        held = shaped(tone(1.1, note(name), partials=BELL, vibrato=(5, 0.08)),
                      envelope(n, 0.01, 0.45, hold=0.1), gain)
        parts.append(held)
        offsets.append(0.33)
    sparkle = shaped(noise(1.2, 61, 10000), envelope(int(1.2 * RATE), 0.05, 0.3), 0.05)
    parts.append(high_pass(sparkle, 5000))
    offsets.append(0.33)
    return normalise(mix(*parts, offsets=offsets), 0.8)


def lost():
    """The lost level: three falling notes on the reed voice, the last one drooping."""
    parts, offsets = [], []
    for i, (name, length) in enumerate((("G4", 0.28), ("Eb4", 0.28), ("C4", 0.7))):
        n = int(length * RATE)
        end = note(name) * (0.94 if i == 2 else 1.0)
        voice = tone(length, note(name), end, partials=REED, vibrato=(5.5, 0.15 if i == 2 else 0))
        parts.append(shaped(voice, envelope(n, 0.015, 0.12 if i < 2 else 0.3, hold=0.05)))
        offsets.append(i * 0.24)
    return normalise(soft_clip(mix(*parts, offsets=offsets), 1.2), 0.7)


def coin():
    """A coin reaching the counter: the classic two-step chime, short and bright."""
    first = bell_note(note("B5"), 0.07, 0.03)
    second = bell_note(note("E6"), 0.2, 0.06)
    return normalise(mix(first, second, offsets=[0, 0.055]), 0.55)


def button():
    """A soft tap for a button press."""
    n = int(0.06 * RATE)
    tap = shaped(tone(0.06, 1300, 900), envelope(n, 0.0008, 0.01))
    tick = shaped(high_pass(noise(0.06, 71, 8000), 2000), envelope(n, 0.0003, 0.003), 0.6)
    return normalise(mix(tap, tick), 0.5)


def popup():
    """A panel or popup opening: an airy whoosh rising under a gentle glide."""
    n = int(0.3 * RATE)
    whoosh = shaped(noise(0.3, 83, 400, 5000), envelope(n, 0.12, 0.06), 0.8)
    glide = shaped(tone(0.3, 330, 660, partials=((1, 1.0), (2, 0.2))),
                   envelope(n, 0.06, 0.08, hold=0.04), 0.5)
    return normalise(mix(whoosh, glide), 0.5)


SOUNDS = {"shot": shot, "bounce": bounce, "gate": gate, "enemy_hit": enemy_hit,
          "enemy_death": enemy_death, "obstacle": obstacle, "won": won, "lost": lost,
          "coin": coin, "button": button, "popup": popup}


def wav(samples):
    data = b"".join(struct.pack("<h", max(-32768, min(32767, round(s * 32767))))
                    for s in samples)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16,
                         1, 1, RATE, RATE * 2, 2, 16, b"data", len(data))
    return header + data


def main():
    output = {AUDIO / (name + ".wav"): wav(make()) for name, make in SOUNDS.items()}
    if "--check" in sys.argv[1:]:
        stale = [p for p, data in output.items() if not p.exists() or p.read_bytes() != data]
        for p in stale:
            print(f"{p.relative_to(AUDIO.parent.parent)} differs from what make_audio.py writes")
        if stale:
            raise SystemExit("rerun python3 content/tools/make_audio.py and commit the result")
        return
    AUDIO.mkdir(parents=True, exist_ok=True)
    for path, data in output.items():
        path.write_bytes(data)


if __name__ == "__main__":
    main()
