# Microsoft ADPCM (format tag 2) encoder and RIFF WAVE writer for 16-bit stereo sound.
"""Encodes 16-bit samples as Microsoft ADPCM in blocks of a chosen size.

sox picks the block size of its MS ADPCM output from the sampling rate,
so the block size the program needs (1024 bytes of stereo at 22050 Hz)
is written here instead.
"""

import struct

# The seven predictors every MS ADPCM decoder knows, as (coef1, coef2) / 256.
COEFFICIENTS = [(256, 0), (512, -256), (0, 0), (192, 64), (240, 0), (460, -208), (392, -232)]
# How the step size grows or shrinks after each nibble, by the nibble's value.
ADAPTATION = [230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230]
MIN_DELTA = 16
HEADER_BYTES_PER_CHANNEL = 7  # predictor index, delta, two starting samples


def samples_per_block(block_align, channels):
    """Two samples per channel in the header, then one nibble per sample."""
    nibble_bytes = block_align - HEADER_BYTES_PER_CHANNEL * channels
    return 2 + nibble_bytes * 2 // channels


def clamp16(value):
    return max(-32768, min(32767, value))


def divide_toward_zero(value, divisor):
    quotient = abs(value) // divisor
    return -quotient if value < 0 else quotient


def encode_with(samples, predictor, delta):
    """One channel of one block with a given predictor and starting step.
    Returns (nibbles, squared error)."""
    coef1, coef2 = COEFFICIENTS[predictor]
    sample2, sample1 = samples[0], samples[1]
    nibbles = []
    error = 0
    for target in samples[2:]:
        prediction = divide_toward_zero(sample1 * coef1 + sample2 * coef2, 256)
        # Nearest step to the residual, halves rounded up.
        step = (2 * (target - prediction) + delta) // (2 * delta)
        step = max(-8, min(7, step))
        decoded = clamp16(prediction + step * delta)
        error += (target - decoded) ** 2
        nibbles.append(step & 0xF)
        delta = max(MIN_DELTA, ADAPTATION[step & 0xF] * delta // 256)
        sample2, sample1 = sample1, decoded
    return nibbles, error


def starting_delta(samples, predictor):
    """A first step near the size of the first residuals."""
    coef1, coef2 = COEFFICIENTS[predictor]
    residuals = [abs(samples[i] - divide_toward_zero(samples[i - 1] * coef1 + samples[i - 2] * coef2, 256))
                 for i in range(2, min(6, len(samples)))]
    return max(MIN_DELTA, min(32767, sum(residuals) // (2 * max(1, len(residuals)))))


def encode_channel_block(samples):
    """The best of the seven predictors for this stretch of one channel.
    Returns (predictor, delta, sample1, sample2, nibbles)."""
    best = None
    for predictor in range(len(COEFFICIENTS)):
        delta = starting_delta(samples, predictor)
        nibbles, error = encode_with(samples, predictor, delta)
        if best is None or error < best[0]:
            best = (error, predictor, delta, nibbles)
    _, predictor, delta, nibbles = best
    return predictor, delta, samples[1], samples[0], nibbles


def encode_stereo(left, right, block_align):
    """Stereo blocks; the sample count must fill whole blocks."""
    per_block = samples_per_block(block_align, 2)
    if len(left) != len(right) or len(left) % per_block:
        raise ValueError("channels must hold whole blocks of %d samples" % per_block)
    data = bytearray()
    for start in range(0, len(left), per_block):
        l = encode_channel_block(left[start:start + per_block])
        r = encode_channel_block(right[start:start + per_block])
        data += struct.pack("<BBhhhhhh", l[0], r[0], l[1], r[1], l[2], r[2], l[3], r[3])
        data += bytes((a << 4) | b for a, b in zip(l[4], r[4]))
    return bytes(data)


def wave_file(left, right, rate, block_align):
    """A RIFF WAVE file: the MS ADPCM format, the sample count and the blocks."""
    channels = 2
    per_block = samples_per_block(block_align, channels)
    data = encode_stereo(left, right, block_align)
    coefficients = b"".join(struct.pack("<hh", a, b) for a, b in COEFFICIENTS)
    extra = struct.pack("<HH", per_block, len(COEFFICIENTS)) + coefficients
    fmt = struct.pack("<HHIIHHH", 2, channels, rate, rate * block_align // per_block,
                      block_align, 4, len(extra)) + extra
    fact = struct.pack("<I", len(left))
    body = b"WAVE"
    for chunk_id, chunk in ((b"fmt ", fmt), (b"fact", fact), (b"data", data)):
        body += chunk_id + struct.pack("<I", len(chunk)) + chunk + b"\0" * (len(chunk) & 1)
    return b"RIFF" + struct.pack("<I", len(body)) + body
