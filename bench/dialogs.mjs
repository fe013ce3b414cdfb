// The states a user sits in over the prayer screen (run by hand, not a test): the unlock challenge open with
// its input focused, the record dialog open over the screen, and the pause window of a running unlock.
// Each state is set up over the DevTools port (the screen of an adhan two minutes past, over the chosen
// background), then with DevTools detached and after the settling: CPU by thread of the whole tree, the sum
// of PSS and the frames each window puts on the screen; three runs of each state, the load average printed
// beside each, the build before measured in the same series with `--before`.
//   node bench/dialogs.mjs [--states challenge,record,pause] [--runs 3] [--seconds 20] [--settle 8]
//                          [--background aurora18] [--still] (the drift off) [--method digits] (the challenge: confirm, digits, word)
//                          [--program path] [--before path]
//                          [--shots folder] (a screenshot of the whole desktop of each state and run)
//                          [--series N] (N screenshots a quarter second apart instead of one)
//                          [--eval code] (run in the main page once the state stands: a lever tried by hand)
//                          [--verbose 1] (each run's threads and windows)
//                          [--probe] (prints what changes in the main page's DOM over 5 s, with --one)
//                          [--one state] (one state of one program, printed whole: used by the series)
import { execFile } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

import { makeEnvironmentDirs, waitFor } from "../tests/e2e/lib/harness.mjs";
import {
  ensureWebSocket,
  flag,
  loadAverage,
  openProgram,
  option,
  prayerScreenShown,
  seedPrayerScreen,
  startDesktop,
  printStateReadings,
} from "./lib.mjs";

const execFileP = promisify(execFile);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const here = path.dirname(fileURLToPath(import.meta.url));

const inMain = (pages, selector) =>
  waitFor(
    selector,
    () =>
      pages.main.evaluate((s) => document.querySelector(s) !== null, selector),
    20_000,
  );
const click = (page, selector) =>
  page.evaluate((s) => {
    document.querySelector(s).click();
  }, selector);

/** Sets `state` up over the screen the pages show; resolves once it stands. */
const setUp = {
  async challenge(pages) {
    await click(pages.main, ".strict-final-open:not([disabled])");
    await inMain(pages, ".strict-final-challenge");
    if (option("method", "digits") !== "confirm")
      await inMain(pages, ".strict-final-challenge input");
    // A user sits in the focused input: the caret blinks there.
    await pages.main.evaluate(() =>
      document.querySelector(".strict-final-challenge input")?.focus(),
    );
  },
  async record(pages, plan) {
    // Opened from the screen's question (shown when the adhan came before the screen) when it asks,
    // else from the record button, which opens five minutes after the screen shows: the stored session
    // is moved back.
    const asked = await pages.main.evaluate(
      () =>
        document.querySelector(
          ".strict-final-arrival .strict-final-primary",
        ) !== null,
    );
    if (asked) {
      await click(pages.main, ".strict-final-arrival .strict-final-primary");
      await inMain(pages, ".prayer-entry-dialog");
      return;
    }
    await pages.main.evaluate((key) => {
      const all = JSON.parse(
        localStorage.getItem("salvek.strictFinalSessions"),
      );
      all[key].shownAt -= 300_000;
      localStorage.setItem("salvek.strictFinalSessions", JSON.stringify(all));
    }, plan);
    await pages.main.reload();
    await prayerScreenShown(pages.main);
    await inMain(pages, ".strict-final-record:not([disabled])");
    await click(pages.main, ".strict-final-record");
    await inMain(pages, ".prayer-entry-dialog");
  },
  async pause(pages) {
    await setUp.challenge(pages);
    // The challenge passed as a user passes it: the shown code typed into the input, or only the button.
    await pages.main.evaluate(() => {
      const input = document.querySelector(".strict-final-challenge input");
      if (input) {
        const word = input.getAttribute("dir") === "rtl";
        const code = document.querySelector(".strict-final-code").textContent;
        const setter = Object.getOwnPropertyDescriptor(
          HTMLInputElement.prototype,
          "value",
        ).set;
        setter.call(input, word ? code : code.replace(/\D/g, ""));
        input.dispatchEvent(new Event("input", { bubbles: true }));
      }
    });
    await inMain(
      pages,
      ".strict-final-challenge button[type=submit]:not([disabled])",
    );
    await click(pages.main, ".strict-final-challenge button[type=submit]");
    await waitFor(
      "the pause window's strip",
      () =>
        pages.pause.evaluate(
          () => document.querySelector(".pause-strip") !== null,
        ),
      20_000,
    );
  },
};

async function one(state) {
  const seconds = Number(option("seconds", 20));
  const dirs = makeEnvironmentDirs();
  const desktop = await startDesktop(dirs);
  let child;
  try {
    let client;
    let pages;
    ({ child, client, pages } = await openProgram(desktop));
    await seedPrayerScreen(pages, {
      background: option("background", "aurora18"),
    });
    await pages.main.evaluate(() =>
      window.__SALVEK_BRIDGE__.invoke(
        "__test_hold_adhan",
        JSON.stringify({ held: false }),
      ),
    );
    // The stored settings must hold through the reload (a page saving its own copy meanwhile puts
    // them back): written again until they do, since a run over the wrong challenge measures nothing asked.
    const method = option("method", "digits");
    for (let attempt = 1; ; attempt += 1) {
      await pages.main.evaluate(
        ([method, motion]) => {
          const config = JSON.parse(localStorage.getItem("salvek.config"));
          localStorage.setItem(
            "salvek.config",
            JSON.stringify({
              ...config,
              strictFinalMethod: method,
              strictFinalBackgroundMotion: motion,
            }),
          );
          if (!motion) {
            const library = JSON.parse(
              localStorage.getItem("salvek.finalBackgroundLibrary"),
            );
            localStorage.setItem(
              "salvek.finalBackgroundLibrary",
              JSON.stringify({ ...library, motion: false, forceMotion: false }),
            );
          }
        },
        [option("method", "digits"), !flag("still")],
      );
      await pages.main.reload();
      await prayerScreenShown(pages.main);
      const stored = await pages.main.evaluate(
        () =>
          JSON.parse(localStorage.getItem("salvek.config")).strictFinalMethod,
      );
      if (stored === method) break;
      if (attempt === 3)
        throw new Error(`the challenge stays ${stored}, not ${method}`);
    }
    const plan = await pages.main.evaluate(
      () =>
        Object.keys(
          JSON.parse(localStorage.getItem("salvek.strictFinalSessions")),
        )[0],
    );
    await setUp[state](pages, plan);
    if (option("eval", ""))
      await pages.main.evaluate(`() => { ${option("eval", "")} }`);
    client.close();
    await sleep(Number(option("settle", 8)) * 1000);
    const shots = option("shots", "");
    if (shots) {
      fs.mkdirSync(shots, { recursive: true });
      // One shot, or `--series N` of them a quarter second apart (the caret's blink, the count's turns).
      const count = Number(option("series", 1));
      for (let i = 0; i < count; i += 1) {
        const started = Date.now();
        const name =
          count > 1
            ? `${state}-${option("tag", "run")}-${i}`
            : `${state}-${option("tag", "run")}`;
        await execFileP(
          "import",
          ["-window", "root", path.join(shots, `${name}.png`)],
          {
            env: desktop.env,
          },
        );
        if (i + 1 < count)
          await sleep(Math.max(0, 250 - (Date.now() - started)));
      }
    }
    await printStateReadings(desktop, child.pid, seconds);
  } finally {
    child?.kill("SIGTERM");
    await sleep(1000);
    desktop.stop();
    fs.rmSync(dirs.root, { recursive: true, force: true, maxRetries: 10 });
  }
}

await ensureWebSocket();
if (option("one", "")) {
  await one(option("one", ""));
  process.exit(0);
}

// The series: each run of each state in a process of its own, the program then the build before.
const states = option("states", "challenge,record,pause").split(",");
const runs = Number(option("runs", 3));
const programs = [["this", option("program", "")]];
if (option("before", "")) programs.push(["before", option("before", "")]);
const passOn = [
  "seconds",
  "settle",
  "background",
  "method",
  "shots",
  "series",
  "eval",
].flatMap((name) => (option(name, "") ? [`--${name}`, option(name, "")] : []));
console.log(
  "state      program  run  CPU %   PSS MiB  frames/s (window: size)           load (1, 5, 15 min)",
);
for (const state of states)
  for (let r = 1; r <= runs; r += 1)
    for (const [name, program] of programs) {
      const loadBefore = loadAverage();
      const args = [
        "--experimental-websocket",
        "--no-warnings",
        path.join(here, "dialogs.mjs"),
        "--one",
        state,
        "--tag",
        `${name}-${r}`,
        ...passOn,
        ...(flag("still") ? ["--still"] : []),
        ...(program ? ["--program", program] : []),
      ];
      // (a run whose state could not be set up is run again, up to three times)
      let stdout = "";
      for (let attempt = 1; !stdout; attempt += 1) {
        try {
          ({ stdout } = await execFileP(process.execPath, args, {
            maxBuffer: 1 << 24,
          }));
        } catch (e) {
          if (attempt === 3) throw e;
        }
      }
      const cpu = /^CPU ([\d.]+) %/m.exec(stdout)?.[1] ?? "?";
      const pss = /sum of PSS: (\d+) MiB/.exec(stdout)?.[1] ?? "?";
      const frames = [
        ...stdout.matchAll(/^\s*(\d+x\d+)\s+([\d.]+) frames\/s/gm),
      ]
        .map(([, size, f]) => `${f} (${size})`)
        .join(", ");
      console.log(
        `${state.padEnd(10)} ${name.padEnd(8)} ${String(r).padEnd(4)} ${cpu.padStart(6)}  ${pss.padStart(7)}  ${frames.padEnd(34)} ${loadBefore}`,
      );
      if (option("verbose", "")) console.log(stdout);
    }
