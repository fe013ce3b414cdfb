// The two medal drawings (silver and gold: the same shapes, their own colours) that the celebration
// overlay and the statistics badges show, and the counter that keeps their gradient ids apart when
// several copies share one page.
import type { DayAward } from './awards';

interface MedalColours {
  plate: readonly (readonly [offset: string, colour: string, opacity: number])[];
  glow: readonly (readonly [offset: string, colour: string, opacity: number])[];
  squares: number;
  discStroke: number;
  discFill: string;
  discFillOpacity: number;
  lamp: string;
}

const colours: Readonly<Record<DayAward, MedalColours>> = {
  silver: {
    plate: [
      ['0%', '#FFFFFF', 0.95],
      ['35%', '#E2E8F0', 0.9],
      ['70%', '#94A3B8', 0.85],
      ['100%', '#CBD5E1', 0.95],
    ],
    glow: [
      ['0%', '#FFFFFF', 0.9],
      ['50%', '#CBD5E1', 0.6],
      ['100%', '#64748B', 0.4],
    ],
    squares: 0.85,
    discStroke: 0.75,
    discFill: '#0D261F',
    discFillOpacity: 0.65,
    lamp: '#F8FAFC',
  },
  gold: {
    plate: [
      ['0%', '#FFF5DC', 1],
      ['35%', '#E5A93C', 1],
      ['70%', '#B87919', 1],
      ['100%', '#FCE7B0', 1],
    ],
    glow: [
      ['0%', '#FFFDF7', 0.9],
      ['50%', '#E5A93C', 0.6],
      ['100%', '#8C5808', 0.4],
    ],
    squares: 0.9,
    discStroke: 0.8,
    discFill: '#143228',
    discFillOpacity: 0.7,
    lamp: '#FFFBEB',
  },
};

let medalCounter = 0;

/** A fresh id prefix: "prayer-medal-n-" for an overlay, "achievement-medal-n-" for a badge. */
export function nextMedalPrefix(kind: 'prayer' | 'achievement'): string {
  medalCounter += 1;
  return `${kind}-medal-${medalCounter}-`;
}

const stops = (list: MedalColours['plate']) =>
  list
    .map(([offset, colour, opacity]) => `<stop offset="${offset}" stop-color="${colour}" stop-opacity="${opacity}"/>`)
    .join('');

/** The drawing's SVG content for a 100 by 100 view box, its four gradient ids prefixed. */
export function medalArt(award: DayAward, prefix: string): string {
  const c = colours[award];
  const name = award === 'gold' ? 'gold' : 'silver';
  const plateId = `${prefix}${name}PlateGrad`;
  const glowId = `${prefix}${name}InnerGlow`;
  const plate = `url(#${plateId})`;
  return (
    `<defs>` +
    `<linearGradient id="${plateId}" x1="0" y1="0" x2="1" y2="1">${stops(c.plate)}</linearGradient>` +
    `<linearGradient id="${glowId}" x1="0.5" y1="0" x2="0.5" y2="1">${stops(c.glow)}</linearGradient>` +
    `</defs>` +
    `<rect x="22" y="22" width="56" height="56" rx="3.5" stroke="${plate}" stroke-width="1.8" stroke-opacity="${c.squares}"/>` +
    `<rect x="22" y="22" width="56" height="56" rx="3.5" transform="rotate(45 50 50)" stroke="${plate}" stroke-width="1.8" stroke-opacity="${c.squares}"/>` +
    `<circle cx="50" cy="50" r="30" stroke="${plate}" stroke-width="1" opacity="0.45" stroke-dasharray="2 2"/>` +
    `<circle cx="50" cy="50" r="26.5" stroke="${plate}" stroke-width="1.2" stroke-opacity="${c.discStroke}" fill="${c.discFill}" fill-opacity="${c.discFillOpacity}"/>` +
    `<circle cx="50" cy="27" r="1.4" fill="${plate}"/>` +
    `<line x1="50" y1="28.5" x2="50" y2="32.5" stroke="${plate}" stroke-width="1.4" stroke-linecap="round"/>` +
    `<path d="M41 42 C41 36.5 45 32.5 50 32.5 C55 32.5 59 36.5 59 42 Z" fill="url(#${glowId})" stroke="${plate}" stroke-width="1.2"/>` +
    `<rect x="40" y="42" width="20" height="2" rx="0.5" fill="${plate}"/>` +
    `<path d="M38 71 V48 Q38 39.5 50 39.5 Q62 39.5 62 48 V71" stroke="${plate}" stroke-width="1.8"/>` +
    `<path d="M42 71 V50 Q42 43 50 43 Q58 43 58 50 V71" stroke="${plate}" stroke-width="1" opacity="0.6"/>` +
    `<line x1="50" y1="43" x2="50" y2="49" stroke="${plate}" stroke-width="1" stroke-dasharray="1 1"/>` +
    `<circle cx="50" cy="52" r="2.8" fill="${c.lamp}" stroke="${plate}" stroke-width="1.2"/>` +
    `<circle cx="50" cy="52" r="1.1" fill="#FFFFFF"/>` +
    `<line x1="35" y1="71" x2="65" y2="71" stroke="${plate}" stroke-width="2" stroke-linecap="round"/>` +
    [
      [50, 18],
      [50, 82],
      [18, 50],
      [82, 50],
    ]
      .map(([x, y]) => `<circle cx="${x}" cy="${y}" r="1.3" fill="${plate}"/>`)
      .join('')
  );
}

export const silverMedalArt = (prefix: string) => medalArt('silver', prefix);
export const goldMedalArt = (prefix: string) => medalArt('gold', prefix);

/** The drawing as an SVG element (decorative, unfilled by default). */
export function medalSvg(award: DayAward, prefix: string, className = ''): SVGSVGElement {
  const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
  svg.setAttribute('viewBox', '0 0 100 100');
  svg.setAttribute('fill', 'none');
  svg.setAttribute('aria-hidden', 'true');
  svg.setAttribute('focusable', 'false');
  if (className) svg.setAttribute('class', className);
  // Our own fixed drawing; the prefix is made here from a counter, never from input.
  svg.innerHTML = medalArt(award, prefix);
  return svg;
}
