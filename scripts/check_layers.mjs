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
// Each include is judged by the file it reaches, as the compiler finds it (the including file's folder,
// then the build's include folders), not by how it is spelled: a header of src/ is spelled from src/, one
// of config/ from the repository, and any other spelling of the same file is refused. src/ and config/
// include nothing else of the tree (never tests/). Project headers are included in quotes; one reached in
// angle brackets is refused. A quoted include that reaches no file must be a header the build generates.
//
// The page set's layering is in scripts/web_layers.mjs (the lint rule of web/eslint.config.js reads it
// too): static and dynamic imports, re-exports, vi.mock paths and the style sheet's @import are checked;
// packages are not.
// Usage: node scripts/check_layers.mjs [ROOT]   (ROOT defaults to the repository; its test passes a copy)
import { readdirSync, readFileSync, existsSync, statSync } from "node:fs";
import { dirname, join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import {
  pageFolderProblem,
  pageImportProblem,
  pageLayerOf,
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

// The folders the compiler searches for a quoted include after the including file's own, in the build's
// order (every target_include_directories under the source tree), and the headers the build generates
// (spelled from its generated/ folder). An include is judged by the file it reaches, whatever its spelling.
function buildFiles() {
  const files = [join(root, "CMakeLists.txt")];
  if (existsSync(join(root, "cmake")))
    for (const name of readdirSync(join(root, "cmake")).sort())
      if (name.endsWith(".cmake")) files.push(join(root, "cmake", name));
  return files.filter((path) => existsSync(path)).map((path) => readFileSync(path, "utf8"));
}
const includeRoots = [];
const generatedHeaders = new Set();
for (const text of buildFiles()) {
  for (const call of text.matchAll(/target_include_directories\s*\(([^)]*)\)/g))
    for (const dir of call[1].matchAll(/"\$\{CMAKE_SOURCE_DIR\}\/?([^"]*)"/g))
      if (!includeRoots.includes(dir[1])) includeRoots.push(dir[1]);
  for (const out of text.matchAll(/\$\{CMAKE_BINARY_DIR\}\/generated\/([^"\s)]+\.h)\b/g))
    generatedHeaders.add(out[1]);
}
if (includeRoots.length === 0 && ["src", "config"].some((top) => existsSync(join(root, top)))) {
  console.error("layering: no include folders found in CMakeLists.txt or cmake/");
  process.exit(1);
}

const isFile = (path) => existsSync(path) && statSync(path).isFile();
const treePath = (path) => relative(root, path).split("\\").join("/");

// The file of the tree a quoted include reaches (the including folder first, then the roots), as a path
// from the repository; null when it reaches none.
function resolveInclude(file, spelled, quoted) {
  const dirs = [...(quoted ? [dirname(file)] : []), ...includeRoots];
  for (const dir of dirs) {
    const path = join(root, dir, spelled);
    if (isFile(path)) return treePath(path);
  }
  return null;
}

// The one spelling of a file of src/ or config/: from src/ for the program's folders, from the repository
// for config/.
const spellingOf = (path) =>
  path.startsWith("src/") ? path.slice("src/".length) : path;

// The folder of a file of src/ ("src/focus/x.cpp" -> "focus", "src/shell/qt/x.h" -> "shell/qt") or
// config/; null for anything else.
function layerOf(path) {
  const parts = path.split("/");
  if (parts[0] === "config" && parts.length > 1) return "config";
  if (parts[0] !== "src" || parts.length <= 2) return null;
  const [folder, sub] = [parts[1], parts[2]];
  if (folder === "shell" && parts.length > 3 && backends.includes(`shell/${sub}`))
    return `shell/${sub}`;
  return folder;
}

// Why a file may not include what a line names, or null when it may.
function includeProblem(file, from, spelled, quoted) {
  const target = resolveInclude(file, spelled, quoted);
  if (!quoted)
    return target === null ? null : "a project header: in quotes";
  if (target === null)
    return generatedHeaders.has(spelled)
      ? null
      : "names no file of the tree nor a generated header";
  const to = layerOf(target);
  if (to === null) return `${target} is outside src/ and config/`;
  if (to !== from && !rules[from].has(to)) return `${target} is in ${to}`;
  const one = spellingOf(target);
  return spelled === one ? null : `spelled another way: write "${one}"`;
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
    const file = treePath(path);
    const from = layerOf(file);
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
        const m = /^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)/.exec(line);
        if (!m) return;
        const quoted = m[1] !== undefined;
        const spelled = m[1] ?? m[2];
        const why = includeProblem(file, from, spelled, quoted);
        if (why === null) return;
        const shown = quoted ? spelled : `<${spelled}>`;
        problems.push(`${file}:${i + 1}: ${from} may not include ${shown} (${why})`);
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
    const unknown = pageFolderProblem(pageRel(path));
    if (unknown !== null) {
      problems.push(`${file}: ${unknown}`);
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
