// Where the renderer's memory goes (run by hand, not a test): the test build on a virtual desktop, the
// quiet place stored, the onboarding tour done, then, after settling with DevTools detached:
//   - PSS of each process kind, and the renderer's own: private, files, shared memory (in software
//     compositing the tiles of each page's layers, mapped by the host too), the malloc heap, and the
//     anonymous memory of each cage or pool the engine reserves (4 GiB: V8's heap and Oilpan's; 16 GiB:
//     PartitionAlloc), told apart by their 4 GiB-aligned addresses,
//   - the isolate's heap and the renderer's document counters, and with --verbose what each page loaded.
// PSS of files moves with whatever else on the machine maps the same libraries; private and anonymous
// memory does not. (A memory-infra dump over the DevTools port ends this engine's host process, with
// any level of detail, so the allocators are read from the mappings instead.)
//   node bench/renderer.mjs [--runs 3] [--settle 8] [--state open|hidden|shown-then-hidden]
//                           [--tour] (the fresh profile's onboarding tour left open) [--program path]
//                           [--env NAME=VALUE]... [--json] [--verbose]
import { spawn } from "node:child_process";
import fs from "node:fs";

import {
  freePort,
  makeEnvironmentDirs,
  waitFor,
} from "../tests/e2e/lib/harness.mjs";
import { loadAdhanHelper } from "../tests/e2e/lib/bundle.mjs";
import {
  connectToPages,
  ensureWebSocket,
  envOptions,
  option,
  programOption,
  startDesktop,
  track,
  tree,
} from "./lib.mjs";

await ensureWebSocket();

const argv = process.argv.slice(2);
const runs = Number(option("runs", 3));
const settleMs = Number(option("settle", 8)) * 1000;
const state = option("state", "open");
const asJson = argv.includes("--json");
const verbose = argv.includes("--verbose");
const extraEnv = envOptions();
const program = programOption();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const mib = (bytes) => bytes / 1048576;

const typeOf = (pid) => {
  try {
    const text = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8");
    return /--type=([^\0\s]+)/.exec(text)?.[1] ?? "zygote";
  } catch {
    return "?";
  }
};
const kindOf = (pid, root) => (pid === root ? "host" : typeOf(pid));

// smaps of one process: PSS by what backs each mapping (bytes). Anonymous memory is told apart by the
// reservation it lies in: the engine reserves 4 GiB cages (V8's pointer-compression cage, Oilpan's heap)
// and 16 GiB pools (PartitionAlloc), found as runs of mappings under one 4 GiB-aligned prefix.
function smapsOf(pid) {
  const maps = [];
  let cur = null;
  for (const line of fs
    .readFileSync(`/proc/${pid}/smaps`, "utf8")
    .split("\n")) {
    const head = /^([0-9a-f]+)-([0-9a-f]+) \S+ \S+ \S+ \d+\s*(.*)$/.exec(line);
    if (head) {
      cur = {
        start: BigInt(`0x${head[1]}`),
        end: BigInt(`0x${head[2]}`),
        name: head[3],
        pss: 0,
      };
      maps.push(cur);
      continue;
    }
    const pss = /^Pss:\s+(\d+) kB/.exec(line);
    if (pss && cur) cur.pss = Number(pss[1]) * 1024;
    const own = /^Private_(?:Clean|Dirty):\s+(\d+) kB/.exec(line);
    if (own && cur) cur.private = (cur.private ?? 0) + Number(own[1]) * 1024;
  }
  const out = {
    total: 0,
    private: 0,
    file: 0,
    shmem: 0,
    heap: 0,
    stack: 0,
    cages: {},
    otherAnon: 0,
  };
  const prefixes = new Map();
  for (const m of maps) {
    out.total += m.pss;
    out.private += m.private ?? 0;
    const name = m.name;
    if (name === "[heap]") out.heap += m.pss;
    else if (name.startsWith("[stack")) out.stack += m.pss;
    else if (/^\/dev\/shm\/|^\/memfd:|^\/SYSV/.test(name)) out.shmem += m.pss;
    else if (name.startsWith("/")) out.file += m.pss;
    else if (name.startsWith("[")) out.otherAnon += m.pss;
    else {
      const prefix = m.start >> 32n;
      const p = prefixes.get(prefix) ?? { pss: 0, reserved: 0n };
      p.pss += m.pss;
      p.reserved += m.end - m.start;
      prefixes.set(prefix, p);
    }
  }
  for (const [prefix, p] of prefixes) {
    const gib = Number(p.reserved >> 30n);
    if (gib >= 4) out.cages[`${prefix.toString(16)} (${gib} GiB)`] = p.pss;
    else out.otherAnon += p.pss;
  }
  return out;
}

function processFigures(root) {
  const byKind = {};
  let renderer = null;
  for (const pid of tree(root)) {
    try {
      const s = smapsOf(pid);
      const kind = kindOf(pid, root);
      byKind[kind] = (byKind[kind] ?? 0) + s.total;
      if (kind === "renderer") renderer = { pid, ...s };
    } catch {
      /* gone meanwhile */
    }
  }
  return { byKind, renderer };
}

// The isolate's heap and the renderer's document counters (both the whole renderer's), and what the page
// itself loaded: font faces, resources by kind, pictures and their drawn sizes.
async function pageFigures(page) {
  const send = (m, p) => page.socket.send(m, p);
  const heap = await send("Runtime.getHeapUsage");
  const dom = await send("Memory.getDOMCounters");
  const own = await page.evaluate(() => ({
    nodes: document.getElementsByTagName("*").length,
    fonts: [...document.fonts]
      .filter((f) => f.status === "loaded")
      .map((f) => `${f.family.replaceAll('"', "")} ${f.weight}`),
    resources: performance
      .getEntriesByType("resource")
      .map((r) => `${r.name.replace(/^.*\//, "")} ${r.decodedBodySize}`),
    images: [...document.images].map(
      (i) =>
        `${i.currentSrc.replace(/^.*\//, "").slice(0, 40)} ${i.naturalWidth}x${i.naturalHeight} drawn ${i.width}x${i.height}`,
    ),
    height: document.documentElement.scrollHeight,
  }));
  return { usedSize: heap.usedSize, totalSize: heap.totalSize, ...dom, own };
}

const TOUR_DONE =
  "try { if (!localStorage.getItem('salvek.onboarding.v1')) localStorage.setItem('salvek.onboarding.v1', " +
  "JSON.stringify({ status: 'skipped', at: 0 })); } catch (e) {}";
const { configWithDhuhrAt } = await loadAdhanHelper();
const invoke = (page, name, args = {}) =>
  page.evaluate(
    ([n, a]) => window.__SALVEK_BRIDGE__.invoke(n, JSON.stringify(a)),
    [name, args],
  );

async function oneRun(desktop) {
  const port = await freePort();
  const env = {
    ...desktop.env,
    SALVEK_TEST_HOLD_REMINDERS: "1",
    SALVEK_TEST_HOLD_ADHAN: "1",
    SALVEK_DEVTOOLS_PORT: String(port),
    // The onboarding tour of a fresh profile done, as on every day after the first (its overlay is a
    // layer of the window's size), unless --tour.
    ...(argv.includes("--tour") ? {} : { SALVEK_TEST_PAGE_SCRIPT: TOUR_DONE }),
    ...extraEnv,
  };
  const child = track(
    spawn(program, [], { env, stdio: ["ignore", "ignore", "inherit"] }),
  );
  child.on("exit", (code, signal) => {
    if (!stopping) console.error(`the program ended early: ${signal ?? code}`);
  });
  let stopping = false;
  try {
    let { client, targets } = await connectToPages(port);
    let pages = Object.fromEntries(
      Object.entries(targets).map(([l, t]) => [l, client.page(t)]),
    );
    await pages.main.waitForLoad();
    const { config } = configWithDhuhrAt(Date.now() + 2 * 3_600_000);
    await pages.ring.evaluate(
      (c) => localStorage.setItem("salvek.config", JSON.stringify(c)),
      config,
    );
    await pages.main.reload();
    if (state !== "hidden")
      await invoke(pages.main, "__test_tray_menu", { id: "show" });
    if (state === "shown-then-hidden") {
      client.close();
      await sleep(3000);
      ({ client, targets } = await connectToPages(port));
      pages = Object.fromEntries(
        Object.entries(targets).map(([l, t]) => [l, client.page(t)]),
      );
      await invoke(pages.main, "hide_main");
    }
    if (state === "hidden") await invoke(pages.main, "hide_main");
    client.close();
    await sleep(settleMs);
    const processes = processFigures(child.pid);
    ({ client, targets } = await connectToPages(port));
    if (process.env.PM_HOLD) {
      console.error(
        `holding: renderer ${processes.renderer?.pid}, port ${port}`,
      );
      await sleep(Number(process.env.PM_HOLD) * 1000);
    }
    const perPage = {};
    for (const [label, t] of Object.entries(targets))
      perPage[label] = await pageFigures(client.page(t));
    client.close();
    return { processes, perPage };
  } finally {
    stopping = true;
    child.kill("SIGTERM");
    await new Promise((r) => child.on("exit", r));
  }
}

function print(result, i) {
  const { processes, perPage } = result;
  console.log(`run ${i + 1}`);
  console.log(
    `  PSS: ${Object.entries(processes.byKind)
      .map(([k, v]) => `${k} ${mib(v).toFixed(1)}`)
      .join(", ")} MiB`,
  );
  const r = processes.renderer;
  if (r)
    console.log(
      `  renderer PSS ${mib(r.total).toFixed(1)} (private ${mib(r.private).toFixed(1)}): files ${mib(r.file).toFixed(1)}, shared memory ${mib(r.shmem).toFixed(1)}, malloc heap ${mib(r.heap).toFixed(1)}, ${Object.entries(
        r.cages,
      )
        .map(([k, v]) => `cage ${k} ${mib(v).toFixed(1)}`)
        .join(", ")}, other anonymous ${mib(r.otherAnon).toFixed(1)} MiB`,
    );
  const one = Object.values(perPage)[0];
  if (one)
    console.log(
      `  (one renderer: V8 heap used ${mib(one.usedSize).toFixed(2)} of ${mib(one.totalSize).toFixed(2)} MiB, documents ${one.documents}, nodes ${one.nodes}, listeners ${one.jsEventListeners})`,
    );
  if (verbose)
    for (const [label, p] of Object.entries(perPage))
      console.log(
        `  ${label}: ${p.own.nodes} elements, height ${p.own.height}; fonts ${p.own.fonts.join(", ")}; resources ${p.own.resources.join(", ")}; images ${p.own.images.join(", ")}`,
      );
}

if (!fs.existsSync(program))
  throw new Error(`${program} is missing: run scripts/build.sh`);
const dirs = makeEnvironmentDirs();
const desktop = await startDesktop(dirs);
const results = [];
try {
  for (let i = 0; i < runs; i += 1) {
    const result = await oneRun(desktop);
    results.push(result);
    if (!asJson) print(result, i);
  }
  if (asJson) console.log(JSON.stringify(results));
} finally {
  desktop.stop();
  fs.rmSync(dirs.root, { recursive: true, force: true, maxRetries: 10 });
}
await waitFor("nothing", async () => true);
process.exit(0);
