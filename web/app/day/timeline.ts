// The 24-hour bar: its one-time wrapping for sideways scrolling, the rebuild of its pieces when today's
// journeys or the time format change, and the highlight and the "now" pin on every refresh.
import { arabicPrayerNames } from '../../prayer/config/texts';
import { minuteOfDayInZone } from '../../prayer/dates';
import { formatMinuteOfDay } from '../../prayer/texts';
import { arabicNumber, make, setAttrIfChanged, setLastText, setTextIfChanged } from '../../frame/ui/dom';
import type { PageHostProps } from '../frame/props';
import { gapChips, timelinePieces, timelineSignature } from './model';
import { dayTexts } from '../frame/texts';

// The track's width in CSS pixels as last laid out (0 until then), for the pin's device pixel.
const trackWidths = new WeakMap<Element, number>();

/** Wraps the ruler and the track in a scale block inside a scroll block. */
export function adaptTimeline(root: ParentNode): void {
  const ruler = root.querySelector('#timelineRuler');
  const track = root.querySelector('#timelineTrack');
  if (!ruler || !track) return;
  const scroll = make('div', 'stitch-timeline-scroll');
  const scale = make('div', 'stitch-timeline-scale');
  ruler.before(scroll);
  scroll.append(scale);
  scale.append(ruler, track);
  if (typeof ResizeObserver !== 'undefined') {
    new ResizeObserver((entries) => {
      for (const entry of entries) trackWidths.set(entry.target, entry.contentRect.width);
    }).observe(track);
  }
}

/**
 * The pin's offset from the track's right edge, in percent of the track, for the minute of the day; the
 * device pixel it lands on is what decides whether it moves (0 while the track's width is unknown).
 */
export function pinPlace(minuteOfDay: number, trackWidth: number, pixelRatio: number) {
  const percent = Math.min(99, minuteOfDay / 14.4);
  return { right: `${percent}%`, devicePixel: Math.round((percent / 100) * trackWidth * pixelRatio) };
}

function rebuildTrack(track: HTMLElement, root: ParentNode, props: PageHostProps, getProps: () => PageHostProps): void {
  const looks = track.dataset;
  if (looks.prayerClass === undefined) {
    looks.prayerClass = track.querySelector('[data-look="prayer"]')?.className ?? '';
    looks.freeClass = track.querySelector('[data-look="free"]')?.className ?? '';
    looks.highlightClass = track.querySelector('[data-look="highlight"]')?.className ?? '';
  }
  track.replaceChildren();
  const zone = props.config.timeZone;
  for (const piece of timelinePieces(props.today, zone)) {
    let el: HTMLElement;
    if (piece.plan) {
      const plan = piece.plan;
      const name = arabicPrayerNames[plan.prayer];
      const button = make('button', looks.prayerClass);
      button.type = 'button';
      button.dataset.plan = plan.key;
      button.title = `${name} • الأذان ${props.time(plan.adhanAt)} • المسار ${props.time(plan.windDownAt)} إلى ${props.time(plan.availableAgainAt)}`;
      button.setAttribute('aria-label', dayTexts.showRoute(name));
      const adhan = make('span', 'timeline-adhan', props.time(plan.adhanAt));
      adhan.dir = 'auto';
      button.append(make('span', '', name), adhan);
      button.addEventListener('click', () => getProps().select(plan.key));
      el = button;
    } else {
      const minutes = Math.round(piece.end - piece.start);
      el = make('div', looks.freeClass, minutes >= 90 ? dayTexts.freeStretch : '');
      el.title = dayTexts.freeTitle(arabicNumber(minutes));
    }
    // A journey narrower than its name and time grows to hold them whole; the free stretches beside it
    // give up the room.
    Object.assign(el.style, {
      width: `${(piece.end - piece.start) / 14.4}%`,
      margin: '0',
      flexShrink: piece.plan ? '0' : '1',
      overflow: 'hidden',
      minWidth: piece.plan ? 'max-content' : '0',
    });
    track.append(el);
  }
  const pin = make('div', 'live-pin');
  pin.id = 'livePin';
  pin.append(make('span', 'live-pin-label'), make('span', 'live-pin-line'));
  track.append(pin);

  const gaps = root.querySelector('#timelineGaps');
  setLastText(gaps?.firstElementChild, dayTexts.gapsCaption);
  const list = gaps?.lastElementChild;
  if (list && list !== gaps?.firstElementChild) {
    list.replaceChildren(
      ...gapChips(props.today, props.plans).map((chip) => {
        const h = arabicNumber(Math.floor(chip.minutes / 60));
        const m = arabicNumber(chip.minutes % 60);
        const text = `${arabicPrayerNames[chip.from.prayer]} ← ${arabicPrayerNames[chip.to.prayer]}: ${h} س ${m} د`;
        return make(
          'span',
          'rounded-full border border-sand-110 bg-sand-30 px-3 py-1 font-semibold text-stone-600',
          text,
        );
      }),
    );
  }
}

export function refreshTimeline(root: ParentNode, props: PageHostProps, getProps: () => PageHostProps): void {
  const shownName = props.shown ? arabicPrayerNames[props.shown.prayer] : '';
  const legend = root.querySelectorAll('#timelineLegend > li');
  setLastText(legend[1], dayTexts.selectedLegend(shownName));
  setLastText(legend[2], dayTexts.freeLegend);
  root.querySelectorAll('#timelineRuler > span').forEach((label, i) => {
    setTextIfChanged(label, formatMinuteOfDay(i * 180, props.config.timeFormat));
  });

  const track = root.querySelector<HTMLElement>('#timelineTrack');
  if (!track) return;
  const signature = timelineSignature(props.today, props.config.timeFormat);
  if (track.dataset.signature !== signature) {
    track.dataset.signature = signature;
    rebuildTrack(track, root, props, getProps);
  }
  const { prayerClass = '', highlightClass = '' } = track.dataset;
  track.querySelectorAll<HTMLElement>('[data-plan]').forEach((piece) => {
    const selected = piece.dataset.plan === props.shown?.key;
    const look = selected ? highlightClass : prayerClass;
    if (piece.className !== look) piece.className = look;
    setAttrIfChanged(piece, 'aria-pressed', selected ? 'true' : 'false');
  });
  const pin = track.querySelector<HTMLElement>('#livePin');
  if (pin) {
    // The pin moves only when it lands on another device pixel (or before the track is laid out).
    const width = trackWidths.get(track) ?? 0;
    const place = pinPlace(minuteOfDayInZone(props.now, props.config.timeZone), width, window.devicePixelRatio || 1);
    const moved = width === 0 || pin.dataset.devicePixel !== String(place.devicePixel);
    if (pin.style.right !== place.right && (pin.style.right === '' || moved)) {
      pin.style.right = place.right;
      pin.dataset.devicePixel = String(place.devicePixel);
    }
    setTextIfChanged(pin.firstElementChild, dayTexts.now(props.time(props.now)));
    uncoverRuler(root, pin.firstElementChild);
  }
}

/** Hides the ruler labels that the pin's label stands over (the pin names the time itself). */
function uncoverRuler(root: ParentNode, label: Element | null): void {
  if (!label) return;
  const pin = label.getBoundingClientRect();
  root.querySelectorAll<HTMLElement>('#timelineRuler > span').forEach((mark) => {
    const box = mark.getBoundingClientRect();
    const under = pin.width > 0 && box.left < pin.right && box.right > pin.left;
    const visibility = under ? 'hidden' : '';
    if (mark.style.visibility !== visibility) mark.style.visibility = visibility;
  });
}
