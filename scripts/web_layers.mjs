// The page set's layering, read by scripts/check_layers.mjs and by the lint rule of web/eslint.config.js.
// Each folder of web/ may import only itself and the folders below it:
//
//   web/main.tsx, web/router.tsx (the composition root: any folder)
//     -> app -> settings -> strict -> backgrounds -> prayer -> frame
//
// A module of a folder never imports the composition root. A folder's test-support/ (fakes, harnesses and
// the entries that test bundles are built from) stands above every folder, as the root does, and only
// tests (*.test.ts, *.test.tsx) and other test support import it, each within the order.
import { existsSync, statSync } from "node:fs";
import { dirname, resolve } from "node:path";

export const pageOrder = [
  "frame",
  "prayer",
  "backgrounds",
  "strict",
  "settings",
  "app",
];

const isTest = (rel) => /\.test\.(ts|tsx)$/.test(rel);
const isTestSupport = (rel) => rel.split("/").includes("test-support");

// The folder of a path relative to web/, "root" for web/'s own modules, or null for what stands outside
// the order (the tools' configuration, files outside web/).
export function pageLayerOf(rel) {
  if (rel.startsWith("..")) return null;
  const parts = rel.split("/");
  if (parts.length === 1)
    return /\.(ts|tsx)$/.test(rel) && !/\.config\.ts$/.test(rel)
      ? "root"
      : null;
  return parts[0];
}

// The file an import names: the path as written, or with the extension or index the bundler adds.
export function resolveImport(fromPath, spec) {
  const base = resolve(dirname(fromPath), spec);
  for (const ext of ["", ".ts", ".tsx", ".mjs", ".js", ".css", "/index.ts"]) {
    const path = base + ext;
    if (existsSync(path) && statSync(path).isFile()) return path;
  }
  return base;
}

// Why a module may not import another (both relative to web/), or null when it may.
export function pageImportProblem(fromRel, toRel) {
  const from = pageLayerOf(fromRel);
  const to = pageLayerOf(toRel);
  if (from === null || to === null) return null;
  if (isTestSupport(toRel) && !isTest(fromRel) && !isTestSupport(fromRel))
    return "test support, for tests only";
  if (from === "root" || isTestSupport(fromRel) || to === from) return null;
  if (to !== "root" && pageOrder.indexOf(to) < pageOrder.indexOf(from))
    return null;
  return "against the folders' order";
}
