// The medal badge of the statistics page: a button with the medal, its label and count, and a tooltip
// that a click pins and a blur or Escape lets go.
import type { DayAward } from './awards';
import { medalSvg, nextMedalPrefix } from './medals';

const labels: Readonly<Record<DayAward, string>> = { gold: 'الوسام الذهبي', silver: 'الوسام الفضي' };
const tips: Readonly<Record<DayAward, string>> = {
  gold: 'يوم مكتمل بالصلوات الخمس في المسجد',
  silver: 'يوم مكتمل بالصلوات الخمس، ليست كلها في المسجد',
};
const countIds: Readonly<Record<DayAward, string>> = { gold: 'historyGoldAwards', silver: 'historySilverAwards' };

/** The motion of overlays and badges: always on, even under a reduced-motion preference. */
export const celebrationMotion = Object.freeze({ motion: true, force: true });

function span(className: string): HTMLSpanElement {
  const el = document.createElement('span');
  el.className = className;
  return el;
}

export function buildAchievementBadge(award: DayAward): HTMLButtonElement {
  const prefix = nextMedalPrefix('achievement');
  const badge = document.createElement('button');
  badge.type = 'button';
  badge.className = `achievement-badge ${award}`;
  badge.setAttribute('aria-expanded', 'false');
  badge.setAttribute('aria-describedby', `${prefix}tip`);

  const icon = span('achievement-icon');
  icon.setAttribute('aria-hidden', 'true');
  const medal = span('achievement-medal');
  medal.append(medalSvg(award, prefix, 'achievement-emblem'), span('achievement-sheen'));
  icon.append(span('achievement-halo'), medal);

  const label = span('achievement-label');
  const count = document.createElement('strong');
  count.id = countIds[award];
  count.textContent = '0';
  label.append(span(''), count);
  label.firstElementChild!.textContent = labels[award];

  const tooltip = span('achievement-tooltip');
  tooltip.id = `${prefix}tip`;
  tooltip.setAttribute('role', 'tooltip');
  tooltip.textContent = `${tips[award]} • من بداية المتابعة`;

  badge.append(icon, label, tooltip);

  const setShown = (shown: boolean) => {
    badge.classList.toggle('show-achievement-tip', shown);
    badge.setAttribute('aria-expanded', String(shown));
  };
  badge.addEventListener('click', () => setShown(!badge.classList.contains('show-achievement-tip')));
  badge.addEventListener('blur', () => setShown(false));
  badge.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') setShown(false);
  });
  return badge;
}

/** Puts the badges' motion classes on the element that holds them. */
export function applyBadgeMotion(holder: Element, motion = celebrationMotion): void {
  const on = motion.motion && motion.force;
  holder.classList.toggle('achievement-motion-override', on);
  holder.classList.toggle('achievement-motion-disabled', !motion.motion);
}
