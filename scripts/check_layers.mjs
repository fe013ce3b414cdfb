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
//   subsystems       src/commands, src/shell, src/shell/linux, the subsystems below them; never src/frame
//   src/frame        subsystems, src/commands, src/shell, src/shell/linux
//   src/program      everything; the only folder of src/ that includes config/ or a shell backend
//   src/engine       src/shell, src/shell/linux (the engine's helper program, beside the program)
//   config/          src/shell, src/commands (the types and labels its tables are written in)
//
// The subsystems include no other subsystem but in this order (one way only, so no circle can close):
//
//   schedule -> focus
//
// Project headers are included in quotes; a project folder in angle brackets is refused. System and
// generated headers are not checked.
//
// The page set's layering is in scripts/web_layers.mjs (the lint rule of web/eslint.config.js reads it
// too): static and dynamic imports, re-exports, vi.mock paths and the style sheet's @import are checked;
// packages are not.
// Usage: node scripts/check_layers.mjs [ROOT]   (ROOT defaults to the repository; its test passes a copy)
import { readdirSync, readFileSync, existsSync } from "node:fs";
import { join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import {
  pageImportProblem,
  pageLayerOf,
  pageOrder,
  resolveImport,
} from "./web_layers.mjs";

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
const subsystemOrder = { schedule: ["focus"], focus: [], calendar: [], startup: [] };
for (const s of subsystems)
  rules[s] = new Set(["commands", "shell", "shell/linux", ...subsystemOrder[s]]);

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
        const angled = /^\s*#\s*include\s*<([^>]+)>/.exec(line);
        if (angled && layerOf(angled[1], false) !== null) {
          problems.push(
            `${file}:${i + 1}: ${from} may not include <${angled[1]}> (a project header: in quotes)`,
          );
          return;
        }
        const m = /^\s*#\s*include\s*"([^"]+)"/.exec(line);
        if (!m) return;
        const to = layerOf(m[1], false);
        if (to === null || to === from || rules[from].has(to)) return;
        problems.push(`${file}:${i + 1}: ${from} may not include ${m[1]}`);
      });
  }
}

const web = join(root, "web");
const pageRel = (path) => relative(web, path).split("\\").join("/");

function* pageSources(dir) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    if (entry.name === "node_modules") continue;
    const path = join(dir, entry.name);
    if (entry.isDirectory()) yield* pageSources(path);
    else if (/\.(ts|tsx|mjs|js|css)$/.test(entry.name)) yield path;
  }
}

const importPattern =
  /\b(?:from|import)\s*\(?\s*(['"])(\.{1,2}\/[^'"\n]*)\1|\bvi\.(?:mock|doMock|importActual)\s*(?:<[^>]*>)?\(\s*(['"])(\.{1,2}\/[^'"\n]*)\3|@import\s+(?:url\()?(['"])(\.{1,2}\/[^'"\n]*)\5/g;

if (existsSync(web)) {
  for (const path of pageSources(web)) {
    const file = relative(root, path).split("\\").join("/");
    const from = pageLayerOf(pageRel(path));
    if (from === null) continue;
    if (from !== "root" && !pageOrder.includes(from)) {
      problems.push(
        `${file}: unknown folder web/${from} (add it to scripts/web_layers.mjs)`,
      );
      continue;
    }
    const text = readFileSync(path, "utf8");
    for (const m of text.matchAll(importPattern)) {
      const spec = m[2] ?? m[4] ?? m[6];
      const why = pageImportProblem(
        pageRel(path),
        pageRel(resolveImport(path, spec)),
      );
      if (why === null) continue;
      const line = text.slice(0, m.index).split("\n").length;
      problems.push(`${file}:${line}: ${from} may not import ${spec} (${why})`);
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
