"""Synthesized music loops and effects: 22050 Hz mono, written as Ogg Vorbis.

The voices are sums of sines, triangles and squares under ADSR envelopes,
with a little seeded noise for percussion. The music is rendered into a
circular buffer, so tails of the last notes fold back onto the first bar and
the loop joins without a click. Everything is normalised to a peak of
-3 dBFS, which leaves the lossy encoding room to overshoot.

The samples go to Debian's oggenc (vorbis-tools, installed by
tools/setup.sh) at quality 4, about 34 kb/s for this rate: a tenth of the
WAV's size, which matters for the web download, with no change a listener
hears in these tones. The stream's serial number comes from the sound's
name, so the files are the same on every run.
"""

import math
import os
import random
import shutil
import struct
import subprocess
import zlib

RATE = 22050
QUALITY = 4
PEAK = 10 ** (-3 / 20)
TAU = 2 * math.pi


# --- building blocks ----------------------------------------------------

def adsr(t, dur, a, d, s, r):
    """Envelope at time t of a note held for `dur` seconds (release after)."""
    if t < a:
        return t / a
    if t < a + d:
        return 1 - (1 - s) * (t - a) / d
    if t < dur:
        return s
    if t < dur + r:
        return s * (1 - (t - dur) / r)
    return 0.0


def tri(phase):
    p = phase % 1.0
    return 4 * p - 1 if p < 0.5 else 3 - 4 * p


def square(phase):
    return 1.0 if phase % 1.0 < 0.5 else -1.0


def midi_freq(note):
    return 440.0 * 2 ** ((note - 69) / 12)


class Track:
    """A mono buffer; with loop=True writes past the end wrap to the start."""

    def __init__(self, seconds, loop=False):
        self.n = int(round(seconds * RATE))
        self.buf = [0.0] * self.n
        self.loop = loop

    def add(self, start, samples, gain=1.0):
        i0 = int(round(start * RATE))
        for k, v in enumerate(samples):
            i = i0 + k
            if self.loop:
                i %= self.n
            elif i >= self.n:
                break
            self.buf[i] += v * gain

    def lowpass(self, width=3):
        """Soft low-pass: a moving average (circular for loops)."""
        n = self.n
        out = [0.0] * n
        half = width // 2
        for i in range(n):
            acc = 0.0
            for k in range(-half, half + 1):
                j = i + k
                if self.loop:
                    j %= n
                elif j < 0 or j >= n:
                    continue
                acc += self.buf[j]
            out[i] = acc / width
        self.buf = out

    def fade_edges(self, seconds=0.004):
        m = int(seconds * RATE)
        for i in range(min(m, self.n)):
            g = i / m
            self.buf[i] *= g
            self.buf[self.n - 1 - i] *= g

    def pcm(self):
        """16-bit little-endian samples, normalised to the peak."""
        top = max(1e-9, max(abs(v) for v in self.buf))
        scale = PEAK * 32767 / top
        return struct.pack("<%dh" % self.n, *(int(round(v * scale)) for v in self.buf))

    def write_ogg(self, path):
        name = os.path.splitext(os.path.basename(path))[0]
        serial = zlib.crc32(name.encode("utf-8")) & 0x7FFFFFFF
        cmd = ["oggenc", "--quiet", "--raw", "--raw-bits=16", "--raw-chan=1", f"--raw-rate={RATE}",
               "--raw-endianness=0", f"--quality={QUALITY}", f"--serial={serial}", "--output", path, "-"]
        subprocess.run(cmd, input=self.pcm(), check=True)


# --- voices -------------------------------------------------------------

def pluck(freq, dur, bright=1.0):
    """A plucked zither string: harmonics that die away faster the higher they are."""
    length = dur + 0.9
    out = []
    for k in range(int(length * RATE)):
        t = k / RATE
        bend = 1 + 0.004 * math.exp(-t * 30)
        v = 0.0
        for h, amp, decay in ((1, 1.0, 2.2), (2, 0.45 * bright, 4.0), (3, 0.22 * bright, 6.5), (4, 0.1 * bright, 9.0)):
            v += amp * math.exp(-t * decay) * math.sin(TAU * freq * h * bend * t)
        env = min(1.0, t / 0.004)
        if t > dur:
            env *= max(0.0, 1 - (t - dur) / 0.9)
        out.append(v * env * 0.6)
    return out


def flute(freq, dur, rng):
    """A bamboo flute: a sine with a little second harmonic, late vibrato and breath."""
    out = []
    breath = 0.0
    for k in range(int((dur + 0.25) * RATE)):
        t = k / RATE
        vib = 1 + 0.004 * math.sin(TAU * 5.2 * t) * min(1.0, max(0.0, (t - 0.15) / 0.2))
        ph = TAU * freq * vib * t
        breath = breath * 0.92 + rng.uniform(-1, 1) * 0.08
        v = math.sin(ph) + 0.18 * math.sin(2 * ph) + 0.05 * math.sin(3 * ph) + 0.12 * breath
        out.append(v * adsr(t, dur, 0.06, 0.12, 0.8, 0.25))
    return out


def bass(freq, dur):
    out = []
    for k in range(int((dur + 0.15) * RATE)):
        t = k / RATE
        v = 0.7 * tri(freq * t) + 0.3 * math.sin(TAU * freq * t)
        out.append(v * adsr(t, dur, 0.01, 0.25, 0.55, 0.15))
    return out


def pad(freq, dur):
    """A slow swell under the lobby tune."""
    out = []
    for k in range(int((dur + 0.6) * RATE)):
        t = k / RATE
        v = math.sin(TAU * freq * t) + 0.5 * math.sin(TAU * freq * 1.5 * t) + 0.3 * math.sin(TAU * freq * 2.003 * t)
        out.append(v * adsr(t, dur, 0.6, 0.4, 0.7, 0.6))
    return out


def woodblock(rng, pitch=880):
    out = []
    for k in range(int(0.08 * RATE)):
        t = k / RATE
        v = math.sin(TAU * pitch * t) + 0.5 * math.sin(TAU * pitch * 1.6 * t)
        v = v * math.exp(-t * 60) + rng.uniform(-1, 1) * math.exp(-t * 400) * 0.4
        out.append(v)
    return out


def drum(rng, depth=1.0):
    out = []
    noise = 0.0
    for k in range(int(0.3 * RATE)):
        t = k / RATE
        f = 55 + 70 * math.exp(-t * 25)
        noise = noise * 0.7 + rng.uniform(-1, 1) * 0.3
        v = math.sin(TAU * f * t) * math.exp(-t * 12) + noise * math.exp(-t * 40) * 0.5
        out.append(v * depth)
    return out


def shaker(rng):
    out = []
    prev = 0.0
    for k in range(int(0.05 * RATE)):
        t = k / RATE
        n = rng.uniform(-1, 1)
        v = n - prev  # a crude high-pass keeps it light
        prev = n
        out.append(v * math.exp(-t * 90) * 0.5)
    return out


def bell(freq, dur):
    out = []
    for k in range(int(dur * RATE)):
        t = k / RATE
        v = (math.sin(TAU * freq * t) * math.exp(-t * 5) +
             0.5 * math.sin(TAU * freq * 2.76 * t) * math.exp(-t * 9) +
             0.25 * math.sin(TAU * freq * 5.4 * t) * math.exp(-t * 16))
        out.append(v * min(1.0, t / 0.002))
    return out


# --- music --------------------------------------------------------------

def scale_note(root, degree):
    """Major pentatonic: degree 0 is the root, 5 the octave above."""
    steps = (0, 2, 4, 7, 9)
    octave, d = divmod(degree, 5)
    return root + 12 * octave + steps[d]


def render_melody(track, notes, beat, root, voice, gain, start=0.0):
    t = start
    for degree, beats in notes:
        if degree is not None:
            track.add(t, voice(midi_freq(scale_note(root, degree)), beats * beat * 0.92), gain)
        t += beats * beat
    return t


def parse(text):
    """'3:1.5 4:.5 -:1' -> [(3, 1.5), (4, 0.5), (None, 1)]"""
    out = []
    for tok in text.split():
        d, b = tok.split(":")
        out.append((None if d == "-" else int(d), float(b)))
    return out


LOBBY_TUNE = parse("""
3:1.5 4:.5 5:1 4:.5 3:.5
2:1 3:1 1:2
0:1 1:.5 2:.5 3:1 5:1
4:2 3:2
5:1.5 6:.5 7:1 6:.5 5:.5
4:1 5:.5 4:.5 3:2
2:1 3:1 4:.5 3:.5 2:1
1:1 0:3
""")
LOBBY_ROOTS = [0, 3, 4, 3, 0, 4, 1, 0]   # pentatonic degree of each bar's bass

MAP_TUNE = parse("""
3:.5 4:.5 5:1 4:.5 3:.5 2:1
3:.5 2:.5 1:1 0:1 1:1
2:.5 3:.5 4:1 5:.5 4:.5 3:1
2:1 1:.5 2:.5 3:2
5:.5 6:.5 7:1 6:.5 5:.5 4:1
5:.5 4:.5 3:1 2:1 3:1
4:.5 5:.5 4:.5 3:.5 2:1 1:1
2:1 3:1 1:2
0:.5 1:.5 2:1 3:.5 4:.5 5:1
4:1 3:.5 2:.5 0:2
""")
MAP_ROOTS = [0, 3, 4, 3, 0, 4, 1, 3, 4, 0]


def lobby_music():
    bpm, bars = 84, 8            # 15750 samples a beat: the loop ends on a bar line
    beat = 60 / bpm
    rng = random.Random(21)
    tr = Track(bars * 4 * beat, loop=True)
    root = 62                    # D
    assert abs(sum(b for _, b in LOBBY_TUNE) - bars * 4) < 1e-9
    render_melody(tr, LOBBY_TUNE, beat, root + 12, lambda f, d: flute(f, d, rng), 0.42)
    for bar, deg in enumerate(LOBBY_ROOTS):
        t0 = bar * 4 * beat
        low = scale_note(root - 24, deg)
        tr.add(t0, bass(midi_freq(low), beat * 1.8), 0.42)
        tr.add(t0 + 2 * beat, bass(midi_freq(low + 7), beat * 1.8), 0.32)
        tr.add(t0, pad(midi_freq(scale_note(root - 12, deg)), 3.6 * beat), 0.10)
        # zither arpeggio in eighths on the bar's chord
        for k, step in enumerate((0, 2, 3, 5, 3, 2, 3, 5)):
            tr.add(t0 + k * beat / 2, pluck(midi_freq(scale_note(root - 12, deg + step)), beat * 0.4, 0.6), 0.11)
        tr.add(t0, drum(rng, 0.8), 0.22)
        tr.add(t0 + 2 * beat, woodblock(rng, 660), 0.08)
        if bar % 4 == 0:
            tr.add(t0, bell(midi_freq(root + 24), 2.5), 0.10)
    tr.lowpass(3)
    return tr


def map_music():
    bpm, bars = 120, 10          # 11025 samples a beat
    beat = 60 / bpm
    rng = random.Random(33)
    tr = Track(bars * 4 * beat, loop=True)
    root = 67                    # G
    assert abs(sum(b for _, b in MAP_TUNE) - bars * 4) < 1e-9
    render_melody(tr, MAP_TUNE, beat, root, lambda f, d: pluck(f, d, 1.0), 0.40)
    for bar, deg in enumerate(MAP_ROOTS):
        t0 = bar * 4 * beat
        low = scale_note(root - 24, deg)
        for k, semis in enumerate((0, 7, 12, 7)):
            tr.add(t0 + k * beat, bass(midi_freq(low + semis), beat * 0.7), 0.36)
        for k in range(4):
            if k % 2 == 0:
                tr.add(t0 + k * beat, drum(rng, 0.7), 0.20)
            tr.add(t0 + (k + 0.5) * beat, woodblock(rng, 990 if k % 2 else 880), 0.07)
        for k in range(8):
            tr.add(t0 + k * beat / 2, shaker(rng), 0.05)
        # a soft counter-line on the off-beats, an octave below the tune
        for k in (1, 3):
            tr.add(t0 + k * beat, pluck(midi_freq(scale_note(root - 12, deg + 2)), beat * 0.5, 0.4), 0.10)
    tr.lowpass(3)
    return tr


# --- effects ------------------------------------------------------------

def fx_click():
    rng = random.Random(1)
    tr = Track(0.1)
    s = []
    for k in range(tr.n):
        t = k / RATE
        v = math.sin(TAU * 1500 * t) * math.exp(-t * 70) + 0.3 * math.sin(TAU * 3000 * t) * math.exp(-t * 110)
        v += rng.uniform(-1, 1) * math.exp(-t * 900) * 0.3
        s.append(v)
    tr.add(0, s)
    tr.lowpass(3)
    tr.fade_edges(0.002)
    return tr


def fx_gong():
    rng = random.Random(2)
    tr = Track(0.8)
    f0 = 174.0
    partials = ((1.0, 1.0, 3.5), (1.48, 0.6, 5), (2.03, 0.5, 5.5), (2.74, 0.35, 7), (3.76, 0.25, 9), (4.9, 0.15, 12))
    s = []
    noise = 0.0
    for k in range(tr.n):
        t = k / RATE
        glide = 1 + 0.01 * (1 - math.exp(-t * 4))
        v = sum(a * math.exp(-t * d) * math.sin(TAU * f0 * r * glide * t) for r, a, d in partials)
        noise = noise * 0.85 + rng.uniform(-1, 1) * 0.15
        v += noise * math.exp(-t * 30) * 1.5
        s.append(v * min(1.0, t / 0.003))
    tr.add(0, s)
    tr.lowpass(3)
    for i in range(int(0.12 * RATE)):
        tr.buf[tr.n - 1 - i] *= i / (0.12 * RATE)
    return tr


def fx_whoosh_zap():
    rng = random.Random(3)
    tr = Track(0.45)
    s = []
    lp = 0.0
    for k in range(tr.n):
        t = k / RATE
        cut = 0.05 + 0.5 * math.sin(math.pi * min(1.0, t / 0.4))
        lp += (rng.uniform(-1, 1) - lp) * cut
        whoosh = lp * math.sin(math.pi * min(1.0, t / 0.42)) ** 2
        zf = 1400 * math.exp(-t * 9) + 160
        zap = square(zf * t) * math.exp(-t * 10) * 0.35 if t < 0.25 else 0.0
        s.append(whoosh * 1.2 + zap)
    tr.add(0, s)
    tr.lowpass(3)
    tr.fade_edges(0.01)
    return tr


def fx_arpeggio():
    tr = Track(0.7)
    root = 67
    for i, deg in enumerate((0, 1, 2, 3, 5)):
        tr.add(i * 0.085, pluck(midi_freq(scale_note(root, deg)), 0.1, 0.8), 0.6 + 0.1 * i)
    tr.lowpass(2)
    for i in range(int(0.2 * RATE)):
        tr.buf[tr.n - 1 - i] *= i / (0.2 * RATE)
    return tr


def fx_jingle():
    rng = random.Random(4)
    tr = Track(0.45)
    tr.add(0.0, bell(midi_freq(88), 0.45), 0.7)
    tr.add(0.07, bell(midi_freq(95), 0.38), 0.6)
    for k in range(6):
        tr.add(0.02 + k * 0.045, bell(rng.uniform(3200, 4200), 0.12), 0.12)
    tr.lowpass(2)
    for i in range(int(0.1 * RATE)):
        tr.buf[tr.n - 1 - i] *= i / (0.1 * RATE)
    return tr


def fx_door():
    rng = random.Random(5)
    tr = Track(0.65)
    s = []
    for k in range(int(0.38 * RATE)):
        t = k / RATE
        f = 120 + 35 * math.sin(TAU * 2.5 * t) + 15 * math.sin(TAU * 7 * t)
        pulse_rate = 32 - 16 * t / 0.38
        stick = (0.5 + 0.5 * math.cos(TAU * pulse_rate * t)) ** 4
        saw = ((f * t) % 1.0) * 2 - 1
        s.append(saw * stick * math.sin(math.pi * t / 0.38) * 0.6)
    tr.add(0, s)
    thump = []
    noise = 0.0
    for k in range(int(0.25 * RATE)):
        t = k / RATE
        noise = noise * 0.8 + rng.uniform(-1, 1) * 0.2
        thump.append(math.sin(TAU * (70 + 40 * math.exp(-t * 30)) * t) * math.exp(-t * 18) + noise * math.exp(-t * 35))
    tr.add(0.38, thump, 1.1)
    tr.lowpass(5)
    tr.fade_edges(0.01)
    return tr


def fx_sparkle():
    rng = random.Random(6)
    tr = Track(0.5)
    notes = [scale_note(79, d) for d in (0, 1, 2, 3, 4, 5, 6, 7)]
    for k in range(7):
        tr.add(k * 0.045, bell(midi_freq(rng.choice(notes)), 0.2), 0.5 - 0.04 * k)
    tr.lowpass(2)
    for i in range(int(0.1 * RATE)):
        tr.buf[tr.n - 1 - i] *= i / (0.1 * RATE)
    return tr


def fx_bubbles():
    tr = Track(0.5)
    for k in range(6):
        base = 380 * (1.16 ** k)
        s = []
        phase = 0.0
        for i in range(int(0.06 * RATE)):
            t = i / RATE
            f = base * (1 + 0.7 * t / 0.06)
            phase += f / RATE
            s.append(math.sin(TAU * phase) * math.sin(math.pi * t / 0.06))
        tr.add(0.02 + k * 0.07, s, 0.8)
    tr.lowpass(3)
    tr.fade_edges(0.005)
    return tr


SOUNDS = {
    "LobbyBg": lobby_music,
    "MapBg": map_music,
    "effect_btn_clicked": fx_click,
    "effect_battle": fx_gong,
    "effect_special_attack": fx_whoosh_zap,
    "effect_eat_stair": fx_arpeggio,
    "effect_eat_key": fx_jingle,
    "effect_open_door": fx_door,
    "effect_eat_stone": fx_sparkle,
    "effect_eat_medcine": fx_bubbles,
}


def write_all(directory):
    if shutil.which("oggenc") is None:
        raise SystemExit("assets_sound: oggenc is missing: run tools/setup.sh (Debian's vorbis-tools)")
    for name, make in SOUNDS.items():
        make().write_ogg(os.path.join(directory, name + ".ogg"))
