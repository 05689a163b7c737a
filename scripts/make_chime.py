# Writes the About box's chime: make_chime.py OUTPUT.wav (MS ADPCM stereo, 22050 Hz, 43 blocks).
"""A rising four-note bell arpeggio with a soft tail, made from decaying sine partials.

Everything is computed from the tables below, with no randomness, so the
same file comes out on every build.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import msadpcm  # noqa: E402

RATE = 22050
BLOCK_ALIGN = 1024
BLOCKS = 43  # 44,032 bytes of sound data, just under two seconds
FRAMES = BLOCKS * msadpcm.samples_per_block(BLOCK_ALIGN, 2)

# start (s), fundamental (Hz), level, decay time constant (s), pan (-1 left, +1 right)
NOTES = [
    (0.00, 523.25, 1.00, 0.40, -0.45),  # C5
    (0.11, 659.26, 0.90, 0.40, -0.15),  # E5
    (0.22, 783.99, 0.85, 0.45, 0.15),   # G5
    (0.33, 1046.50, 0.80, 0.60, 0.45),  # C6, rings longest
]

# Partials of a struck bar: frequency ratio, level, how much faster than the fundamental it fades.
PARTIALS = [
    (1.00, 1.00, 1.0),
    (2.00, 0.30, 1.8),
    (3.01, 0.12, 2.6),
    (4.17, 0.05, 3.5),
]

ATTACK = 0.004   # s, a ramp that keeps the strike from clicking
FADE_OUT = 0.25  # s at the end, so the clip ends on silence
PEAK = 0.6       # of full scale, after mixing


def note_sample(t, frequency, decay):
    """One note at t seconds after its strike, before level and pan."""
    value = 0.0
    for ratio, level, faster in PARTIALS:
        value += level * math.exp(-t * faster / decay) * math.sin(2 * math.pi * frequency * ratio * t)
    return value * min(1.0, t / ATTACK)


def mix():
    """Left and right channels as floats, the notes panned at constant power."""
    left = [0.0] * FRAMES
    right = [0.0] * FRAMES
    for start, frequency, level, decay, pan in NOTES:
        angle = (pan + 1) * math.pi / 4
        gain_left, gain_right = level * math.cos(angle), level * math.sin(angle)
        for i in range(int(start * RATE), FRAMES):
            value = note_sample(i / RATE - start, frequency, decay)
            left[i] += gain_left * value
            right[i] += gain_right * value
    fade_frames = int(FADE_OUT * RATE)
    for i in range(FRAMES - fade_frames, FRAMES):
        gain = (FRAMES - i) / fade_frames
        left[i] *= gain
        right[i] *= gain
    return left, right


def to_16_bit(left, right):
    loudest = max(max(abs(v) for v in left), max(abs(v) for v in right))
    scale = PEAK * 32767 / loudest
    return [round(v * scale) for v in left], [round(v * scale) for v in right]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_chime.py OUTPUT.wav")
    left, right = to_16_bit(*mix())
    with open(sys.argv[1], "wb") as output:
        output.write(msadpcm.wave_file(left, right, RATE, BLOCK_ALIGN))


if __name__ == "__main__":
    main()
