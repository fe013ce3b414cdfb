// The page server under a burst (run by hand, not a test): one page loads a font face 200 times at once
// (each a request of its own) while another page calls the host over the bridge in a loop; prints how long
// the burst took and how long the bridge calls waited meanwhile (a server that decompresses on the main
// thread holds them).
//   node bench/serve.mjs [asset path, default /fonts/MaterialSymbols.woff2] [--program path]
import fs from "node:fs";
import path from "node:path";

import { repoRoot, start } from "../tests/e2e/lib/harness.mjs";

const argv = process.argv.slice(2);
const programAt = argv.indexOf("--program");
const program = programAt >= 0 ? path.resolve(argv[programAt + 1]) : undefined;
const positional = argv.filter(
  (a, i) => !a.startsWith("--") && argv[i - 1] !== "--program",
);

const asset = positional[0] ?? "/fonts/MaterialSymbols.woff2";
const requests = 200;

const app = await start({ program });
try {
  const calls = app.evaluate("main", async () => {
    const waits = [];
    window.__burstDone = false;
    while (!window.__burstDone) {
      const t0 = performance.now();
      await window.__SALVEK_BRIDGE__.invoke("plugin:window|scale_factor", "{}");
      waits.push(performance.now() - t0);
    }
    return waits;
  });
  // Fonts are what the pages' policy lets a page fetch at will (font-src); each face is a request.
  const burst = await app.evaluate(
    "ring",
    async ([url, n]) => {
      const t0 = performance.now();
      // Settled, not all: a path that is no font is still fetched whole before it is refused.
      await Promise.allSettled(
        Array.from({ length: n }, (_, i) =>
          new FontFace(`burst${i}`, `url(${url}?burst=${i})`).load(),
        ),
      );
      return { ms: performance.now() - t0 };
    },
    [asset, requests],
  );
  await app.evaluate("main", () => {
    window.__burstDone = true;
  });
  const waits = (await calls).sort((a, b) => a - b);
  const at = (q) =>
    waits[Math.min(waits.length - 1, Math.floor(q * waits.length))];
  console.log(
    `${requests} requests of ${asset} (${fs.statSync(path.join(repoRoot, "dist", asset)).size} bytes in dist/): ${burst.ms.toFixed(0)} ms`,
  );
  console.log(
    `bridge calls meanwhile: ${waits.length}, median ${at(0.5).toFixed(1)} ms, 95th ${at(0.95).toFixed(1)} ms, longest ${waits.at(-1).toFixed(1)} ms`,
  );
} catch (err) {
  console.error(app.output());
  throw err;
} finally {
  await app.stop();
}
