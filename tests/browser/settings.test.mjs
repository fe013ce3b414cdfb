// The settings page frame and its place card in a plain browser (Debian's chromium), under the built style
// sheet, at the three widths the layout changes at. The page is mounted on its own with a stand-in for
// the main window's root (web/settings/test-support), so these tests see the page's own structure and rules.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";

import {
  assertCountApart,
  countAfterDot,
  openBrowser,
  wideIconNames,
} from "./browser.mjs";
import { shots, startSettingsBrowser, widths } from "./settings_page.mjs";

let browser;
let page;

before(async () => {
  browser = await startSettingsBrowser();
  page = browser.page;
});

after(async () => {
  await browser?.close();
});

const open = (width, tab = "0") => browser.open(width, tab);
const style = (selector, ...properties) =>
  browser.style(selector, ...properties);

describe("the settings page at each width", () => {
  for (const width of widths) {
    test(`${width} px: structure, no sideways scrolling, the tab bar and the cards`, async () => {
      await open(width);
      const structure = await page.evaluate(() => ({
        tabs: [...document.querySelectorAll(".settings-tabs [role=tab]")].map(
          (t) => [t.id, t.getAttribute("aria-selected"), t.textContent.trim()],
        ),
        hiddenTab: document.querySelector("#settings-tab-1").hidden,
        shown: [...document.querySelectorAll(".settings-tab-panel")]
          .filter((p) => !p.hidden)
          .map((p) => p.id),
        methods: [
          ...document.querySelectorAll(".location-method-tabs [role=tab]"),
        ].map((t) => t.textContent),
        page: document.documentElement.scrollWidth,
        fontsLoaded: document.fonts.check('12px "Material Symbols Outlined"'),
      }));
      assert.deepEqual(
        structure.tabs.map(([id, selected]) => [id, selected]),
        [
          ["settings-tab-0", "true"],
          ["settings-tab-2", "false"],
          ["settings-tab-3", "false"],
          ["settings-tab-4", "false"],
        ],
      );
      assert.equal(structure.tabs[0][2], "exploreالمواقيت");
      assert.equal(structure.hiddenTab, true);
      assert.deepEqual(structure.shown, ["settings-panel-0"]);
      assert.deepEqual(structure.methods, [
        "مدن جاهزة",
        "ابحث عن مدينة",
        "موقعي الحالي",
        "التحديد اليدوي",
      ]);
      assert.ok(structure.page <= width, `page ${structure.page} px wide`);
      assert.ok(structure.fontsLoaded, "the icon font is loaded");

      const selected = await style(
        "#settings-tab-0",
        "background-color",
        "color",
        "padding",
        "font-size",
      );
      assert.equal(selected["background-color"], "rgb(16, 46, 38)");
      assert.equal(selected.color, "rgb(255, 255, 255)");
      const narrow = width <= 767;
      assert.equal(selected.padding, narrow ? "10px 13px" : "12px 16px");
      assert.equal(selected["font-size"], narrow ? "11px" : "12px");
      const icon = await page.evaluate(() => {
        const glyph = document.querySelector(
          "#settings-tab-0 .material-symbols-outlined",
        );
        return {
          width: glyph.getBoundingClientRect().width,
          size: getComputedStyle(glyph).fontSize,
        };
      });
      assert.equal(icon.size, "18px");
      assert.ok(
        icon.width < 30,
        `the icon is a glyph (${icon.width} px wide), not its name`,
      );

      const card = await style(
        ".settings-native-card",
        "border-radius",
        "padding-top",
        "background-color",
      );
      assert.equal(card["border-radius"], "24px");
      assert.equal(card["padding-top"], narrow ? "18px" : "24px");
      assert.equal(card["background-color"], "rgb(255, 255, 255)");
      const location = await style(
        ".settings-location",
        "display",
        "flex-direction",
        "row-gap",
      );
      assert.deepEqual(location, {
        display: "flex",
        "flex-direction": "column",
        "row-gap": "18px",
      });
      const grid = await style(
        ".location-coordinate-grid",
        "grid-template-columns",
      );
      assert.equal(
        grid["grid-template-columns"].split(" ").length,
        width <= 540 ? 1 : 2,
      );

      if (shots)
        await page.screenshot({
          path: `${shots}/settings-${width}.png`,
          fullPage: true,
        });
      assert.deepEqual(browser.errors(), []);
    });
  }

  test("every icon on each tab and in each way to find the place is a glyph, not its name", async () => {
    const wideIcons = () => page.evaluate(wideIconNames);
    const seen = [];
    for (const tab of ["0", "2", "3", "4"]) {
      await open(1280, tab);
      seen.push(...(await wideIcons()));
    }
    await open(1280);
    for (const method of [0, 1, 2, 3]) {
      await page.click(`#location-method-${method}`);
      seen.push(...(await wideIcons()));
      if (method === 1)
        assert.ok(
          await page.evaluate(
            () =>
              document.querySelector("#citySearchSubmit").getClientRects()
                .length > 0,
          ),
          "the search button is looked at",
        );
    }
    assert.deepEqual(seen, []);
  });

  test("540 px: the tabs keep their width and scroll sideways inside their bar", async () => {
    await open(540);
    const bar = await page.evaluate(() => {
      const el = document.querySelector(".settings-tabs");
      const tab = document.querySelector("#settings-tab-2");
      return {
        overflow: getComputedStyle(el).overflowX,
        fits: el.scrollWidth <= el.clientWidth,
        wraps: tab.getBoundingClientRect().height > 60,
      };
    });
    assert.equal(bar.overflow, "auto");
    assert.equal(bar.wraps, false);
  });

  test("an unselected tab takes its hover colour; the selected one keeps its own", async () => {
    await open(1280);
    await page.hover("#settings-tab-3");
    assert.equal(
      (await style("#settings-tab-3", "background-color"))["background-color"],
      "rgb(246, 242, 234)",
    );
    await page.hover("#settings-tab-0");
    assert.equal(
      (await style("#settings-tab-0", "background-color"))["background-color"],
      "rgb(16, 46, 38)",
    );
  });

  test("the city search list drops over what follows, at most 260 px high, and falls back offline", async () => {
    await open(1280);
    await page.click("#location-method-1");
    await page.fill("#citySearchQuery", "ال");
    // While typing, the box's ring is the one focus look: no wider ring of the input over the caption.
    assert.deepEqual(
      await style(".city-search-box", "outline-style", "outline-color"),
      { "outline-style": "solid", "outline-color": "rgb(198, 216, 198)" },
    );
    assert.equal(
      (await style("#citySearchQuery", "outline-style"))["outline-style"],
      "none",
    );
    await page.click("#citySearchSubmit");
    await page.waitForFunction(
      () =>
        document.querySelector(".city-search-status").textContent ===
        "النتائج الجاهزة متاحة؛ تعذر جلب نتائج الإنترنت.",
    );
    // The failure reads like the page's other messages: larger than the hints, in the warning colour.
    assert.deepEqual(
      await style(".city-search-status", "font-size", "color", "font-weight"),
      { "font-size": "12px", color: "rgb(138, 79, 13)", "font-weight": "600" },
    );
    const list = await page.evaluate(() => {
      const el = document.querySelector("#citySearchResults");
      const box = document
        .querySelector(".city-search-box")
        .getBoundingClientRect();
      const rect = el.getBoundingClientRect();
      const cs = getComputedStyle(el);
      return {
        options: el.children.length,
        position: cs.position,
        z: cs.zIndex,
        height: rect.height,
        scrolls: el.scrollHeight > el.clientHeight,
        below: Math.round(rect.top - box.bottom),
        sameWidth: Math.abs(rect.width - box.width) < 1,
      };
    });
    assert.ok(list.options > 10, `${list.options} ready cities listed`);
    assert.equal(list.position, "absolute");
    assert.equal(list.z, "20");
    assert.ok(list.height <= 260, `${list.height} px`);
    assert.equal(list.scrolls, true);
    assert.equal(list.below, 6);
    assert.equal(list.sameWidth, true);
    if (shots)
      await page.screenshot({
        path: `${shots}/settings-search-1280.png`,
        fullPage: true,
      });

    // Choosing a result and then leaving the search ends it; what follows it stays where it was, so a
    // click that takes the focus away lands where it was aimed.
    await page.click("#citySearchResults [role=option]");
    const top = () =>
      page.evaluate(
        () =>
          document
            .querySelector(".city-location-preview")
            .getBoundingClientRect().top,
      );
    const chosen = await top();
    assert.match(await page.textContent(".city-search-status"), /^تم اختيار /);
    await page.focus("#location-method-0");
    assert.equal(await page.textContent(".city-search-status"), "");
    assert.equal(await top(), chosen);
  });

  test("a wrong time zone shows its error line on its own row, in the manual panel", async () => {
    await open(767);
    await page.evaluate(() => {
      const box = document.querySelector('input[data-field="timeZone"]');
      box.value = "Mars/Base";
      box.dispatchEvent(new Event("input", { bubbles: true }));
    });
    const line = await style(
      "#settings-error-timeZone",
      "color",
      "font-size",
      "display",
    );
    assert.deepEqual(line, {
      color: "rgb(153, 86, 30)",
      "font-size": "10px",
      display: "block",
    });
    const state = await page.evaluate(() => ({
      manual: !document.querySelector("#location-manual").hidden,
      status: document.querySelector("#settingsSaveStatus").textContent,
      text: document.querySelector("#settings-error-timeZone").textContent,
    }));
    assert.deepEqual(state, {
      manual: true,
      status: "راجع الحقول المحددة قبل الحفظ.",
      text: "اختر منطقة زمنية صحيحة، مثل Africa/Cairo.",
    });
    if (shots)
      await page.screenshot({
        path: `${shots}/settings-manual-767.png`,
        fullPage: true,
      });
  });
});

describe("coaching, audio, reflection and appearance cards, and the content manager", () => {
  test("the reminders tab: the two coaching cards, the interval row hidden in stage mode, the later features", async () => {
    await open(1280, "2");
    const state = await page.evaluate(async () => {
      const mode = document.querySelector("#coachingMode");
      mode.value = "stage";
      mode.dispatchEvent(new Event("change", { bubbles: true }));
      const row = document.querySelector("#coachingInterval").closest("label");
      // The card takes the change once it is kept: until then it shows what is kept.
      for (
        let i = 0;
        i < 200 && getComputedStyle(row).display !== "none";
        i += 1
      ) {
        await new Promise((r) => setTimeout(r, 10));
      }
      return {
        cards: [
          ...document.querySelectorAll("#coachingSettings > section"),
        ].map((c) => c.id),
        // The timer messages sit in the initial alert card's collapsible, without their heading.
        messages: [
          ...document.querySelectorAll(
            "#settingsStrictMode #timerMessages > *",
          ),
        ].map((c) => c.id || c.tagName),
        rowShown: getComputedStyle(row).display !== "none",
        stored: JSON.parse(localStorage.getItem("salvek.coachingPreferences")),
        badges: [
          ...document.querySelectorAll("#settingsUpcomingWork .coming-badge"),
        ].length,
        notes: document.querySelectorAll(
          "#settingsUpcomingWork .coming-feature",
        ).length,
      };
    });
    assert.deepEqual(state.cards, ["personalAudioLibrary"]);
    assert.deepEqual(state.messages.slice(0, 2), ["SUMMARY", "manageCoaching"]);
    assert.equal(state.rowShown, false);
    assert.deepEqual(state.stored, {
      enabled: true,
      mode: "stage",
      interval: 180,
      duration: 6,
    });
    assert.equal(state.badges, 1, "one badge on the work section's caption");
    assert.equal(state.notes, 5);
    assert.deepEqual(await style("#coachingSettings", "display", "row-gap"), {
      display: "grid",
      "row-gap": "16px",
    });
    await page.evaluate(() => {
      for (const d of document.querySelectorAll(
        "#timerMessages, #timerMessages details, .settings-upcoming, #settingsUpcomingWork",
      ))
        d.open = true;
    });
    if (shots)
      await page.screenshot({
        path: `${shots}/settings-coaching-1280.png`,
        fullPage: true,
      });
    assert.deepEqual(browser.errors(), []);
  });

  test("the first tab's reflection card and the start-up tab's appearance card", async () => {
    await open(767, "0");
    const reflection = await page.evaluate(() => ({
      lines: document
        .querySelector("#reflectionPreview")
        .textContent.split("\n").length,
      kind: document.querySelector('[data-field="reflectionKind"]').value,
    }));
    assert.equal(reflection.lines, 3);
    assert.equal(reflection.kind, "mixed");
    const summary = await style(
      "#reflectionPreview",
      "white-space",
      "background-color",
      "border-radius",
    );
    assert.deepEqual(summary, {
      "white-space": "pre-line",
      "background-color": "rgb(246, 242, 234)",
      "border-radius": "14px",
    });
    if (shots) {
      await page.evaluate(() =>
        document.querySelector("#reflectionPreview").scrollIntoView(),
      );
      await page.screenshot({ path: `${shots}/settings-reflection-767.png` });
    }
    await open(1280, "3");
    const select = await style(
      '[data-field="timeFormat"]',
      "background-color",
      "border-radius",
      "max-width",
    );
    assert.deepEqual(select, {
      "background-color": "rgb(245, 243, 240)",
      "border-radius": "9px",
      "max-width": "260px",
    });
    if (shots)
      await page.screenshot({ path: `${shots}/settings-appearance-1280.png` });
  });

  for (const width of [1280, 650]) {
    test(`${width} px: the content manager's look, its list and editor, stacked at 650 px`, async () => {
      await open(width, "0");
      await page.click("#manageReflections");
      await page.click(".content-manager-list > button");
      const look = await page.evaluate(() => {
        const cs = (s) => getComputedStyle(document.querySelector(s));
        const body = cs(".content-manager-body");
        return {
          backdrop: cs(".content-manager-backdrop").backgroundColor,
          z: cs(".content-manager-backdrop").zIndex,
          card: cs(".content-manager").backgroundColor,
          radius: cs(".content-manager").borderRadius,
          columns: body.gridTemplateColumns.split(" ").length,
          list: cs(".content-manager-list").maxHeight,
          pressed: cs('.content-manager-list > button[aria-pressed="true"]')
            .backgroundColor,
          save: cs(".content-save").backgroundColor,
          pageInert: document.querySelector(".stitch").hasAttribute("inert"),
          focus:
            document.activeElement?.getAttribute("role") ??
            document.activeElement?.tagName,
        };
      });
      assert.deepEqual(look, {
        backdrop: "rgba(16, 46, 38, 0.5)",
        z: "300",
        card: "rgb(250, 248, 245)",
        radius: "16px",
        columns: width <= 650 ? 1 : 2,
        list: width <= 650 ? "180px" : "380px",
        pressed: "rgb(237, 244, 237)",
        save: "rgb(23, 61, 46)",
        pageInert: true,
        focus: "BUTTON",
      });
      if (shots)
        await page.screenshot({
          path: `${shots}/settings-content-manager-${width}.png`,
        });
      await page.keyboard.press("Escape");
      assert.equal(
        await page.evaluate(() => document.querySelector(".content-manager")),
        null,
      );
      assert.equal(
        await page.evaluate(() => document.activeElement?.id),
        "manageReflections",
      );
      assert.deepEqual(browser.errors(), []);
    });
  }
});

// The shared field row under the cards: a caption and its control side by side where the card keeps the
// row, stacked where its own layout says so. Rows: [selector, expected computed values, widths or all].
const fieldRows = [
  // the appearance card's time format row (named by its control: the test browser has :has(), the
  // program's engine does not, so the sheet never uses it)
  [
    "3",
    "#settings-panel-3 .stitch-field:has([data-field='timeFormat'])",
    {
      "flex-direction": "row",
      "justify-content": "space-between",
      "padding-top": "8px",
    },
  ],
  // the calendar card: stacked fields with full-width controls, two columns down to 620 px
  [
    "4",
    ".calendar-export-fields .stitch-field",
    { "flex-direction": "column", "row-gap": "8px", "align-items": "stretch" },
  ],
  [
    "4",
    ".calendar-export-fields select",
    {
      "min-height": "42px",
      "padding-top": "9px",
      "border-top-color": "rgb(214, 221, 209)",
      "background-color": "rgb(255, 253, 249)",
    },
  ],
  [
    "4",
    ".calendar-export .calendar-start > input",
    {
      "min-height": "40px",
      "padding-left": "12px",
      "border-top-color": "rgb(214, 221, 209)",
      "border-top-left-radius": "9px",
      color: "rgb(23, 61, 46)",
      "background-color": "rgb(255, 253, 249)",
      direction: "ltr",
    },
  ],
  // the prayer screen card's three choices keep their captions at the start
  [
    "2",
    "#settingsTemporaryOpening .stitch-field",
    { "align-items": "stretch" },
  ],
];

for (const width of [1280, 540]) {
  test(`${width} px: field rows of the cards, the calendar fields stacked`, async () => {
    for (const [tab, selector, expected] of fieldRows) {
      await open(width, tab);
      const got = await page.evaluate(
        ([s, names]) => {
          const el = document.querySelector(s);
          const cs = getComputedStyle(el);
          return Object.fromEntries(
            names.map((n) => [n, cs.getPropertyValue(n)]),
          );
        },
        [selector, Object.keys(expected)],
      );
      assert.deepEqual(got, expected, `${selector} at ${width} px`);
    }
    // The time format's caption and select share one line; the calendar's controls fill their column.
    await open(width, "3");
    const row = await page.evaluate(() => {
      const select = document.querySelector('[data-field="timeFormat"]');
      const caption = select.parentElement.firstElementChild;
      const [a, b] = [caption, select].map((el) => el.getBoundingClientRect());
      return Math.abs(a.top + a.height / 2 - (b.top + b.height / 2)) < 2;
    });
    assert.ok(row, `time format caption beside its select at ${width}`);
    await open(width, "4");
    const fields = await page.evaluate(() => {
      const grid = document.querySelector(".calendar-export-fields");
      const select = grid.querySelector("select");
      return {
        columns: getComputedStyle(grid).gridTemplateColumns.split(" ").length,
        fills:
          Math.abs(
            select.getBoundingClientRect().width -
              select.parentElement.getBoundingClientRect().width,
          ) < 1,
      };
    });
    assert.deepEqual(fields, { columns: width > 620 ? 2 : 1, fills: true });
    // The start date box shows the date key whole, in a box of its own width beside its caption.
    const start = await page.evaluate(() => {
      const box = document.querySelector("#calendarStartDate");
      const row = box.parentElement.getBoundingClientRect();
      const own = box.getBoundingClientRect();
      const caption = box.previousElementSibling.getBoundingClientRect();
      return {
        // The text the user reads and edits (a native date field has no text selection and shows
        // the system's own order instead).
        shown: (() => {
          try {
            box.setSelectionRange(0, box.value.length);
            return box.value.slice(box.selectionStart, box.selectionEnd);
          } catch {
            return "no text";
          }
        })(),
        whole: box.scrollWidth <= box.clientWidth,
        ownWidth: own.width < 160 && own.width < row.width / 2,
        beside:
          Math.abs(
            caption.top + caption.height / 2 - (own.top + own.height / 2),
          ) < 2,
      };
    });
    const { shown, ...fit } = start;
    assert.match(shown, /^\d{4}-\d{2}-\d{2}$/);
    assert.deepEqual(fit, { whole: true, ownWidth: true, beside: true });
    assert.deepEqual(browser.errors(), []);
  });
}

// Digits from an Arabic keyboard in the number boxes, typed or pasted: the box holds 0-9, the draft a number,
// and the range checks keep their texts.
const LEAD = '[data-field="lead"]';
const LEAD_RANGE = "أدخل قيمة من 0 إلى 120.";
const IQAMAH =
  '[data-mosque="main"][data-property="iqamah"][data-prayer="fajr"]';
const CONGREGATION = '[data-mosque="main"][data-property="congregation"]';
const arabicDigitCases = [
  // tab, box, how, text, what the box holds, the draft's value (path into it), the box's error line
  ["2", LEAD, "type", "٤٥", "45", ["lead"], 45, ""],
  ["2", LEAD, "type", "۴۵", "45", ["lead"], 45, ""],
  ["2", LEAD, "paste", "٤٥", "45", ["lead"], 45, ""],
  ["2", LEAD, "type", "1٢0", "120", ["lead"], 120, ""],
  ["2", LEAD, "type", "٤٥٠", "450", ["lead"], 450, LEAD_RANGE],
  ["2", "#simpleTravelMinutes", "type", "۱۲", "12", null],
  ["2", "#simplePrepareMinutes", "paste", "۲۰", "20", null],
  ["2", IQAMAH, "type", "۲۰", "20", ["mosques", 0, "iqamah", "fajr"], 20, ""],
  [
    "2",
    CONGREGATION,
    "paste",
    "٣٠",
    "30",
    ["mosques", 0, "congregation"],
    30,
    "",
  ],
  ["4", "#calendarDays", "paste", "٤٥", "45", null],
];

test("number boxes read Arabic-Indic and Eastern Arabic-Indic digits, typed or pasted, as 0-9", async () => {
  await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
  for (const [
    tab,
    box,
    how,
    text,
    shown,
    path,
    value,
    error,
  ] of arabicDigitCases) {
    const label = `${how} ${text} into ${box}`;
    await open(1280, tab);
    await page.evaluate((s) => {
      const input = document.querySelector(s);
      // a box in a folded section shows (and takes the focus) once its section is open
      for (
        let d = input.closest("details");
        d;
        d = d.parentElement.closest("details")
      )
        d.open = true;
      input.value = "";
      input.focus();
    }, box);
    if (how === "type") await page.keyboard.type(text);
    else {
      await page.evaluate((t) => navigator.clipboard.writeText(t), text);
      await page.keyboard.press("Control+V");
    }
    const got = await page.evaluate(
      ([s, p]) => {
        const input = document.querySelector(s);
        const line = document.getElementById(
          input.getAttribute("aria-describedby") ?? "",
        );
        return {
          shown: input.value,
          value: p?.reduce(
            (at, key) => at?.[key],
            window.settingsHarness.props.draft,
          ),
          error: line && !line.hidden ? line.textContent : "",
        };
      },
      [box, path],
    );
    assert.equal(got.shown, shown, label);
    if (path) {
      assert.equal(got.value, value, label);
      assert.equal(got.error, error, label);
    }
  }
  assert.deepEqual(browser.errors(), []);
});

test("the calendar preview's count of appointments stands apart from the dot before it", async () => {
  await open(1280, "4");
  await page.evaluate(() => document.fonts.ready);
  const r = await page.evaluate(countAfterDot, "#calendarPreview");
  const count = / · ([٠-٩]+) موعد بحالة «مشغول»\./.exec(r.text)?.[1];
  assert.ok(count, r.text);
  assertCountApart(r, r.text, count);
});

test("in the main window, ٤٥ typed into the lead box is saved as 45", async () => {
  const app = await openBrowser();
  try {
    const main = await app.context.newPage();
    await main.goto(`${app.url}/index.html`, { waitUntil: "load" });
    await main.waitForSelector(".header-context > button", {
      state: "attached",
    });
    await main.evaluate(() =>
      document.querySelector(".header-context > button").click(),
    );
    await main.waitForSelector("#settings-tab-2", { state: "attached" });
    await main.evaluate(() =>
      document.querySelector("#settings-tab-2").click(),
    );
    const lead = '[data-field="lead"]';
    await main.evaluate((s) => {
      const box = document.querySelector(s);
      box.value = "";
      box.focus();
    }, lead);
    await main.keyboard.type("٤٥");
    assert.equal(
      await main.evaluate((s) => document.querySelector(s).value, lead),
      "45",
    );
    await main.waitForFunction(
      () => !document.querySelector("#btn-save").disabled,
    );
    await main.evaluate(() => document.querySelector("#btn-save").click());
    await main.waitForFunction(
      () =>
        JSON.parse(localStorage.getItem("salvek.config") ?? "{}").lead === 45,
    );
    const stored = await main.evaluate(() =>
      JSON.parse(localStorage.getItem("salvek.config")),
    );
    assert.equal(stored.lead, 45);
    assert.equal(typeof stored.lead, "number");
  } finally {
    await app.close();
  }
});

test("the coordinate field's focus ring covers no text around it, at each width", async () => {
  for (const width of widths) {
    await open(width, "0");
    await page.click('[aria-controls="location-manual"]');
    await page.focus("#coordinatePaste");
    const ring = await page.evaluate(() => {
      const input = document.querySelector("#coordinatePaste");
      const cs = getComputedStyle(input);
      const reach = parseFloat(cs.outlineWidth) + parseFloat(cs.outlineOffset);
      const r = input.getBoundingClientRect();
      const box = {
        top: r.top - reach,
        bottom: r.bottom + reach,
        left: r.left - reach,
        right: r.right + reach,
      };
      // every line of text in the paste section but the field's own
      const section = input.closest(".coordinate-paste");
      const walker = document.createTreeWalker(section, NodeFilter.SHOW_TEXT);
      const hit = [];
      for (let n = walker.nextNode(); n; n = walker.nextNode()) {
        if (!n.data.trim()) continue;
        const range = document.createRange();
        range.selectNodeContents(n);
        for (const line of range.getClientRects())
          if (
            line.top < box.bottom &&
            line.bottom > box.top &&
            line.left < box.right &&
            line.right > box.left
          )
            hit.push(n.data.trim().slice(0, 30));
      }
      return { shown: cs.outlineStyle, hit };
    });
    assert.deepEqual(ring, { shown: "solid", hit: [] }, `${width} px`);
  }
});
