#!/usr/bin/env node
// The host's include layering. Each folder may include only itself and the folders listed for it:
//
//   config/ -> src/lib -> src/frame -> subsystems -> src/commands -> src/shell
//
//   src/shell       nothing outside src/shell (identity, windows, assets, permissions reach it as values)
//   src/commands    src/shell
//   subsystems      src/commands, src/shell, other subsystems; never src/frame
//   src/frame       subsystems, src/commands, src/shell
//   src/lib         everything; the only folder of src/ that includes config/
//   src/engine      src/shell (the engine's helper program: its own executable, beside the program)
//   config/         src/shell, src/commands (the types and labels its tables are written in)
//
// Only quoted includes of project folders are checked; system and generated headers are not.
// Usage: node scripts/check_layers.mjs [ROOT]   (ROOT defaults to the repository; its test passes a copy)
import { readdirSync, readFileSync, existsSync } from "node:fs";
import { join, relative } from "node:path";
import { fileURLToPath } from "node:url";

const root =
  process.argv[2] ?? join(fileURLToPath(new URL(".", import.meta.url)), "..");

const subsystems = new Set(["schedule", "focus", "calendar", "startup"]);
const rules = {
  shell: new Set(),
  commands: new Set(["shell"]),
  frame: new Set(["commands", "shell", ...subsystems]),
  lib: new Set(["config", "frame", "commands", "shell", ...subsystems]),
  config: new Set(["shell", "commands"]),
  engine: new Set(["shell"]),
};
for (const s of subsystems)
  rules[s] = new Set(["commands", "shell", ...subsystems]);

// The folder of a file ("src/focus/x.cpp", "config/x.h") or of an include ("focus/x.h", "config/x.h");
// null for anything else (generated headers, tests).
function layerOf(path, isFile) {
  const parts = path.split("/");
  if (parts[0] === "config" && parts.length > 1) return "config";
  if (isFile) return parts[0] === "src" && parts.length > 2 ? parts[1] : null;
  return parts.length > 1 && existsSync(join(root, "src", parts[0]))
    ? parts[0]
    : null;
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

if (problems.length > 0) {
  for (const p of problems) console.error(p);
  console.error("layering: wrong includes (see docs/CONTRIBUTING.md)");
  process.exit(1);
}
console.log("layering: ok");
