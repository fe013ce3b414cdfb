// A later launch of the program beside a running one (the hand-over, a refusal): it is expected to end
// by itself.
import { spawn } from "node:child_process";
import path from "node:path";

import { repoRoot } from "./harness.mjs";

export const program =
  process.env.SALVEK_E2E_PROGRAM ??
  path.join(repoRoot, "build", "test", "salvek");

/** Runs the program again with `env`; resolves with { code, output, ms }. */
export function launch(env, args = []) {
  const started = Date.now();
  return new Promise((resolve, reject) => {
    const child = spawn(program, args, {
      env,
      stdio: ["ignore", "pipe", "pipe"],
    });
    let output = "";
    child.stdout.on("data", (d) => (output += d));
    child.stderr.on("data", (d) => (output += d));
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error(`the launch did not end:\n${output}`));
    }, 15000);
    child.on("exit", (code) => {
      clearTimeout(timer);
      resolve({ code, output, ms: Date.now() - started });
    });
  });
}
