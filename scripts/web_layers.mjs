// The page set's layering, read by scripts/check_layers.mjs and by the lint rule of web/eslint.config.js.
// Each folder of web/ may import only itself and the folders below it:
//
//   web/main.tsx, web/router.tsx (the composition root: any folder)
//     -> app -> settings -> strict -> backgrounds -> prayer -> frame
//
// A module of a folder never imports the composition root. A folder's test-support/ (fakes, harnesses and
// the entries that test bundles are built from) stands above every folder, as the root does, and only
// tests (*.test.ts, *.test.tsx) and other test support import it, each within the order.
//
// Inside a folder the same rule holds between its subfolders, in the order of innerOrder (lowest first):
// the contract (types, texts and the helpers several subfolders share) at the bottom, the assembler that
// puts the page or window together at the top. "." names the folder's own modules where they stand in
// that order; where "." is not listed they stand outside it.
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

export const innerOrder = {
  frame: [".", "ui"],
  prayer: ["tz", "config", "content"],
  backgrounds: ["media", "styles", "pictures", "."],
  strict: [
    ".",
    "audio",
    "countdown",
    "coaching",
    "dialogs",
    "pause",
    "prayer-screen",
    "checkpoint",
    "go-hint",
    "widget",
  ],
  settings: [
    "frame",
    "content",
    "calendar",
    "backgrounds",
    "appearance",
    "coaching",
    "data",
    "place",
    "planned",
    "reflection",
    "startup",
    "strict",
    "timing",
    "page",
  ],
  app: [
    "frame",
    "startup",
    "celebrations",
    "root",
    "day",
    "review",
    "statistics",
    "dialogs",
    "page-host",
    "about",
    "tour",
    ".",
  ],
};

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

// The subfolder of a path inside its folder ("settings/place/block.ts" -> "place"), "." for the folder's
// own modules.
export const innerFolderOf = (rel) => {
  const parts = rel.split("/");
  return parts.length > 2 ? parts[1] : ".";
};

// Why a module of web/ stands in no place of the order (a folder or subfolder the tables do not name), or
// null when it has one.
export function pageFolderProblem(rel) {
  const folder = pageLayerOf(rel);
  if (folder === null || folder === "root") return null;
  if (!pageOrder.includes(folder))
    return `unknown folder web/${folder} (add it to scripts/web_layers.mjs)`;
  const inner = innerFolderOf(rel);
  if (inner === "." || inner === "test-support") return null;
  if (!(innerOrder[folder] ?? []).includes(inner))
    return `unknown folder web/${folder}/${inner} (add it to scripts/web_layers.mjs)`;
  return null;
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
  if (from === "root" || isTestSupport(fromRel)) return null;
  if (to === from) return innerImportProblem(from, fromRel, toRel);
  if (to !== "root" && pageOrder.indexOf(to) < pageOrder.indexOf(from))
    return null;
  return "against the folders' order";
}

// Why a module may not import another of its own folder, or null when it may.
function innerImportProblem(folder, fromRel, toRel) {
  if (isTestSupport(toRel)) return null;
  const order = innerOrder[folder] ?? [];
  const from = order.indexOf(innerFolderOf(fromRel));
  const to = order.indexOf(innerFolderOf(toRel));
  if (from === -1 || to === -1 || from === to || to < from) return null;
  return `against the order inside web/${folder}`;
}
