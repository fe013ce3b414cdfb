// Line drawings of the day page (ours): the reflection card's open book and the five journey stages.
const svg = (paths: string, cls = 'h-5 w-5') =>
  `<svg class="${cls}" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="1.7" ` +
  `stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">${paths}</svg>`;

export const openBookIcon = svg(
  '<path d="M12 6.5C9.5 4.8 6.5 4.4 3 5v13c3.5-.6 6.5-.2 9 1.5 2.5-1.7 5.5-2.1 9-1.5V5c-3.5-.6-6.5-.2-9 1.5z"/>' +
    '<path d="M12 6.5v13"/>',
);

/** Water drop, walking figure, mosque dome, two figures, desk: one per stage, in stage order. */
export const stageIcons: readonly string[] = [
  svg(
    '<path d="M12 2.5c-2.4 3.2-4.7 6-4.7 8.7a4.7 4.7 0 0 0 9.4 0c0-2.7-2.3-5.5-4.7-8.7z"/><path d="M3 19.5c1.5-1 3-1 4.5 0s3 1 4.5 0 3-1 4.5 0 3 1 4.5 0"/>',
  ),
  svg(
    '<circle cx="13.5" cy="4.5" r="1.8"/><path d="M11.5 8.5 9 14l3 2.5V21"/><path d="M11.5 8.5l3 3 3 1"/><path d="M9 14l-2 7"/><path d="M11.5 8.5 8 10l-1.5 3"/>',
  ),
  svg(
    '<path d="M4 20.5h16"/><path d="M6 20.5V13a6 6 0 0 1 12 0v7.5"/><path d="M12 3.5V7"/><path d="M10 20.5v-3.5a2 2 0 0 1 4 0v3.5"/>',
  ),
  svg(
    '<circle cx="8" cy="7.5" r="2.5"/><circle cx="16.5" cy="7.5" r="2.5"/><path d="M3 20c0-3.3 2.2-6 5-6s5 2.7 5 6"/><path d="M12 15.2c1-.8 2.5-1.2 4.5-1.2 2.8 0 4.5 2.7 4.5 6"/>',
  ),
  svg(
    '<path d="M3 11h18"/><path d="M5 11v9"/><path d="M19 11v9"/><path d="M13 11v5h6"/><rect x="8" y="4" width="8" height="5" rx="1"/><path d="M12 9v2"/>',
  ),
];
