// The processes below a process, read from /proc.
import fs from "node:fs";

// The processes below the program, from /proc: [{ pid, parent, exe, args }].
export function processTree(root) {
  const all = [];
  for (const name of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, "utf8");
      const parent = Number(
        stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1],
      );
      // The engine rewrites its helpers' command lines into one string.
      const args = fs
        .readFileSync(`/proc/${name}/cmdline`, "utf8")
        .split(/[\0 ]/);
      let exe = "";
      try {
        exe = fs.readlinkSync(`/proc/${name}/exe`);
      } catch {
        // a helper that made itself undumpable hides its executable from other users
      }
      all.push({ pid: Number(name), parent, exe, args });
    } catch {
      // gone meanwhile
    }
  }
  const below = [];
  const next = [root];
  while (next.length) {
    const parent = next.shift();
    for (const p of all.filter((q) => q.parent === parent)) {
      below.push(p);
      next.push(p.pid);
    }
  }
  return below;
}
