// The page set's own sources bundled for the end-to-end tests by vite, in memory: the prayer-time engine's
// helpers run in the test (`loadAdhanHelper`) or inside the program's web engine (`bundleSource`).
import path from "node:path";
import { createRequire } from "node:module";

import { repoRoot } from "./harness.mjs";

const web = path.join(repoRoot, "web");

/** The code of one entry file bundled as a library: `lib` gives its formats, name and file name. */
export async function bundleSource(entry, lib, options = {}) {
  const require = createRequire(path.join(web, "package.json"));
  const { build } = await import(require.resolve("vite"));
  const out = await build({
    configFile: false,
    logLevel: "silent",
    root: web,
    build: { write: false, minify: false, ...options, lib: { entry, ...lib } },
  });
  return (Array.isArray(out) ? out[0] : out).output[0].code;
}

/** Resolves with the module of `adhanAhead.ts` ({ configWithDhuhrAt }), run in the test itself. */
export async function loadAdhanHelper() {
  const code = await bundleSource(
    path.join(repoRoot, "tests", "e2e", "lib", "adhanAhead.ts"),
    { formats: ["es"], fileName: "h" },
  );
  return import(
    `data:text/javascript;base64,${Buffer.from(code).toString("base64")}`
  );
}
