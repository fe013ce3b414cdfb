// A page module bundled for one test, as a script that defines one global: evaluated in a page as a
// DevTools expression, which the page's content policy does not govern.
import path from "node:path";
import { createRequire } from "node:module";

import { repoRoot } from "./harness.mjs";

const web = path.join(repoRoot, "web");

/** The module at `entry` (relative to web/) as an IIFE defining the global `name`. */
export async function bundleScript(entry, name) {
  const require = createRequire(path.join(web, "package.json"));
  const { build } = await import(require.resolve("vite"));
  const out = await build({
    configFile: false,
    logLevel: "silent",
    root: web,
    build: {
      write: false,
      target: "chrome102",
      minify: false,
      lib: {
        entry: path.join(web, entry),
        formats: ["iife"],
        name,
        fileName: name,
      },
    },
  });
  return (Array.isArray(out) ? out[0] : out).output[0].code;
}
