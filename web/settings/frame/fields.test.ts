// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';

import { comingFeature, previewIconAction, settingsField } from './fields';

function preview(heading: HTMLElement) {
  let ran = 0;
  const button = document.createElement('button');
  button.id = 'previewRing';
  button.textContent = 'معاينة';
  button.addEventListener('click', () => (ran += 1));
  previewIconAction(heading, button, 'معاينة الشريط');
  return { button, ran: () => ran };
}

describe('previewIconAction', () => {
  it('in a collapsible caption: runs its action without folding the section', () => {
    const details = document.createElement('details');
    const summary = document.createElement('summary');
    summary.textContent = 'الشريط الدائري';
    details.append(summary);
    document.body.append(details);
    const { button, ran } = preview(summary);
    button.click();
    expect(ran()).toBe(1);
    expect(details.open).toBe(false);
    expect(summary.classList.contains('settings-preview-summary')).toBe(true);
    expect(summary.lastElementChild?.className).toBe('settings-icon-action');
    expect(button.getAttribute('aria-label')).toBe('معاينة الشريط');
    expect(button.title).toBe('معاينة الشريط');
    expect(button.querySelector('svg')?.getAttribute('width')).toBe('17');
    const hint = summary.querySelector('#previewRingHint');
    expect(hint?.getAttribute('role')).toBe('tooltip');
    expect(hint?.textContent).toBe('معاينة الشريط');
    details.remove();
  });

  it('beside any other heading: both go into a new heading row where the heading stood', () => {
    const card = document.createElement('section');
    const heading = document.createElement('h3');
    const after = document.createElement('p');
    card.append(heading, after);
    let reached = 0;
    card.addEventListener('click', () => (reached += 1));
    const { button } = preview(heading);
    const row = card.firstElementChild as HTMLElement;
    expect(row.className).toBe('settings-section-heading');
    expect(row.firstElementChild).toBe(heading);
    expect(row.nextElementSibling).toBe(after);
    button.click();
    expect(reached).toBe(0);
  });
});

describe('field helpers', () => {
  it('a number box takes any fraction and never shows NaN', () => {
    const label = settingsField('خط العرض', 'latitude', Number.NaN, 'number');
    const input = label.querySelector('input') as HTMLInputElement;
    expect(input.getAttribute('data-field')).toBe('latitude');
    expect(input.step).toBe('any');
    expect(input.value).toBe('');
  });

  it('a planned feature carries its badge', () => {
    const note = comingFeature('<b>x</b>', 'نص');
    expect(note.querySelector('strong')?.textContent).toBe('<b>x</b>');
    expect(note.querySelector('.coming-badge')?.textContent).toBe('قريبًا');
  });
});
