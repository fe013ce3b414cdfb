// The statistics page: its one-time wiring after the template is inserted, and its refresh, which
// redraws only when its inputs changed (at most once a minute from the clock alone).
import { arabicPrayerNames } from '../../prayer/config/texts';
import { dateKeyInZone } from '../../prayer/dates';
import { recordPlaceLabels } from '../../prayer/notices';
import { plansForDateKey } from '../../prayer/plans';
import { formatTimeOfDay } from '../../prayer/texts';
import { applyBadgeMotion, buildAchievementBadge } from '../celebrations/badge';
import type { DayAward } from '../celebrations/awards';
import { CELEBRATION_STEP_MS } from '../celebrations/celebration';
import { make, setAttrIfChanged, setTextIfChanged } from '../../frame/ui/dom';
import { stepAnimationsOf } from '../../frame/ui/steppedAnimations';
import type { PageHostProps, Refresh } from '../frame/props';
import { DistanceField } from './distance';
import {
  addWeeks,
  awardCounts,
  dayCells,
  indexRecords,
  trackingTotals,
  weekFigures,
  weekStartOf,
  type WeekFigures,
} from './model';
import { palette } from '../../backgrounds/palette';
import { formatDayLabel, formatKilometers, formatLongDate, formatRangeDate, formatSteps, logDateText } from './format';
import {
  detailLabels,
  logActions,
  otherLogAction,
  starNames,
  statisticsFormats as f,
  statisticsTexts as t,
  verbTexts,
} from './texts';

export { statisticsPageTemplate } from './template';

const MAX_LOG_LINES = 50;
const COMPLETE_DOT = palette['emerald-deep'];
const EMPTY_DOT = '#e7e5e4';

interface PageState {
  shownWeek: string;
  currentWeek: string;
  /** The awards of the shown week at the last refresh, and that week. */
  awards: Map<string, DayAward>;
  awardsWeek: string;
  /** The day whose star pops at the next draw of the grid, if any. */
  popDate: string | null;
  inputs: readonly unknown[] | null;
}

function sameInputs(a: readonly unknown[] | null, b: readonly unknown[]): boolean {
  return a !== null && a.length === b.length && a.every((value, i) => Object.is(value, b[i]));
}

function todayOf(props: PageHostProps): string {
  return dateKeyInZone(props.now, props.config.timeZone);
}

export function buildStatisticsPage(container: HTMLElement, getProps: () => PageHostProps): Refresh {
  const main = container.querySelector<HTMLElement>('main.prayer-history');
  if (!main) return () => {};
  const byId = <T extends HTMLElement = HTMLElement>(id: string) => container.querySelector<T>(`#${id}`);

  const first = getProps();
  const currentWeek = weekStartOf(todayOf(first));
  const state: PageState = {
    shownWeek: currentWeek,
    currentWeek,
    awards: new Map(),
    awardsWeek: '',
    popDate: null,
    inputs: null,
  };

  const achievements = main.querySelector('.history-achievements');
  achievements?.append(buildAchievementBadge('silver'), buildAchievementBadge('gold'));

  const prev = byId<HTMLButtonElement>('historyPrevWeek');
  const next = byId<HTMLButtonElement>('historyNextWeek');
  prev?.addEventListener('click', () => {
    state.shownWeek = addWeeks(state.shownWeek, -1);
    state.inputs = null;
    refresh();
  });
  next?.addEventListener('click', () => {
    const later = addWeeks(state.shownWeek, 1);
    state.shownWeek = later > state.currentWeek ? state.currentWeek : later;
    state.inputs = null;
    refresh();
  });
  byId('historyExport')?.addEventListener('click', () => getProps().exportRecords());
  byId('historyTrackingEdit')?.addEventListener('click', () => getProps().editTrackingStart());

  const distance = new DistanceField(
    byId<HTMLInputElement>('historyMosqueDistance'),
    byId<HTMLSelectElement>('historyDistanceUnit'),
    byId('historyDistanceStatus'),
    () => getProps().routeAssumptions,
    (value) => getProps().changeRouteAssumptions(value),
  );
  const assumptions = main.querySelector<HTMLDetailsElement>('.history-assumptions');
  if (assumptions) assumptions.open = first.routeAssumptions.distanceMeters === null;

  const grid = byId('historyGrid');
  grid?.addEventListener('click', (event) => {
    const cell = (event.target as Element | null)?.closest<HTMLButtonElement>('button.history-cell');
    if (!cell || cell.disabled || !cell.dataset.recordKey) return;
    getProps().returned(cell.dataset.recordKey);
  });

  const notifications = make('details', 'history-notifications');
  notifications.append(make('summary', '', t.notificationsTitle), make('div', 'history-notification-list'));
  main.append(notifications);

  function refresh(): void {
    const props = getProps();
    const today = todayOf(props);
    const nowWeek = weekStartOf(today);
    if (nowWeek !== state.currentWeek) {
      if (state.shownWeek === state.currentWeek) state.shownWeek = nowWeek;
      state.currentWeek = nowWeek;
    }
    if (next && next.disabled !== state.shownWeek >= state.currentWeek)
      next.disabled = state.shownWeek >= state.currentWeek;

    const inputs = [
      state.shownWeek,
      props.records,
      props.missedPrayers,
      props.config,
      props.logs,
      Math.floor(props.now / 60_000),
      props.trackingStart,
      props.routeAssumptions,
    ];
    if (sameInputs(state.inputs, inputs)) return;
    state.inputs = inputs;
    draw(props, today);
  }

  function draw(props: PageHostProps, today: string): void {
    const { config, now } = props;
    const start = props.trackingStart || today;
    const byDate = indexRecords(props.records);

    const totals = trackingTotals(byDate, start, today, plansForDateKey(today, config), now);
    setTextIfChanged(byId('historyAllTotal'), f.total(totals.confirmed, totals.due));
    const counts = awardCounts(byDate, start, today);
    for (const award of ['silver', 'gold'] as const) {
      const strong = byId(award === 'gold' ? 'historyGoldAwards' : 'historySilverAwards');
      setTextIfChanged(strong, String(counts[award]));
      setAttrIfChanged(strong?.closest('.achievement-badge'), 'aria-label', f.badgeName(award, counts[award]));
    }
    if (achievements) applyBadgeMotion(achievements);
    setTextIfChanged(byId('historyTrackingStart'), formatLongDate(start));

    const week = weekFigures({
      byDate,
      weekStart: state.shownWeek,
      today,
      now,
      config,
      distanceMeters: props.routeAssumptions.distanceMeters,
    });
    drawWeek(week, totals.streak);

    // The star that pops: a day of the same week whose award is new or changed since the last refresh.
    if (state.awardsWeek === state.shownWeek) {
      for (const [date, award] of week.awards) if (state.awards.get(date) !== award) state.popDate = date;
    }
    state.awards = week.awards;
    state.awardsWeek = state.shownWeek;

    distance.show();
    drawRanking(week);
    setTextIfChanged(byId('historyRange'), `${formatRangeDate(week.dates[0])} – ${formatRangeDate(week.dates[6])}`);
    drawGrid(props, today, week);
    drawLog(props, week.dates);
  }

  function drawWeek(week: WeekFigures, streak: number): void {
    setTextIfChanged(byId('historyCount'), String(week.recorded));
    setTextIfChanged(byId('historyMosque'), String(week.mosque));
    setTextIfChanged(byId('historyElsewhere'), String(week.recorded - week.mosque));
    setTextIfChanged(byId('historyRatio'), f.ratio(week.recorded, week.due));
    setTextIfChanged(byId('historyPercent'), week.mosquePercent === null ? t.none : `${week.mosquePercent}%`);
    const bar = byId('historyProgress');
    if (bar) {
      const width = `${week.progress}%`;
      if (bar.style.width !== width) bar.style.width = width;
      setAttrIfChanged(bar, 'aria-valuenow', String(Math.round(week.progress)));
    }

    const dots = byId('historyWeekDots')?.children ?? [];
    week.dates.forEach((date, i) => {
      const dot = dots[i] as HTMLElement | undefined;
      const colour = week.awards.has(date) ? COMPLETE_DOT : EMPTY_DOT;
      if (dot && dot.dataset.colour !== colour) {
        dot.dataset.colour = colour;
        dot.style.backgroundColor = colour;
      }
    });
    setTextIfChanged(byId('historyStreak'), String(week.awards.size));
    setTextIfChanged(byId('historyCurrentStreak'), f.currentStreak(streak));

    const extras = byId('historyExtraSummary');
    extras?.replaceChildren(
      make('strong', '', t.extraTitle),
      ...week.extras.map((count) => {
        const chip = make('span', '', f.detail(detailLabels[count.field], count.yes, count.given));
        chip.dataset.detail = count.field;
        return chip;
      }),
    );

    const { firstRow, takbir } = week;
    setTextIfChanged(
      byId('historyFirstRow'),
      firstRow.given === 0 ? t.none : `${Math.round((firstRow.yes / firstRow.given) * 100)}%`,
    );
    setTextIfChanged(
      byId('historyFirstRowDetail'),
      firstRow.given === 0 ? t.firstRowOptional : f.firstRowDetail(firstRow.yes, firstRow.given),
    );
    setTextIfChanged(byId('historyTakbir'), takbir.given === 0 ? t.takbirOptional : f.takbir(takbir.yes, takbir.given));

    setTextIfChanged(byId('historyReservedMinutes'), String(week.reservedMinutes));
    setTextIfChanged(byId('historyDailyMinutes'), f.dailyMinutes(week.dailyMinutes));
    setTextIfChanged(byId('historyEstimatedSteps'), week.steps === null ? t.none : formatSteps(week.steps));
    setTextIfChanged(
      byId('historyEstimatedDistance'),
      week.walkedMeters === null ? t.noDistance : f.kilometers(formatKilometers(week.walkedMeters / 1000)),
    );
  }

  function drawRanking(week: WeekFigures): void {
    byId('historyPrayerRanking')?.replaceChildren(
      ...week.ranking.map(({ prayer, count }) => {
        const name = arabicPrayerNames[prayer];
        const row = make('div', 'history-ranking-row');
        const bar = make('progress');
        bar.max = 7;
        bar.value = count;
        bar.setAttribute('aria-label', f.rankingName(name));
        row.append(make('span', '', f.prayer(name)), bar, make('strong', '', String(count)));
        return row;
      }),
    );
  }

  function drawGrid(props: PageHostProps, today: string, week: WeekFigures): void {
    if (!grid) return;
    const focused = (document.activeElement as HTMLElement | null)?.dataset?.recordKey;
    const head = make('div', 'history-row history-row-head');
    head.append(
      make('span', '', t.dayHead),
      ...Object.values(arabicPrayerNames).map((name) => make('span', '', name)),
      make('span', '', t.totalHead),
    );
    const rows = week.dates.map((date) => {
      const row = make('div', 'history-row');
      row.append(make('strong', '', formatDayLabel(date)));
      const cells = dayCells({
        date,
        today,
        now: props.now,
        config: props.config,
        records: props.records,
        missedPrayers: props.missedPrayers,
      });
      for (const cell of cells) {
        const name = arabicPrayerNames[cell.prayer];
        const button = make('button', 'history-cell');
        button.type = 'button';
        button.dataset.recordKey = cell.key;
        button.disabled = cell.disabled;
        if (cell.needsReview) button.classList.add('needs-review');
        button.classList.add(cell.look);
        if (cell.makeup) button.classList.add('makeup');
        button.setAttribute('aria-label', f.cellName(verbTexts[cell.verb], name, date));
        const icon = make('span', 'material-symbols-outlined', cell.icon);
        icon.setAttribute('aria-hidden', 'true');
        button.append(icon);
        if (cell.needsReview) button.append(make('small', '', t.needsReview));
        else if (cell.makeup) button.append(make('small', '', t.makeup));
        if (cell.record) {
          button.title = `${recordPlaceLabels[cell.record.place]}${t.recordedAt}${formatTimeOfDay(cell.record.recordedAt, props.config)}`;
        } else if (cell.disabled) button.title = t.notYet;
        else if (cell.missed) button.title = t.inMakeup;
        else if (date < today) button.title = t.pastDay;
        else button.title = t.notRecorded;
        row.append(button);
      }
      const total = make('span', 'history-day-total', f.dayTotal(cells.filter((cell) => cell.record).length));
      const award = week.awards.get(date);
      if (award) {
        const star = make('span', `material-symbols-outlined history-award ${award}`, 'star');
        star.dataset.awardDate = date;
        star.setAttribute('role', 'img');
        star.setAttribute('aria-label', starNames[award]);
        star.title = starNames[award];
        if (state.popDate === date) star.classList.add('history-celebrate');
        total.append(star);
      }
      row.append(total);
      return row;
    });
    state.popDate = null;
    grid.replaceChildren(head, ...rows);
    // The star's pop comes with the celebration's overlay over the page: it is stepped at the overlay's
    // rate, on the same grid, so it adds no frame of its own.
    stepAnimationsOf(grid.querySelector('.history-celebrate'), () => CELEBRATION_STEP_MS);
    if (focused)
      grid.querySelector<HTMLElement>(`[data-record-key="${CSS.escape(focused)}"]`)?.focus({ preventScroll: true });
  }

  function drawLog(props: PageHostProps, dates: readonly string[]): void {
    const list = notifications.querySelector('.history-notification-list');
    if (!list) return;
    const zone = props.config.timeZone;
    const inWeek = new Set(dates);
    const lines = props.logs
      .filter((entry) => inWeek.has(dateKeyInZone(entry.at, zone)))
      .slice(0, MAX_LOG_LINES)
      .map((entry) => {
        const action =
          entry.action !== undefined && Object.prototype.hasOwnProperty.call(logActions, entry.action)
            ? logActions[entry.action]
            : otherLogAction;
        return make(
          'p',
          '',
          `${arabicPrayerNames[entry.prayer]} • ${action} • ${logDateText(dateKeyInZone(entry.at, zone))} • ${formatTimeOfDay(entry.at, props.config)}`,
        );
      });
    list.replaceChildren(...(lines.length > 0 ? lines : [make('p', '', t.noNotifications)]));
  }

  return refresh;
}
