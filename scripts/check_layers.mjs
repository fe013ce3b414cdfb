#!/usr/bin/env node
// The host's include layering. Each folder may include only itself and the folders listed for it:
//
//   src/program -> src/frame -> subsystems -> src/commands -> src/shell
//   src/program -> config/ -> src/commands, src/shell
//
//   src/shell        the port: nothing outside it, and none of its backends (identity, windows, assets,
//                    permissions and the host's own events reach it as values)
//   src/shell/linux  the Linux stand-ins (autostart, user dirs, user files, new file, file pages): the port
//   src/shell/memory the in-memory backend: the port and the Linux stand-ins
//   src/shell/qt     the Qt backend and its bridge: the port and the Linux stand-ins
//   src/commands     src/shell
//   subsystems       src/commands, src/shell, src/shell/linux, other subsystems; never src/frame
//   src/frame        subsystems, src/commands, src/shell, src/shell/linux
//   src/program      everything; the only folder of src/ that includes config/ or a shell backend
//   src/engine       src/shell, src/shell/linux (the engine's helper program, beside the program)
//   config/          src/shell, src/commands (the types and labels its tables are written in)
//
// Only quoted includes of project folders are checked; system and generated headers are not.
//
// The page set's layering. Each folder of web/ may import only itself and the folders below it:
//
//   web/main.tsx, web/router.tsx (the composition root: any folder)
//     -> app -> settings -> strict -> backgrounds -> prayer -> frame
//
// A module of a folder never imports the composition root; the tools' own configuration (web/*.config.ts,
// package.json) and files outside web/ stand outside the order. Static and dynamic imports, re-exports,
// vi.mock paths and the style sheet's @import are checked; packages are not.
// Usage: node scripts/check_layers.mjs [ROOT]   (ROOT defaults to the repository; its test passes a copy)
import { readdirSync, readFileSync, existsSync, statSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root =
  process.argv[2] ?? join(fileURLToPath(new URL(".", import.meta.url)), "..");

const subsystems = new Set(["schedule", "focus", "calendar", "startup"]);
const backends = ["shell/linux", "shell/memory", "shell/qt"];
const rules = {
  shell: new Set(),
  "shell/linux": new Set(["shell"]),
  "shell/memory": new Set(["shell", "shell/linux"]),
  "shell/qt": new Set(["shell", "shell/linux"]),
  commands: new Set(["shell"]),
  frame: new Set(["commands", "shell", "shell/linux", ...subsystems]),
  program: new Set(["config", "frame", "commands", "shell", ...backends, ...subsystems]),
  config: new Set(["shell", "commands"]),
  engine: new Set(["shell", "shell/linux"]),
};
for (const s of subsystems)
  rules[s] = new Set(["commands", "shell", "shell/linux", ...subsystems]);

// The folder of a file ("src/focus/x.cpp", "config/x.h") or of an include ("focus/x.h", "config/x.h");
// null for anything else (generated headers, tests).
function layerOf(path, isFile) {
  const parts = path.split("/");
  if (parts[0] === "config" && parts.length > 1) return "config";
  const [folder, sub] = isFile ? [parts[1], parts[2]] : [parts[0], parts[1]];
  const depth = isFile ? parts.length - 1 : parts.length;
  if (isFile ? parts[0] !== "src" || parts.length <= 2 : parts.length <= 1)
    return null;
  if (!isFile && !existsSync(join(root, "src", folder))) return null;
  if (folder === "shell" && depth > 2 && backends.includes(`shell/${sub}`))
    return `shell/${sub}`;
  return folder;
}

function* sources(dir) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) yield* sources(path);
    else if (/\.(cpp|h)$/.test(entry.name)) yield path;
  }
}

const problems = [];
for (const top of ["src", "config"]) {
  if (!existsSync(join(root, top))) continue;
  for (const path of sources(join(root, top))) {
    const file = relative(root, path).split("\\").join("/");
    const from = layerOf(file, true);
    if (from === null) continue;
    if (!rules[from]) {
      problems.push(
        `${file}: unknown folder src/${from} (add it to scripts/check_layers.mjs)`,
      );
      continue;
    }
    readFileSync(path, "utf8")
      .split("\n")
      .forEach((line, i) => {
        const m = /^\s*#\s*include\s*"([^"]+)"/.exec(line);
        if (!m) return;
        const to = layerOf(m[1], false);
        if (to === null || to === from || rules[from].has(to)) return;
        problems.push(`${file}:${i + 1}: ${from} may not include ${m[1]}`);
      });
  }
}

// The page set: the folder's place in the order (0 at the bottom), or "root" for web/'s own modules.
const pageOrder = [
  "frame",
  "prayer",
  "backgrounds",
  "strict",
  "settings",
  "app",
];
const web = join(root, "web");

function pageLayerOf(path) {
  const rel = relative(web, path).split("\\").join("/");
  if (rel.startsWith("..")) return null;
  const parts = rel.split("/");
  if (parts.length === 1)
    return /\.(ts|tsx)$/.test(rel) && !/\.config\.ts$/.test(rel)
      ? "root"
      : null;
  return parts[0];
}

function* pageSources(dir) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    if (entry.name === "node_modules") continue;
    const path = join(dir, entry.name);
    if (entry.isDirectory()) yield* pageSources(path);
    else if (/\.(ts|tsx|mjs|js|css)$/.test(entry.name)) yield path;
  }
}

function resolveImport(from, spec) {
  const base = resolve(dirname(from), spec);
  for (const ext of ["", ".ts", ".tsx", ".mjs", ".js", ".css", "/index.ts"]) {
    const path = base + ext;
    if (existsSync(path) && statSync(path).isFile()) return path;
  }
  return base;
}

const importPattern =
  /\b(?:from|import)\s*\(?\s*(['"])(\.{1,2}\/[^'"\n]*)\1|\bvi\.(?:mock|doMock|importActual)\s*(?:<[^>]*>)?\(\s*(['"])(\.{1,2}\/[^'"\n]*)\3|@import\s+(?:url\()?(['"])(\.{1,2}\/[^'"\n]*)\5/g;

if (existsSync(web)) {
  for (const path of pageSources(web)) {
    const file = relative(root, path).split("\\").join("/");
    const from = pageLayerOf(path);
    if (from === null || from === "root") continue;
    if (!pageOrder.includes(from)) {
      problems.push(
        `${file}: unknown folder web/${from} (add it to scripts/check_layers.mjs)`,
      );
      continue;
    }
    const text = readFileSync(path, "utf8");
    for (const m of text.matchAll(importPattern)) {
      const spec = m[2] ?? m[4] ?? m[6];
      const to = pageLayerOf(resolveImport(path, spec));
      if (to === null || to === from) continue;
      if (to !== "root" && pageOrder.indexOf(to) < pageOrder.indexOf(from))
        continue;
      const line = text.slice(0, m.index).split("\n").length;
      problems.push(`${file}:${line}: ${from} may not import ${spec}`);
    }
  }
}

if (problems.length > 0) {
  for (const p of problems) console.error(p);
  console.error(
    "layering: wrong includes or imports (see docs/CONTRIBUTING.md)",
  );
  process.exit(1);
}
console.log("layering: ok");
