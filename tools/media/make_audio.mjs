#!/usr/bin/env node
// Synthesizes the page set's audio files into web/backgrounds/media/audio/: soft melodic tone phrases for
// the call-to-prayer path, a short three-phrase clip and a bell-like chime. Everything is generated from
// sine partials; nothing is recorded. Run by hand when the sounds change; the output is committed.
//
//   node tools/media/make_audio.mjs      (the .m4a needs Debian's ffmpeg on PATH)
//
// The Core Audio Format files are written here directly: 16-bit signed little-endian linear PCM, mono,
// 44,100 Hz. The MPEG-4 file is AAC low complexity, stereo, 44,100 Hz, 128 kbit/s, encoded by ffmpeg.
import { spawnSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

const out = fileURLToPath(
  new URL("../../web/backgrounds/media/audio/", import.meta.url),
);
const RATE = 44100;

// A small deterministic generator, so every run writes the same sounds.
function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

// Degrees of a scale with a neutral third and a lowered sixth, from D3, as frequency ratios.
const scale = [1, 9 / 8, 1.2, 4 / 3, 3 / 2, 1.6, 16 / 9, 2, 9 / 4, 2.4];
const BASE = 146.83;

// Adds one sung-like tone gliding from frequency f0 to f1 into `buf` (mono, at `start` seconds).
function tone(buf, start, length, f0, f1, gain) {
  const first = Math.floor(start * RATE);
  const n = Math.floor(length * RATE);
  let phase = 0;
  for (let i = 0; i < n && first + i < buf.length; i++) {
    const t = i / RATE;
    const glide = Math.min(1, t / Math.min(0.35, length / 3));
    const vibrato =
      1 + 0.004 * Math.sin(2 * Math.PI * 5.2 * t) * Math.min(1, t / 0.5);
    const f = (f0 + (f1 - f0) * glide * glide * (3 - 2 * glide)) * vibrato;
    phase += (2 * Math.PI * f) / RATE;
    const attack = Math.min(1, t / 0.09);
    const release = Math.min(1, (length - t) / 0.35);
    const env = attack * Math.max(0, release) * gain;
    buf[first + i] +=
      env *
      (Math.sin(phase) +
        0.45 * Math.sin(2 * phase) +
        0.22 * Math.sin(3 * phase) +
        0.1 * Math.sin(4 * phase) +
        0.04 * Math.sin(5 * phase));
  }
}

// A run of phrases: each a few tones that wander over the scale and settle on a resting degree.
function phrases(seconds, seed, phraseCount) {
  const buf = new Float32Array(Math.round(seconds * RATE));
  const rnd = random(seed);
  const slot = seconds / phraseCount;
  for (let p = 0; p < phraseCount; p++) {
    let t = p * slot + 0.4;
    const end = (p + 1) * slot - slot * 0.28;
    let degree = 2 + Math.floor(rnd() * 3);
    while (t < end) {
      const next = Math.max(
        0,
        Math.min(scale.length - 1, degree + Math.floor(rnd() * 5) - 2),
      );
      const length = Math.min(end - t, 0.7 + rnd() * 1.6);
      if (length < 0.3) break;
      tone(
        buf,
        t,
        length + 0.25,
        BASE * scale[degree],
        BASE * scale[next],
        0.22,
      );
      degree = next;
      t += length;
    }
    // the phrase rests on the tonic, held
    tone(buf, t, Math.min(slot * 0.22, 2.4), BASE * scale[degree], BASE, 0.2);
  }
  return buf;
}

// A soft room: two feedback delays, different per side, under the dry signal.
function room(mono, delays) {
  return delays.map((d) => {
    const out = Float32Array.from(mono);
    const lag = Math.round(d * RATE);
    for (let i = lag; i < out.length; i++) out[i] += 0.32 * out[i - lag];
    return out;
  });
}

function normalise(channels, peak) {
  let max = 0;
  for (const c of channels) for (const v of c) max = Math.max(max, Math.abs(v));
  for (const c of channels)
    for (let i = 0; i < c.length; i++) c[i] *= peak / max;
  return channels;
}

function pcm16(channels) {
  const frames = channels[0].length;
  const buf = Buffer.alloc(frames * channels.length * 2);
  for (let i = 0; i < frames; i++)
    for (let c = 0; c < channels.length; c++)
      buf.writeInt16LE(
        Math.round(Math.max(-1, Math.min(1, channels[c][i])) * 32767),
        (i * channels.length + c) * 2,
      );
  return buf;
}

function chunk(type, body) {
  const head = Buffer.alloc(12);
  head.write(type, 0, "latin1");
  head.writeBigInt64BE(BigInt(body.length), 4);
  return Buffer.concat([head, body]);
}

// Core Audio Format: file header, description, the extra chunks, then the audio data.
function caf(mono, extra) {
  const desc = Buffer.alloc(32);
  desc.writeDoubleBE(RATE, 0);
  desc.write("lpcm", 8, "latin1");
  desc.writeUInt32BE(2, 12); // little-endian integer samples
  desc.writeUInt32BE(2, 16); // bytes per packet
  desc.writeUInt32BE(1, 20); // frames per packet
  desc.writeUInt32BE(1, 24); // channels
  desc.writeUInt32BE(16, 28); // bits per channel
  const head = Buffer.from([0x63, 0x61, 0x66, 0x66, 0, 1, 0, 0]);
  const data = Buffer.concat([Buffer.alloc(4), pcm16([mono])]); // edit count 0, samples
  return Buffer.concat([
    head,
    chunk("desc", desc),
    ...extra,
    chunk("data", data),
  ]);
}

function chime() {
  const buf = new Float32Array(56448); // 1.28 s
  const partials = [
    [1, 1, 1.1],
    [2.76, 0.42, 0.55],
    [5.4, 0.2, 0.3],
    [8.93, 0.08, 0.18],
  ];
  for (let i = 0; i < buf.length; i++) {
    const t = i / RATE;
    let v = 0;
    for (const [ratio, gain, decay] of partials)
      v +=
        gain *
        Math.exp(-t / decay) *
        Math.sin(2 * Math.PI * 659.25 * ratio * t);
    buf[i] = v * Math.min(1, t / 0.004) * Math.min(1, (1.28 - t) / 0.05);
  }
  return normalise([buf], 0.7)[0];
}

mkdirSync(out, { recursive: true });

const mono = () => {
  const c = Buffer.alloc(12);
  c.writeUInt32BE((100 << 16) | 1, 0); // mono channel layout
  return chunk("chan", c);
};
const clip = normalise(room(phrases(9, 7, 3), [0.19]), 0.8)[0];
writeFileSync(`${out}takbir.caf`, caf(clip, [mono()]));
writeFileSync(
  `${out}soft-chime.caf`,
  caf(chime(), [chunk("free", Buffer.alloc(3942 - 12))]),
);

// 223.6 s of phrases with pauses, stereo, encoded to AAC; the same file serves both adhan paths.
const call = normalise(room(phrases(223.6, 11, 14), [0.23, 0.29]), 0.8);
const wav = pcm16(call);
for (const name of ["adhan-makkah.m4a", "adhan-madinah.m4a"]) {
  const r = spawnSync(
    "ffmpeg",
    [
      "-hide_banner",
      "-loglevel",
      "error",
      "-y",
      "-f",
      "s16le",
      "-ar",
      String(RATE),
      "-ac",
      "2",
      "-i",
      "-",
      "-c:a",
      "aac",
      "-b:a",
      "128k",
      "-map_metadata",
      "-1",
      "-metadata",
      "title=أذان",
      "-metadata",
      "comment=synthesized tones",
      "-fflags",
      "+bitexact",
      "-flags:a",
      "+bitexact",
      "-f",
      "ipod",
      `${out}${name}`,
    ],
    { input: wav },
  );
  if (r.status !== 0) throw new Error(`ffmpeg failed: ${r.stderr}`);
}
