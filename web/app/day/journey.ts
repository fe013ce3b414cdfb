// The journey section: the five stages of the shown plan as a compact row or as detail cards.
import { arabicPrayerNames } from '../../prayer/config/texts';
import { arabicNumber, make, setAttrIfChanged, setHidden, setTextIfChanged } from '../../frame/ui/dom';
import type { PageHostProps } from '../frame/props';
import type { DayPlan } from '../../prayer/plans';
import { activeJourneyStage, journeyStageStarts, minutesBetween, STAGE_COUNT } from './model';
import { dayTexts } from '../frame/texts';

const stageClass = (i: number) => (i === 2 ? 'journey-adhan' : i === 3 ? 'journey-iqamah' : '');

/** Turns the template's stage grid into the details view and puts the compact row and the toggle in place. */
export function adaptJourney(root: ParentNode): void {
  const grid = root.querySelector<HTMLElement>('#journeyStages');
  if (!grid) return;
  grid.id = 'journeyDetails';
  grid.hidden = true;
  const cards = [...grid.children] as HTMLElement[];
  const compact = make('div', 'journey-compact');
  compact.id = 'journeyCompact';
  cards.forEach((card, i) => {
    card.dataset.stage = String(i);
    card.className = ['journey-detail', stageClass(i)].filter(Boolean).join(' ');
    const badge = card.firstElementChild?.firstElementChild;
    if (badge) badge.className = 'journey-number';

    const item = make('div', ['journey-mini', stageClass(i)].filter(Boolean).join(' '));
    item.dataset.stage = String(i);
    const time = make('strong');
    // A time's digits run left to right on their own; the 12-hour form's Arabic word keeps its side.
    time.dir = 'auto';
    const label = make('span', 'journey-mini-label');
    const icon = card.querySelector('svg')?.cloneNode(true);
    if (icon) label.append(icon);
    label.append(make('span'));
    item.append(make('span', 'journey-number', arabicNumber(i + 1)), time, label, make('small'));
    compact.append(item);
  });
  grid.before(compact);

  const toggle = make('button', 'journey-toggle', dayTexts.expand);
  toggle.type = 'button';
  toggle.id = 'journeyToggle';
  toggle.setAttribute('aria-expanded', 'false');
  toggle.setAttribute('aria-controls', 'journeyDetails');
  toggle.addEventListener('click', () => {
    const expanded = toggle.getAttribute('aria-expanded') !== 'true';
    toggle.setAttribute('aria-expanded', String(expanded));
    grid.hidden = !expanded;
    compact.hidden = expanded;
    toggle.textContent = expanded ? dayTexts.collapse : dayTexts.expand;
  });
  root.querySelector('#journeyHeader')?.append(toggle);
}

// What the stage texts were last written from, by inserted section: they change with the shown plan, the
// time format and the early arrival, not with the second.
const written = new WeakMap<Element, { plan: DayPlan; time: unknown; early: number }>();

export function refreshJourney(root: ParentNode, props: PageHostProps): void {
  const p = props.shown;
  const section = root.querySelector('[data-purpose="mosque-route-journey"]');
  if (!p || !section) return;
  const last = written.get(section);
  if (!last || last.plan !== p || last.time !== props.time || last.early !== props.config.early) {
    writeStages(root, props, p);
    written.set(section, { plan: p, time: props.time, early: props.config.early });
  }

  const active = String(activeJourneyStage(p, props.now));
  section.querySelectorAll<HTMLElement>('[data-stage]').forEach((el) => {
    const on = el.dataset.stage === active;
    el.classList.toggle('stage-active', on);
    if (on) setAttrIfChanged(el, 'aria-current', 'step');
    else if (el.hasAttribute('aria-current')) el.removeAttribute('aria-current');
  });
}

function writeStages(root: ParentNode, props: PageHostProps, p: DayPlan): void {
  const name = arabicPrayerNames[p.prayer];
  const time = props.time;
  setTextIfChanged(root.querySelector('#journeyTitle'), dayTexts.journeyTitle(name));
  setHidden(root.querySelector('#journeySubtitle'), true);
  setTextIfChanged(
    root.querySelector('#journeyTotal'),
    dayTexts.journeyTotal(arabicNumber(minutesBetween(p.windDownAt, p.availableAgainAt))),
  );

  const starts = journeyStageStarts(p);
  const d = [
    minutesBetween(p.windDownAt, p.stopWorkAt),
    minutesBetween(p.stopWorkAt, p.adhanAt),
    minutesBetween(p.adhanAt, p.estimatedIqamahAt),
    p.mosque.congregation,
    p.mosque.returnMinutes,
  ];
  const early = props.config.early;
  const descriptions = [
    `خلص ما في إيدك قبل القيام عند ${time(p.stopWorkAt)}.`,
    'الوضوء واللبس والنزول والطريق ضمن هذه المدة.' +
      (early !== 0 ? ` الوصول قبل الأذان بـ ${arabicNumber(early)} دقائق.` : ' الوصول على الأذان.'),
    `موعد الأذان؛ بعده ${arabicNumber(d[2])} دقيقة حتى الإقامة التقديرية.`,
    `تبدأ الجماعة تقديريًا عند ${time(p.estimatedIqamahAt)}.`,
    `استئناف العمل تقديريًا عند ${time(p.availableAgainAt)}.`,
  ];
  const small = (i: number) =>
    i === 2
      ? `الإقامة بعد ${arabicNumber(d[2])} دقيقة`
      : i === 4
        ? `استئناف العمل ${time(p.availableAgainAt)}`
        : dayTexts.minutes(arabicNumber(d[i]));

  const details = root.querySelectorAll<HTMLElement>('#journeyDetails > [data-stage]');
  const minis = root.querySelectorAll<HTMLElement>('#journeyCompact > [data-stage]');
  for (let i = 0; i < STAGE_COUNT; i += 1) {
    const card = details[i];
    if (card) {
      const [head, titleRow, description, foot] = [...card.children];
      setTextIfChanged(head?.lastElementChild, time(starts[i]));
      setTextIfChanged(titleRow?.querySelector('h4'), dayTexts.stageTitles[i]);
      setTextIfChanged(description, descriptions[i]);
      setTextIfChanged(foot?.firstElementChild, dayTexts.stageLabels[i]);
      setTextIfChanged(foot?.lastElementChild, dayTexts.minutes(arabicNumber(d[i])));
    }
    const mini = minis[i];
    if (mini) {
      setTextIfChanged(mini.querySelector('strong'), time(starts[i]));
      setTextIfChanged(mini.querySelector('.journey-mini-label > span'), dayTexts.stageTitles[i]);
      setTextIfChanged(mini.querySelector('small'), small(i));
    }
  }
}
