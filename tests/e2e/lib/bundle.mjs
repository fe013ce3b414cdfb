// Page modules bundled for a test by vite, in memory: as a script that defines one global (evaluated in a
// page as a DevTools expression, which the page's content policy does not govern), or as a module the test
// itself imports.
import path from "node:path";
import { createRequire } from "node:module";

import { repoRoot } from "./harness.mjs";

const web = path.join(repoRoot, "web");

async function bundle(entry, lib) {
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
      lib: { entry: path.join(web, entry), ...lib },
    },
  });
  return (Array.isArray(out) ? out[0] : out).output[0].code;
}

/** The module at `entry` (relative to web/) as an IIFE defining the global `name`. */
export function bundleScript(entry, name) {
  return bundle(entry, { formats: ["iife"], name, fileName: name });
}

/** A test helper of this folder (`name`.ts) with the program's own engine, as a module the test imports. */
async function loadHelper(name) {
  const code = await bundle(`../tests/e2e/lib/${name}.ts`, {
    formats: ["es"],
    fileName: name,
  });
  return import(
    `data:text/javascript;base64,${Buffer.from(code).toString("base64")}`
  );
}

/** The module of `adhanAhead.ts` ({ configWithDhuhrAt }). */
export const loadAdhanHelper = () => loadHelper("adhanAhead");

/** The module of `heldDay.ts` ({ reykjavikInDecember }). */
export const loadHeldDay = () => loadHelper("heldDay");
