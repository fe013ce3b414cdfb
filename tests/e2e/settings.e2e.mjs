// The settings page in the real program: every ready city chosen and saved reaches the day page and the
// host's schedule; the online search against a loopback stand-in of the geocoding service (the program
// keeps its real address: the test routes that address to the stand-in) and its offline text; pasted
// coordinates; a faked device position answered through the program's own permission prompt; the open
// tab across a reload; saved places across a restart.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { createServer } from "node:http";
import { after, before, describe, test } from "node:test";

import { start } from "./lib/harness.mjs";
import {
  dateKeyIn,
  dayTimes,
  enter,
  isHidden,
  main,
  onSettings,
  openDay,
  openSettings,
  present,
  press,
  storedConfig,
  text,
  waitUntil,
} from "./lib/settings.mjs";

const GEOCODING = "https://geocoding-api.open-meteo.com";
const PROMPT_TITLE = "ولسك — موقع الجهاز";
const shots = process.env.SALVEK_E2E_SHOTS; // a folder for screenshots to look at, when set

// The stand-in answers like the service: a JSON body with `results`, open to any origin.
const answers = {
  Springfield: {
    results: [
      {
        name: "<b>Springfield</b>",
        country: "United States",
        country_code: "us",
        admin1: "Illinois",
        latitude: 39.80172,
        longitude: -89.64371,
        timezone: "America/Chicago",
        feature_code: "PPLA",
      },
      {
        name: "Illinois",
        country: "United States",
        feature_code: "ADM1",
        latitude: 40,
        longitude: -89,
        timezone: "America/Chicago",
      },
    ],
  },
};

function startStandIn() {
  const requests = [];
  const server = createServer((req, res) => {
    const url = new URL(req.url, "http://stand-in");
    requests.push(url);
    const body =
      url.pathname === "/v1/search"
        ? (answers[url.searchParams.get("name")] ?? {})
        : null;
    res
      .writeHead(body ? 200 : 404, {
        "content-type": "application/json",
        "access-control-allow-origin": "*",
      })
      .end(JSON.stringify(body ?? { error: true }));
  });
  return new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () =>
      resolve({
        url: `http://127.0.0.1:${server.address().port}`,
        requests,
        close: () => new Promise((done) => server.close(done)),
      }),
    ),
  );
}

// The place review's own save: the draft's place becomes the settings at once. (The page's save button
// also asks the host to follow the start-at-login setting first.)
async function savePlace(app, pointer = false) {
  if (pointer) await main(app).click("#saveLocation", { force: true });
  else await press(app, "#saveLocation");
  await waitUntil(
    "the place save",
    async () =>
      (await text(app, ".city-location-status")) === "تم حفظ المكان والمواقيت.",
  );
}

// Today's adhan times as the place review shows them for the draft, by prayer name.
const reviewTimes = (app) =>
  app.evaluate("main", () =>
    Object.fromEntries(
      [...document.querySelectorAll("#cityLocationTimes > span")].map(
        (chip) => {
          const [name, ...time] = chip.textContent.split(" ");
          return [name, time.join(" ")];
        },
      ),
    ),
  );

const names = {
  fajr: "الفجر",
  dhuhr: "الظهر",
  asr: "العصر",
  maghrib: "المغرب",
  isha: "العشاء",
};
describe("settings", () => {
  let app;
  let standIn;

  before(async () => {
    standIn = await startStandIn();
    app = await start();
    // The program's own request to the service goes to the stand-in; a closed stand-in is a refused connection.
    await main(app).route(`${GEOCODING}/**`, async (route) => {
      try {
        const response = await fetch(
          route.request().url().replace(GEOCODING, standIn.url),
        );
        await route.fulfill({
          status: response.status,
          headers: Object.fromEntries(response.headers),
          body: Buffer.from(await response.arrayBuffer()),
        });
      } catch {
        await route.abort("connectionrefused");
      }
    });
    await openSettings(app);
  });

  after(async () => {
    await standIn?.close();
    if (app) assert.equal(await app.stop(), 0);
  });

  test("each ready city can be chosen and saved; the day page and the host's schedule follow", async () => {
    const cities = await app.evaluate("main", () =>
      [...document.querySelectorAll("#settingsCity option")]
        .filter((o) => o.value !== "")
        .map((o) => [o.value, o.textContent]),
    );
    assert.equal(cities.length, 40);
    let schedule = await app.invoke("main", "__test_runtime_schedule");
    let previous = (await storedConfig(app)).city;
    for (const [value, label] of cities) {
      const city = label.split(" — ")[0];
      await enter(app, "#settingsCity", value, "change");
      await waitUntil(
        `${city} in the review`,
        async () => (await text(app, "#cityLocationSummary")) === city,
      );
      const expected = await reviewTimes(app);
      await savePlace(app);
      const config = await storedConfig(app);
      assert.equal(config.city, city);
      await openDay(app);
      assert.equal(await text(app, "#headerLocation"), city);
      const shown = await dayTimes(app, dateKeyIn(config.timeZone));
      assert.ok(
        Object.keys(shown).length > 0,
        `${city}: today's plans on the timeline`,
      );
      for (const [prayer, time] of Object.entries(shown))
        assert.equal(time, expected[names[prayer]], `${city} ${prayer}`);
      if (city !== previous) {
        schedule = await waitUntil(`${city}: the host's schedule`, async () => {
          const events = await app.invoke("main", "__test_runtime_schedule");
          return JSON.stringify(events) !== JSON.stringify(schedule) && events;
        });
      }
      previous = city;
      await openSettings(app);
    }
  });

  test("the open tab is remembered across a reload", async () => {
    await onSettings(app);
    await press(app, "#settings-tab-3");
    await main(app).reload({ waitUntil: "load" });
    await present(app, ".header-context > button");
    await openSettings(app);
    assert.equal(
      await main(app).getAttribute("#settings-tab-3", "aria-selected"),
      "true",
    );
    assert.equal(await isHidden(app, "#settings-panel-3"), false);
    await press(app, "#settings-tab-0");
  });

  test("the online search asks the stand-in and a result sets the place", async () => {
    await onSettings(app);
    await press(app, "#location-method-1");
    await enter(app, "#citySearchQuery", "Springfield");
    await waitUntil(
      "the service's results",
      async () =>
        (await text(app, ".city-search-status")) === "اختار مدينتك من النتائج.",
    );
    const request = standIn.requests.at(-1);
    assert.equal(request.searchParams.get("name"), "Springfield");
    assert.equal(request.searchParams.get("language"), "ar");
    const options = await app.evaluate("main", () =>
      [...document.querySelectorAll("#citySearchResults [role=option]")].map(
        (o) => [o.textContent, o.children.length],
      ),
    );
    // Markup in a name is text; the administrative area is dropped.
    assert.deepEqual(options, [
      ["<b>Springfield</b> — Illinois — United States", 0],
    ]);
    await main(app).click("#citySearchResults [role=option]", { force: true });
    await savePlace(app, true);
    const config = await storedConfig(app);
    assert.deepEqual(
      [
        config.city,
        config.latitude,
        config.longitude,
        config.timeZone,
        config.method,
      ],
      ["<b>Springfield</b>", 39.80172, -89.64371, "America/Chicago", "isna"],
    );
  });

  test("screenshots of each tab and of the search results at 1280x800 and 540 px wide", async () => {
    if (!shots) return; // by hand: SALVEK_E2E_SHOTS=/tmp/shots bash tests/e2e/run.sh tests/e2e/settings.e2e.mjs
    mkdirSync(shots, { recursive: true });
    await onSettings(app);
    const page = main(app);
    const win = await app.waitForMappedWindow("ولسك");
    const tabs = await app.evaluate("main", () =>
      [...document.querySelectorAll('.settings-tabs [role="tab"]')].map(
        (tab) => tab.id,
      ),
    );
    for (const [w, h] of [
      [1280, 800],
      [540, 900],
    ]) {
      await app.x("xdotool", "windowsize", String(win), String(w), String(h));
      await page.waitForFunction((width) => window.innerWidth === width, w);
      for (const tab of tabs) {
        await press(app, `#${tab}`);
        await page.evaluate(() => document.fonts.ready);
        await page.screenshot({ path: `${shots}/${tab}-${w}.png` });
        await page.screenshot({
          path: `${shots}/${tab}-${w}-full.png`,
          fullPage: true,
        });
      }
      await press(app, "#settings-tab-0");
      await press(app, "#location-method-1");
      await enter(app, "#citySearchQuery", "Springfield");
      await waitUntil(
        "the service's results",
        async () =>
          (await text(app, ".city-search-status")) ===
          "اختار مدينتك من النتائج.",
      );
      await app.evaluate("main", () =>
        document
          .querySelector("#citySearchResults")
          .scrollIntoView({ block: "center" }),
      );
      await page.screenshot({ path: `${shots}/settings-search-${w}.png` });
    }
    await press(app, "#location-method-0");
  });

  test("the offline text shows when the service cannot be reached, and nothing changes", async () => {
    await onSettings(app);
    await standIn.close();
    const before = await storedConfig(app);
    await enter(app, "#citySearchQuery", "Gotham");
    await waitUntil(
      "the offline text",
      async () =>
        (await text(app, ".city-search-status")) ===
        "تعذر البحث أو انتهت المهلة. جرّب المدن الجاهزة أو حاول مجددًا.",
    );
    assert.equal(
      await text(app, "#settingsSaveStatus"),
      "إعدادات الصلاة والصارم محفوظة",
    );
    assert.deepEqual(await storedConfig(app), before);
  });

  test("pasted coordinates set the place and keep the zone", async () => {
    await onSettings(app);
    const zone = (await storedConfig(app)).timeZone;
    await press(app, "#location-method-3");
    await enter(app, "#coordinatePaste", "٣٩٫٧٨١٧، -٨٩٫٦٥٠١");
    assert.equal(
      await text(app, "#coordinatePasteStatus"),
      "تم تجهيز الإحداثيات للمراجعة فقط؛ لم تُحفظ بعد.",
    );
    await savePlace(app);
    const config = await storedConfig(app);
    assert.deepEqual(
      [config.city, config.latitude, config.longitude, config.timeZone],
      ["مكان محدد يدويًا", 39.7817, -89.6501, zone],
    );
  });

  test("the map and the data source open in the default browser", async () => {
    await onSettings(app);
    await press(app, "#location-method-3");
    const before = app.openedUrls().length;
    const nextOpened = (count) =>
      waitUntil("the opener", async () => {
        const calls = app.openedUrls();
        return calls.length >= before + count && calls.at(-1).at(-1);
      });
    await press(app, "#openCoordinateMap");
    assert.equal(await nextOpened(1), "https://www.google.com/maps");
    await press(app, ".location-source a");
    assert.equal(await nextOpened(2), "https://open-meteo.com/");
  });

  test("a faked device position, allowed in the program's prompt, sets the place; a refusal says so", async () => {
    await onSettings(app);
    const cdp = await main(app).context().newCDPSession(main(app));
    await cdp.send("Emulation.setGeolocationOverride", {
      latitude: 21.4225,
      longitude: 39.8262,
      accuracy: 25,
    });
    await press(app, "#location-method-2");

    const answerPrompt = async (keys) => {
      const [id] = await waitUntil("the position prompt", async () => {
        const ids = await app.windowIds(PROMPT_TITLE);
        return ids.length > 0 && ids;
      });
      await app.x("xdotool", "windowactivate", "--sync", id);
      for (const key of keys) await app.x("xdotool", "key", key);
    };

    await press(app, "#locateCurrent");
    assert.equal(
      await text(app, "#locationStatus"),
      "بانتظار إذن الموقع ونتيجة الجهاز…",
    );
    // Refusing is the prompt's default: the other button is one Tab away.
    await answerPrompt(["Tab", "space"]);
    await waitUntil(
      "the reading under review",
      async () => !(await isHidden(app, ".location-review")),
    );
    assert.match(
      await text(app, ".location-review"),
      /خط العرض 21\.42250 • خط الطول 39\.82620 • دقة الجهاز نحو 25 متر/,
    );
    await press(app, ".location-review-actions button:first-child");
    await savePlace(app);
    const config = await storedConfig(app);
    assert.deepEqual(
      [config.city, config.latitude, config.longitude],
      ["موقعي الحالي", 21.4225, 39.8262],
    );

    await press(app, "#locateCurrent");
    await answerPrompt(["Escape"]);
    await waitUntil(
      "the refusal text",
      async () =>
        (await text(app, "#locationStatus")) ===
        "لم تسمح باستخدام الموقع. اختيار المدينة يدويًا متاح.",
    );
    await cdp.detach();
  });

  test("a place kept under a name survives a restart", async () => {
    await onSettings(app);
    await enter(app, "#placeName", "البيت");
    await press(app, "#saveLocation");
    await waitUntil(
      "the place save",
      async () =>
        (await text(app, ".city-location-status")) ===
        "تم حفظ المكان والمواقيت.",
    );
    const dirs = app.dirs;
    assert.equal(await app.stop({ keepDirs: true }), 0);
    app = await start({ dirs });
    await openSettings(app);
    const options = await app.evaluate("main", () =>
      [...document.querySelectorAll("#savedPlaces option")].map(
        (o) => o.textContent,
      ),
    );
    assert.deepEqual(options, ["اختار من أماكنك", "البيت"]);
    assert.equal(await text(app, "#headerLocation"), "البيت");
  });
});
