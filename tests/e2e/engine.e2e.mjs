// The prayer-time engine's worked examples, run inside the program's own web engine. That engine's
// Intl time-zone rules are from 2022 (Cairo's summer time since 2023 is unknown to it), so this is
// where a zone query that slipped past our own zone table would show. The table is bundled here,
// for this test only; the page bundle carries none of it.
import assert from "node:assert/strict";
import { test } from "node:test";

import { bundleScript } from "./lib/bundle.mjs";
import { start } from "./lib/harness.mjs";

test("the engine table passes in the real web engine, in every kind of window", async () => {
  const code = await bundleScript(
    "prayer/test-support/engine-cases.ts",
    "SalvekEngineCases",
  );
  // Evaluated as a DevTools expression, which the page's content policy does not govern.
  const expression = `(() => { ${code}\n; return SalvekEngineCases.runEngineCases(); })()`;
  const app = await start();
  try {
    for (const label of ["main", "ring"]) {
      const report = await app.evaluate(label, expression);
      assert.deepEqual(report.failures, [], label);
      assert.ok(
        report.checked > 100,
        `${label}: ${report.checked} entries compared`,
      );
    }
    // The table passing means nothing if this engine were not the one with old zone rules:
    // record what its own Intl says for Cairo on 1 July 2025 (the right offset is +03:00).
    const engineCairo = await app.evaluate("main", () =>
      new Intl.DateTimeFormat("en", {
        timeZone: "Africa/Cairo",
        timeZoneName: "shortOffset",
      }).format(Date.UTC(2025, 6, 1)),
    );
    console.log(
      `engine: ${await app.evaluate("main", () => navigator.userAgent)}; its own Intl gives Cairo on 2025-07-01: ${engineCairo}`,
    );
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
