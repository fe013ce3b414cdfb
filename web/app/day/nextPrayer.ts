// The next-prayer card and the reflection card of the day page.
import { arabicPrayerNames } from '../../prayer/config/texts';
import { arabicNumber, setAttrIfChanged, setHidden, setTextIfChanged } from '../../frame/ui/dom';
import type { PageHostProps } from '../frame/props';
import { minutesBetween } from './model';
import { dayTexts } from '../frame/texts';

/** The countdown to the upcoming adhan (or the time since it) at `instant`, and its caption. */
export function refreshCountdown(root: ParentNode, props: PageHostProps, instant: number): void {
  const u = props.upcoming;
  if (!u) return;
  setTextIfChanged(
    root.querySelector('#countdownCaption'),
    instant >= u.adhanAt ? dayTexts.sinceAdhan : dayTexts.untilAdhan,
  );
  setTextIfChanged(root.querySelector('#countdownClock'), props.duration(Math.abs(u.adhanAt - instant)));
}

/** The next-prayer card; its countdown at `instant` (the clock's, or the later second the page turned itself). */
export function refreshNextPrayer(root: ParentNode, props: PageHostProps, instant = props.now): void {
  const u = props.upcoming;
  if (!u) return;
  const name = arabicPrayerNames[u.prayer];
  refreshCountdown(root, props, instant);
  setTextIfChanged(root.querySelector('#nextPrayerTitle'), `صلاة ${name}`);
  setTextIfChanged(root.querySelector('#nextPrayerAdhan'), `${dayTexts.adhanAt}${props.time(u.adhanAt)}`);
  const a = arabicNumber(minutesBetween(u.windDownAt, u.adhanAt));
  const b = arabicNumber(minutesBetween(u.windDownAt, u.stopWorkAt));
  const c = arabicNumber(minutesBetween(u.stopWorkAt, u.arriveAt));
  const early = props.config.early;
  const earlyPart = early !== 0 ? ` + ${arabicNumber(early)} دقيقة وصول مبكر` : '';
  setTextIfChanged(
    root.querySelector('#nextPrayerStatus'),
    `الاستعداد قبل الأذان بـ ${a} دقيقة (${b} دقيقة تقفيل الشغل + ${c} دقيقة للتجهيز والوصول للمسجد${earlyPart})`,
  );
}

export function refreshReflection(root: ParentNode, props: PageHostProps): void {
  const [text, source, note, kind, theme] = props.verse;
  const card = root.querySelector('#reflectionCard');
  setTextIfChanged(root.querySelector('#reflectionText'), `«${text}»`);
  setTextIfChanged(
    root.querySelector('#reflectionSource'),
    kind === 'thought' || source.startsWith('سورة') ? source : `سورة ${source}`,
  );
  setAttrIfChanged(card, 'data-reflection-variant', theme === '' ? '0' : theme);
  card?.classList.toggle('reflection-thought', kind === 'thought');
  setTextIfChanged(root.querySelector('#reflectionNote'), note);
  setHidden(root.querySelector('#reflectionNoteRow'), note.trim() === '');
}
