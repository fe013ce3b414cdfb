// The prayer screen over every built-in look at both sizes (run by hand, not a test): bench/prayer_screen.mjs
// for each look, at 1920 by 1080 and at 3840 by 2160 at scale 1.5, three runs each (A/B: one program
// after the other for each run, so both meet the same load), with the load average printed beside each
// figure. The frames a second of the screen's window do not depend on the load; the CPU does.
//   node bench/looks.mjs [--runs 3] [--looks sage,cream,...,upload-bench] [--sizes fhd,4k] [--seconds 20] [--settle 10]
//                        [--program path] [--before path] (a second program measured beside the first)
//                        [--cpus 4-7] (taskset's list for every run)
//                        [--threads] (below each figure, the threads that took the most of it)
//                        [--shots folder] (the first run's screenshots, folder/look-size-program/)
import { execFile } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

import { builtInLooks, flag, loadAverage, option } from "./lib.mjs";

const run = promisify(execFile);
const here = path.dirname(fileURLToPath(import.meta.url));
// The built-in looks and an upload: a photograph-like picture the bench makes and stores (bench/lib.mjs).
const allLooks = [...builtInLooks, "upload-bench"];
const sizes = {
  fhd: ["--screen", "1920x1080x24"],
  "4k": ["--screen", "3840x2160x24", "--env", "QT_SCALE_FACTOR=1.5"],
};
const looks = option("looks", allLooks.join(",")).split(",");
const sizeNames = option("sizes", "fhd,4k").split(",");
const runs = Number(option("runs", 3));
const cpus = option("cpus", "4-7");
const programs = [["this", option("program", "")]];
if (option("before", "")) programs.push(["before", option("before", "")]);

async function measure(look, size, program, shots) {
  const args = [
    path.join(here, "prayer_screen.mjs"),
    "--background",
    look,
    ...sizes[size],
    "--seconds",
    option("seconds", "20"),
    "--settle",
    option("settle", "10"),
  ];
  if (program) args.push("--program", program);
  if (shots) args.push("--shots", shots);
  const loadBefore = loadAverage();
  const { stdout } = await run(
    "taskset",
    ["-c", cpus, process.execPath, ...args],
    {
      maxBuffer: 1 << 24,
    },
  );
  const cpu = /^CPU ([\d.]+) %/m.exec(stdout)?.[1] ?? "?";
  const pss = /sum of PSS: (\d+) MiB/.exec(stdout)?.[1] ?? "?";
  const big = size === "fhd" ? "1920x1080" : "3840x2160";
  const frames =
    new RegExp(`^\\s*${big}\\s+([\\d.]+) frames/s`, "m").exec(stdout)?.[1] ??
    "?";
  const threads = [...stdout.matchAll(/^ {2}(\S.*? +[\d.]+ %) /gm)]
    .slice(0, 5)
    .map((m) => m[1].replace(/ {2,}/g, " "));
  return { cpu, pss, frames, load: loadBefore, threads };
}

console.log(
  "look       size  program  run  CPU %   PSS MiB  frames/s  load (1, 5, 15 min)",
);
for (const size of sizeNames)
  for (const look of looks)
    for (let r = 1; r <= runs; r += 1)
      for (const [name, program] of programs) {
        const shots =
          r === 1 && option("shots", "")
            ? path.join(option("shots", ""), `${look}-${size}-${name}`)
            : "";
        const m = await measure(look, size, program, shots);
        console.log(
          `${look.padEnd(12)} ${size.padEnd(5)} ${name.padEnd(8)} ${String(r).padEnd(4)} ${m.cpu.padStart(6)}  ${m.pss.padStart(7)}  ${m.frames.padStart(8)}  ${m.load}`,
        );
        if (flag("threads")) console.log(`    ${m.threads.join(", ")}`);
      }
