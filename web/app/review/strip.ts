// The return prompt and the review strip. After an adhan the day page asks once whether the user has
// prayed (the prompt, for the latest prayer whose adhan has come and that has no record); the strip lists
// the day's other unrecorded prayers and the prayers to make up, folded under their count. On the
// statistics page the strip lists every prayer to make up and how many were recorded as made up. Every
// button asks the root to open the record flow; the only thing kept here is the list of put-off prompts.
import { arabicPrayerNames } from '../../prayer/config/texts';
import { dateKeyInZone } from '../../prayer/dates';
import { isAwaitingRecord, isPlanKey, type MissedMap } from '../../prayer/missed';
import { responseKind } from '../../prayer/phases';
import { plansForDateKey, type DayPlan } from '../../prayer/plans';
import { pageStorage, readStoredJsonOrNull, writeStoredJson, type KeyValueStorage } from '../../frame/storage';
import { arabicNumber, make, setTextWithCounts } from '../../frame/ui/dom';
import type { PageHostProps, Refresh } from '../frame/props';
import { reviewTexts } from './texts';
import { DEFERRED_REVIEWS_KEY } from '../../frame/keys';

const DEFERRED_KEEP = 400;

/** The put-off prompts: the well-formed plan keys of the stored array; anything else reads as none. */
export function readDeferredReviews(storage: KeyValueStorage | null = pageStorage()): Set<string> {
  const value = readStoredJsonOrNull(DEFERRED_REVIEWS_KEY, storage);
  if (!Array.isArray(value)) return new Set();
  return new Set(value.filter((key): key is string => typeof key === 'string' && isPlanKey(key)));
}

/** Stores the set sorted, its last 400 keys only; false when storage refused it. */
export function writeDeferredReviews(keys: ReadonlySet<string>, storage: KeyValueStorage | null = pageStorage()) {
  return writeStoredJson(DEFERRED_REVIEWS_KEY, [...keys].sort().slice(-DEFERRED_KEEP), storage);
}

const has = (map: object, key: string) => Object.prototype.hasOwnProperty.call(map, key);
const prayerName = (key: string) => arabicPrayerNames[key.slice(11) as keyof typeof arabicPrayerNames] ?? '';
const shortDate = new Intl.DateTimeFormat('ar-EG', { day: 'numeric', month: 'short', timeZone: 'UTC' });

/** What the prompt and the strip show for the latest props. */
export interface ReviewView {
  awaiting: DayPlan[];
  prompt: DayPlan | null;
  others: DayPlan[];
  missedKeys: string[];
  madeUp: number;
}

export function reviewView(props: PageHostProps, deferred: ReadonlySet<string>, statistics: boolean): ReviewView {
  const awaiting = statistics
    ? []
    : props.today.filter((plan) => isAwaitingRecord(plan, props.now, props.records, props.missedPrayers));
  const passed = statistics ? [] : props.today.filter((plan) => plan.adhanAt <= props.now);
  const latest = passed.length > 0 ? passed[passed.length - 1] : null;
  const prompt = latest && awaiting.includes(latest) && !deferred.has(latest.key) ? latest : null;
  const todayKey = dateKeyInZone(props.now, props.config.timeZone);
  const missedKeys = Object.keys(props.missedPrayers as MissedMap)
    .filter((key) => !has(props.records, key) && (statistics || key.slice(0, 10) === todayKey))
    .sort();
  const madeUp = Object.values(props.records).filter((record) => record.timing === 'makeup').length;
  return { awaiting, prompt, others: awaiting.filter((plan) => plan !== prompt), missedKeys, madeUp };
}

function confirmButton(text: string, key: string, getProps: () => PageHostProps): HTMLButtonElement {
  const button = make('button', '', text);
  button.type = 'button';
  button.addEventListener('click', () => getProps().returned(key));
  return button;
}

/** A fold's caption: its text and a count, the count apart from the dot before it. */
function summary(text: string, count: number): HTMLElement {
  const caption = make('summary');
  setTextWithCounts(caption, text + arabicNumber(count));
  return caption;
}

function row(label: string, key: string, buttonText: string, getProps: () => PageHostProps): HTMLElement {
  const line = make('div', 'prayer-review-row');
  line.dataset.prayerKey = key;
  line.append(make('span', '', label), confirmButton(buttonText, key, getProps));
  return line;
}

/**
 * Creates the strip and the prompt in the page, reads the put-off prompts and returns the refresh. On the
 * day page the strip follows the top cards and the prompt goes first in `main`; on the statistics page
 * the strip goes last in `main` and there is no prompt.
 */
export function mountPrayerReview(container: HTMLElement, getProps: () => PageHostProps, statistics = false): Refresh {
  const strip = make('div', 'prayer-review');
  strip.id = 'prayerReview';
  strip.setAttribute('role', 'region');
  strip.setAttribute('aria-label', reviewTexts.region);
  strip.hidden = true;
  const prompt = make('div', 'away-state');
  prompt.id = 'prayerReturnPrompt';
  prompt.hidden = true;

  const main = container.querySelector('main');
  if (statistics) main?.append(strip);
  else {
    const cards = container.querySelector('[data-purpose="top-bento-cards"]');
    if (cards) cards.after(strip);
    else main?.append(strip);
    main?.prepend(prompt);
  }

  let deferred = readDeferredReviews();
  let signature = '';
  let closeFold = false;

  const refresh = () => {
    const props = getProps();
    const view = reviewView(props, deferred, statistics);
    const next = JSON.stringify([
      view.awaiting.map((plan) => [plan.key, responseKind(props.state[plan.key]) ?? null]),
      view.prompt?.key ?? null,
      [...deferred],
      view.missedKeys,
      view.madeUp,
      statistics,
    ]);
    if (next === signature) return;
    signature = next;

    const wasOpen = (strip.querySelector('#unregisteredFold') as HTMLDetailsElement | null)?.open === true;
    strip.replaceChildren();
    prompt.replaceChildren();
    prompt.hidden = view.prompt === null;
    if (view.prompt) drawPrompt(view.prompt, props);
    else delete prompt.dataset.prayerKey;

    strip.hidden = statistics
      ? view.missedKeys.length === 0 && view.madeUp === 0
      : view.others.length === 0 && view.missedKeys.length === 0;

    let rows: HTMLElement = strip;
    if (!statistics && (view.others.length > 0 || view.missedKeys.length > 0)) {
      const fold = make('details');
      fold.id = 'unregisteredFold';
      fold.open = wasOpen && !closeFold;
      fold.append(
        summary(reviewTexts.foldSummary, view.others.length + view.missedKeys.length),
        make('p', '', reviewTexts.foldNote),
      );
      strip.append(fold);
      rows = fold;
    }
    closeFold = false;
    for (const plan of view.others) {
      rows.append(
        row(arabicPrayerNames[plan.prayer] + reviewTexts.unrecorded, plan.key, reviewTexts.prayedIt, getProps),
      );
    }
    if (view.missedKeys.length > 0) {
      const missed = make('details');
      missed.append(summary(reviewTexts.missedSummary, view.missedKeys.length), make('p', '', reviewTexts.missedNote));
      const plansByDate = new Map<string, DayPlan[]>();
      for (const key of view.missedKeys) {
        const date = key.slice(0, 10);
        let plans = plansByDate.get(date);
        if (!plans) {
          plans = plansForDateKey(date, props.config);
          plansByDate.set(date, plans);
        }
        if (!plans.some((plan) => plan.key === key)) continue;
        const label = `${prayerName(key)} · ${shortDate.format(Date.parse(`${date}T12:00:00Z`))}`;
        missed.append(row(label, key, reviewTexts.recordMakeup, getProps));
      }
      rows.append(missed);
    }
    if (statistics && view.madeUp > 0) strip.append(make('p', '', reviewTexts.madeUp(arabicNumber(view.madeUp))));
  };

  const drawPrompt = (plan: DayPlan, props: PageHostProps) => {
    prompt.dataset.prayerKey = plan.key;
    const name = arabicPrayerNames[plan.prayer];
    const text = make(
      'p',
      '',
      responseKind(props.state[plan.key]) === 'going' ? reviewTexts.promptGoing(name) : reviewTexts.prompt(name),
    );
    const actions = make('div');
    const later = make('button', 'prayer-secondary', reviewTexts.notYet);
    later.type = 'button';
    later.addEventListener('click', () => {
      const nextSet = new Set(deferred).add(plan.key);
      if (!writeDeferredReviews(nextSet)) {
        text.textContent = reviewTexts.deferFailed;
        return;
      }
      deferred = nextSet;
      closeFold = true;
      signature = '';
      refresh();
    });
    actions.append(
      confirmButton(reviewTexts.prayed, plan.key, () => getProps()),
      later,
    );
    prompt.append(text, actions);
  };

  return refresh;
}

export { DEFERRED_REVIEWS_KEY };
