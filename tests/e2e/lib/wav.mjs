// A sine tone as a mono 16-bit WAV file, for tests that need a real audio file. The function is put into
// pages as its source text (it uses nothing outside itself).
export function sineWav(rate, seconds, frequency, amplitude) {
  const n = Math.round(rate * seconds);
  const view = new DataView(new ArrayBuffer(44 + n * 2));
  const text = (at, t) =>
    [...t].forEach((c, i) => view.setUint8(at + i, c.charCodeAt(0)));
  text(0, "RIFF");
  view.setUint32(4, 36 + n * 2, true);
  text(8, "WAVEfmt ");
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, 1, true);
  view.setUint32(24, rate, true);
  view.setUint32(28, rate * 2, true);
  view.setUint16(32, 2, true);
  view.setUint16(34, 16, true);
  text(36, "data");
  view.setUint32(40, n * 2, true);
  for (let i = 0; i < n; i += 1)
    view.setInt16(
      44 + i * 2,
      Math.sin((2 * Math.PI * frequency * i) / rate) * amplitude,
      true,
    );
  return view.buffer;
}

/** The script that defines `window.sineWav` in a page. */
export const sineWavScript = `window.sineWav = ${sineWav.toString()};`;
