// Memory of a process tree as if it were alone on the machine: every resident page of the tree counted
// once and divided among the tree's processes that map it. Plain PSS also divides a page among other
// programs that map it (another instance of the same libraries moves it by tens of MiB). Reads the
// physical page numbers of /proc/<pid>/pagemap, which the kernel gives only to root.
import fs from "node:fs";

// The resident page numbers of one process, by mapping: [{ name, pages: BigUint64Array-like array }].
function residentPages(pid) {
  const smaps = fs.readFileSync(`/proc/${pid}/smaps`, "utf8");
  const ranges = [];
  let current = null;
  for (const line of smaps.split("\n")) {
    const head = /^([0-9a-f]+)-([0-9a-f]+) \S+ \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (head) {
      current = {
        start: parseInt(head[1], 16),
        end: parseInt(head[2], 16),
        name: head[3],
        rss: 0,
      };
      ranges.push(current);
    } else if (current && line.startsWith("Rss:"))
      current.rss = Number(/\d+/.exec(line)[0]);
  }
  const fd = fs.openSync(`/proc/${pid}/pagemap`, "r");
  const out = [];
  try {
    for (const r of ranges) {
      if (r.rss === 0) continue;
      const count = (r.end - r.start) / 4096;
      const buffer = Buffer.alloc(count * 8);
      fs.readSync(fd, buffer, 0, buffer.length, (r.start / 4096) * 8);
      const pages = [];
      for (let i = 0; i < count; i += 1) {
        const entry = buffer.readBigUInt64LE(i * 8);
        if (entry >> 63n) pages.push(entry & ((1n << 55n) - 1n));
      }
      out.push({ name: r.name, pages });
    }
  } finally {
    fs.closeSync(fd);
  }
  return out;
}

// What a mapping is: a library or file by its base name, the heap, anonymous memory, shared memory.
const kindOfMapping = (name) =>
  !name
    ? "anonymous"
    : name.startsWith("[")
      ? name
      : /memfd:|^\/dev\/shm|\(deleted\)$/.test(name)
        ? "shared memory"
        : name.slice(name.lastIndexOf("/") + 1);

/**
 * { kib, byProcess: Map(pid → kib), byMapping: Map(pid → Map(kind → kib)) } for the pids, or null when the
 * page numbers cannot be read (not root: the kernel gives zeros).
 */
export function aloneKib(pids) {
  const perProcess = new Map();
  for (const pid of pids) {
    try {
      perProcess.set(pid, residentPages(pid));
    } catch {
      /* gone meanwhile */
    }
  }
  const sharers = new Map();
  let anyNumber = false;
  for (const mappings of perProcess.values()) {
    const seen = new Set();
    for (const { pages } of mappings)
      for (const p of pages) {
        if (p !== 0n) anyNumber = true;
        if (seen.has(p)) continue;
        seen.add(p);
        sharers.set(p, (sharers.get(p) ?? 0) + 1);
      }
  }
  if (!anyNumber) return null;
  let kib = 0;
  const byProcess = new Map();
  const byMapping = new Map();
  for (const [pid, mappings] of perProcess) {
    const seen = new Set();
    const kinds = new Map();
    let own = 0;
    for (const { name, pages } of mappings) {
      const kind = kindOfMapping(name);
      for (const p of pages) {
        if (seen.has(p)) continue;
        seen.add(p);
        const share = 4 / sharers.get(p);
        own += share;
        kinds.set(kind, (kinds.get(kind) ?? 0) + share);
      }
    }
    kib += own;
    byProcess.set(pid, own);
    byMapping.set(pid, kinds);
  }
  return { kib, byProcess, byMapping };
}
