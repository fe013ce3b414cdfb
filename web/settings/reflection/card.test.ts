// @vitest-environment jsdom
// The daily reflection card: the preview follows the draft's kind at once, the shuffle picks another text
// for the rest of the day and tells the main window, and is refused while fewer than two texts are shown.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { builtInReflections } from '../../prayer/content/builtins';
import { dailyReflectionKey, forgetReflectionPicks } from '../../prayer/content/reflection';
import { CONTENT_CHANGED_EVENT, contentLibraryKey } from '../../prayer/content/library';
import { mountSettings, type SettingsHarness } from '../test-support/harness';
import { reflectionCardTexts as t } from './texts';

let page: SettingsHarness;
const preview = () => page.$('#reflectionPreview').textContent ?? '';
const shuffle = () => page.$<HTMLButtonElement>('#shuffleReflection');

function chooseKind(kind: string) {
  const select = page.$<HTMLSelectElement>('[data-field="reflectionKind"]');
  select.value = kind;
  select.dispatchEvent(new Event('input', { bubbles: true }));
}

beforeEach(() => {
  localStorage.clear();
  forgetReflectionPicks();
  page = mountSettings();
});

afterEach(() => page.dispose());

describe('daily reflection card', () => {
  it('previews the day text for the draft kind, one part a line', () => {
    chooseKind('thought');
    const [text, source] = preview().split('\n');
    const item = builtInReflections.find((r) => r.text === text);
    expect(item?.group).toBe('thought');
    expect(source).not.toBe('');
    expect(page.props.draft.reflectionKind).toBe('thought');
    chooseKind('verse');
    expect(builtInReflections.find((r) => r.text === preview().split('\n')[0])?.group).toBe('verse');
  });

  it('another one is a different text, kept for the day, and the main window is told', () => {
    const before = preview();
    const told = vi.fn();
    window.addEventListener(CONTENT_CHANGED_EVENT, told);
    shuffle().click();
    window.removeEventListener(CONTENT_CHANGED_EVENT, told);
    expect(told).toHaveBeenCalledTimes(1);
    expect(preview()).not.toBe(before);
    const stored = JSON.parse(localStorage.getItem(dailyReflectionKey('mixed')) ?? '{}');
    expect(builtInReflections.find((r) => r.id === stored.id)?.text).toBe(preview().split('\n')[0]);
  });

  it('is refused with its tooltip while one verse is shown; mixed enables it before any save', () => {
    const verses = builtInReflections.filter((r) => r.group === 'verse').map((r) => r.id);
    localStorage.setItem(contentLibraryKey('reflection'), JSON.stringify({ disabled: verses.slice(1), custom: [] }));
    page.dispose();
    page = mountSettings();
    chooseKind('verse');
    expect(shuffle().disabled).toBe(true);
    expect(shuffle().title).toBe(t.shuffleDisabledTitle);
    chooseKind('mixed');
    expect(shuffle().disabled).toBe(false);
    expect(shuffle().title).toBe(t.shuffleTitle);
    expect(page.saves).toBe(0);
  });
});
