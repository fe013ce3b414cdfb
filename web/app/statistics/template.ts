// The statistics page's fixed template: the page header with the week's controls, the totals line,
// the mosque card with its two small cards, the extras summary, the week grid and the three estimate
// cards. The page builder fills it in place; ids and classes here are what it and the style sheet
// address. Every figure below is a placeholder until the first refresh.
import { statisticsTexts as t } from './texts';

const card = 'rounded-[28px] border border-sand-110 bg-white p-6 shadow-card-zen';

const header = `
  <div class="flex flex-wrap items-end justify-between gap-4">
    <div class="flex flex-col gap-1">
      <p class="text-[11px] font-bold text-amber-deep" id="historyWeekLabel">${t.label}</p>
      <h1 class="text-2xl font-extrabold text-emerald-deep md:text-3xl">${t.heading}</h1>
    </div>
    <div class="history-period-controls">
      <div class="history-period">
        <button type="button" id="historyPrevWeek" aria-label="${t.previousName}">${t.previous}</button>
        <span id="historyRange"></span>
        <button type="button" id="historyNextWeek" aria-label="${t.nextName}">${t.next}</button>
      </div>
      <button type="button" id="historyExport" class="stitch-control">${t.exportRecords}</button>
    </div>
  </div>
  <div class="history-global-mini">
    <span>${t.allTotal} <strong id="historyAllTotal">0 من 0</strong></span>
    <div class="history-achievements" role="group" aria-label="${t.achievementsName}"></div>
    <div class="history-tracking-start">
      <span>${t.trackingStart} <strong id="historyTrackingStart"></strong></span>
      <button type="button" id="historyTrackingEdit" class="stitch-control">${t.trackingEdit}</button>
    </div>
  </div>`;

const mosqueCard = `
    <article class="history-wide-card relative overflow-hidden rounded-[28px] border border-[#DCE8DF] bg-gradient-to-br from-[#F0F7F3] to-sand-30 p-6 md:p-8 md:col-span-2">
      <div class="flex flex-wrap items-center gap-2">
        <span class="history-badge"><span class="material-symbols-outlined text-[16px]">verified</span>${t.verified}</span>
        <span class="history-badge unknown" id="historyTakbir"></span>
      </div>
      <div class="flex flex-wrap items-end justify-between gap-6">
        <div class="flex flex-col">
          <h2>${t.mosqueTitle}</h2>
          <p>${t.mosqueLine}</p>
        </div>
        <div class="flex flex-col items-end">
          <span id="historyPercent" class="text-5xl font-extrabold leading-none text-emerald-deep tabular-nums">—</span>
          <small>${t.percentCaption}</small>
        </div>
      </div>
      <div class="mt-5 flex flex-wrap items-center justify-between gap-2 text-[11px] text-stone-600">
        <span>${t.weekRecords} <strong id="historyCount">0</strong>${t.atMosque}<strong id="historyMosque">0</strong>${t.elsewhere}<strong id="historyElsewhere">0</strong></span>
        <strong id="historyRatio"></strong>
      </div>
      <div class="history-bar mt-2 h-2.5 w-full overflow-hidden rounded-full bg-[#E7E5E4]">
        <div id="historyProgress" class="h-full rounded-full bg-emerald-deep" style="width: 0%" role="progressbar" aria-label="${t.weekRecords}" aria-valuemin="0" aria-valuemax="100" aria-valuenow="0"></div>
      </div>
    </article>
    <article class="${card} flex flex-col gap-2">
      <div class="flex items-center justify-between gap-2">
        <h3 class="text-sm font-bold text-emerald-deep">${t.completeDays}</h3>
        <span class="material-symbols-outlined text-[20px] text-amber-deep">calendar_month</span>
      </div>
      <div class="flex items-baseline gap-2"><strong id="historyStreak" class="text-4xl font-extrabold text-emerald-deep tabular-nums">0</strong><small>${t.completeUnit}</small></div>
      <p id="historyCurrentStreak"></p>
      <div id="historyWeekDots" class="flex items-center gap-2">${'<span class="history-dot"></span>'.repeat(7)}</div>
    </article>
    <article class="${card} flex flex-col gap-2">
      <div class="flex items-center justify-between gap-2">
        <h3 class="text-sm font-bold text-emerald-deep">${t.firstRowTitle}</h3>
        <span class="material-symbols-outlined text-[20px] text-amber-deep">workspace_premium</span>
      </div>
      <div class="flex items-baseline gap-2"><strong id="historyFirstRow" class="text-4xl font-extrabold text-emerald-deep tabular-nums">—</strong><small>${t.firstRowUnit}</small></div>
      <p id="historyFirstRowDetail"></p>
    </article>`;

const grid = `
  <section class="${card} md:p-8">
    <div class="mb-4 flex flex-col gap-1">
      <h3 class="text-lg font-extrabold text-emerald-deep">${t.gridTitle}</h3>
      <p>${t.gridLine}</p>
    </div>
    <div class="history-grid-scroll"><div class="history-grid" id="historyGrid"></div></div>
    <p class="history-note">${t.gridNote}</p>
  </section>`;

const estimate = (title: string, tag: string, body: string, footer: string) => `
    <article class="${card} flex flex-col gap-3">
      <div class="flex items-center justify-between gap-2">
        <h3 class="text-sm font-bold text-emerald-deep">${title}</h3>
        <span class="history-badge">${tag}</span>
      </div>
      ${body}
      <div class="mt-auto border-t border-sand-80 pt-3 text-[11px] text-stone-500">${footer}</div>
    </article>`;

const estimates = `
  <section class="grid grid-cols-1 gap-6 md:grid-cols-3">${estimate(
    t.minutesTitle,
    t.minutesTag,
    `<div class="flex items-baseline gap-2"><strong id="historyReservedMinutes" class="text-4xl font-extrabold text-emerald-deep tabular-nums">0</strong><small>${t.minutesUnit}</small></div>
      <p>${t.minutesText}</p>`,
    `${t.minutesFooter} <strong id="historyDailyMinutes" class="text-emerald-deep"></strong>`,
  )}${estimate(
    t.rankingTitle,
    t.rankingTag,
    '<div id="historyPrayerRanking" class="flex flex-col gap-2"></div>',
    t.rankingFooter,
  )}${estimate(
    t.routeTitle,
    t.routeTag,
    `<div class="flex items-baseline gap-2"><strong id="historyEstimatedSteps" class="text-4xl font-extrabold text-emerald-deep tabular-nums">—</strong><small>${t.stepsUnit}</small></div>
      <p>${t.stepsText}</p>
      <details class="history-assumptions">
        <summary>${t.assumptionsTitle}</summary>
        <p>${t.assumptionsText}</p>
        <label>${t.distanceLabel}<input id="historyMosqueDistance" type="number" min="0.001" step="any" inputmode="decimal" aria-label="${t.distanceName}" placeholder="${t.placeholderMeters}"></label>
        <label>${t.unitLabel}<select id="historyDistanceUnit" aria-label="${t.unitName}"><option value="1">${t.meters}</option><option value="1000">${t.kilometers}</option></select></label>
        <small id="historyDistanceStatus" role="status"></small>
      </details>`,
    `${t.distanceFooter} <strong id="historyEstimatedDistance" class="text-emerald-deep"></strong>`,
  )}
  </section>`;

export const statisticsPageTemplate = `
<main class="prayer-history max-w-7xl mx-auto flex w-full flex-1 flex-col gap-6 px-4 py-6 md:px-8" data-page="statistics">${header}
  <section class="grid grid-cols-1 gap-6 md:grid-cols-2">${mosqueCard}
  </section>
  <div class="history-extra-summary" id="historyExtraSummary"></div>${grid}${estimates}
</main>`;
