#!/usr/bin/env python3
"""A second forward pass, written from the model format alone, in float64 numpy.

Usage: forward_reference.py <engine_probe> <synth_model>
Writes the tiny random model, runs the engine's probe on a short clip and a few tokens,
and compares the log-mel input, the encoder output and the logits of every step.
"""
import os
import struct
import subprocess
import sys
import tempfile

import numpy as np

TOKENS = [50257, 50363, 300, 1000, 220, 7]


def read_model(path):
    data = open(path, "rb").read()
    at = 0

    def take(fmt):
        nonlocal at
        values = struct.unpack_from("<" + fmt, data, at)
        at += struct.calcsize("<" + fmt)
        return values

    assert take("I")[0] == 0x67676D6C
    hp = dict(zip(["n_vocab", "n_audio_ctx", "n_state", "n_audio_head", "n_audio_layer", "n_text_ctx",
                   "n_text_state", "n_text_head", "n_text_layer", "n_mels", "ftype"], take("11i")))
    n_mel, n_fft = take("2i")
    filters = np.frombuffer(data, "<f4", n_mel * n_fft, at).reshape(n_mel, n_fft).astype(np.float64)
    at += n_mel * n_fft * 4
    (count,) = take("i")
    for _ in range(count):
        (length,) = take("I")
        at += length
    tensors = {}
    while at < len(data):
        n_dims, name_length, kind = take("3i")
        ne = take(f"{n_dims}i")
        name = data[at:at + name_length].decode()
        at += name_length
        n = int(np.prod(ne))
        dtype = "<f2" if kind == 1 else "<f4"
        values = np.frombuffer(data, dtype, n, at).astype(np.float64)
        at += n * (2 if kind == 1 else 4)
        tensors[name] = values.reshape(tuple(reversed(ne)))
    return hp, filters, tensors


def log_mel(samples, filters):
    n = len(samples)
    padded = np.concatenate([samples[1:201][::-1], samples, np.zeros(480000 + 200)])
    frames = (n + 480000) // 160
    window = 0.5 * (1 - np.cos(2 * np.pi * np.arange(400) / 400))
    index = np.arange(400)[None, :] + 160 * np.arange(frames)[:, None]
    spectrum = np.fft.rfft(padded[index] * window, axis=1)
    mel = np.log10(np.maximum(filters @ (np.abs(spectrum) ** 2).T, 1e-10))
    mel = (np.maximum(mel, mel.max() - 8.0) + 4.0) / 4.0
    return mel[:, :3000]


def gelu(x):
    # The engine's table: the input rounded to f16, exact below -10 and above 10.
    h = x.astype(np.float16).astype(np.float64)
    y = 0.5 * h * (1 + np.tanh(0.7978845608028654 * (h + 0.044715 * h ** 3)))
    return np.where(x <= -10, 0.0, np.where(x >= 10, x, y))


def layer_norm(x, t, prefix):
    mean = x.mean(axis=-1, keepdims=True)
    var = ((x - mean) ** 2).mean(axis=-1, keepdims=True)
    return (x - mean) / np.sqrt(var + 1e-5) * t[prefix + ".weight"] + t[prefix + ".bias"]


def attention(x_q, x_kv, t, prefix, heads, causal):
    q = x_q @ t[prefix + ".query.weight"].T + t[prefix + ".query.bias"]
    k = x_kv @ t[prefix + ".key.weight"].T
    v = x_kv @ t[prefix + ".value.weight"].T + t[prefix + ".value.bias"]
    d = q.shape[1] // heads
    out = np.zeros_like(q)
    for h in range(heads):
        s = slice(h * d, (h + 1) * d)
        scores = q[:, s] @ k[:, s].T / np.sqrt(d)
        if causal:
            scores = scores + np.triu(np.full(scores.shape, -np.inf), 1)
        w = np.exp(scores - scores.max(axis=1, keepdims=True))
        out[:, s] = (w / w.sum(axis=1, keepdims=True)) @ v[:, s]
    return out @ t[prefix + ".out.weight"].T + t[prefix + ".out.bias"]


def mlp(x, t, prefix):
    hidden = gelu(x @ t[prefix + ".mlp.0.weight"].T + t[prefix + ".mlp.0.bias"])
    return hidden @ t[prefix + ".mlp.2.weight"].T + t[prefix + ".mlp.2.bias"]


def conv(x, weight, bias, stride):
    padded = np.pad(x, ((0, 0), (1, 1)))
    steps = (x.shape[1]) // stride
    cols = np.stack([padded[:, k + stride * np.arange(steps)] for k in range(3)], axis=2)  # in, t, k
    return np.einsum("oik,itk->ot", weight, cols) + bias.reshape(-1, 1)


def encoder(mel, hp, t):
    x = gelu(conv(mel, t["encoder.conv1.weight"], t["encoder.conv1.bias"], 1))
    x = gelu(conv(x, t["encoder.conv2.weight"], t["encoder.conv2.bias"], 2)).T
    x = x + t["encoder.positional_embedding"]
    for i in range(hp["n_audio_layer"]):
        p = f"encoder.blocks.{i}"
        x = x + attention(layer_norm(x, t, p + ".attn_ln"), layer_norm(x, t, p + ".attn_ln"), t, p + ".attn",
                          hp["n_audio_head"], False)
        x = x + mlp(layer_norm(x, t, p + ".mlp_ln"), t, p)
    return layer_norm(x, t, "encoder.ln_post")


def decoder_logits(tokens, audio, hp, t):
    x = t["decoder.token_embedding.weight"][tokens] + t["decoder.positional_embedding"][: len(tokens)]
    for i in range(hp["n_text_layer"]):
        p = f"decoder.blocks.{i}"
        normed = layer_norm(x, t, p + ".attn_ln")
        x = x + attention(normed, normed, t, p + ".attn", hp["n_text_head"], True)
        x = x + attention(layer_norm(x, t, p + ".cross_attn_ln"), audio, t, p + ".cross_attn", hp["n_text_head"],
                          False)
        x = x + mlp(layer_norm(x, t, p + ".mlp_ln"), t, p)
    return layer_norm(x, t, "decoder.ln")[-1] @ t["decoder.token_embedding.weight"].T


def compare(name, got, want, tolerance):
    error = np.max(np.abs(got - want))
    scale = max(1.0, np.max(np.abs(want)))
    print(f"{name}: max |difference| {error:.2e} (scale {scale:.2f})")
    if error > tolerance * scale:
        sys.exit(f"{name} differs from the reference by {error} (tolerance {tolerance * scale})")


def main():
    probe, synth = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        model = os.path.join(work, "tiny.bin")
        subprocess.run([synth, "tiny", "random", model], check=True)
        rng = np.random.default_rng(7)
        n = 20800
        samples = (0.3 * np.sin(2 * np.pi * 440 * np.arange(n) / 16000) + 0.05 * rng.standard_normal(n))
        samples = samples.astype(np.float32)
        samples.tofile(os.path.join(work, "clip.f32"))
        subprocess.run([probe, model, "clip.f32"] + [str(x) for x in TOKENS], check=True, cwd=work)
        hp, filters, t = read_model(model)
        got = lambda name: np.fromfile(os.path.join(work, name), "<f4").astype(np.float64)

        mel = log_mel(samples.astype(np.float64), filters)
        compare("log-mel", got("probe_mel.f32").reshape(mel.shape), mel, 1e-4)
        audio = encoder(mel, hp, t)
        compare("encoder output", got("probe_encoder.f32").reshape(audio.shape), audio, 2e-3)
        logits = got("probe_logits.f32").reshape(len(TOKENS), -1)
        for step in range(len(TOKENS)):
            want = decoder_logits(np.array(TOKENS[: step + 1]), audio, hp, t)
            compare(f"logits after {step + 1} tokens", logits[step], want, 5e-3)
            if np.argmax(logits[step]) != np.argmax(want):
                sys.exit(f"step {step + 1}: the engine picks {np.argmax(logits[step])}, the reference {np.argmax(want)}")


if __name__ == "__main__":
    main()
