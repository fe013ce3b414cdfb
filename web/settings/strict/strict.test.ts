// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { copyOfDefaultConfig, type AppConfig } from '../../prayer/config/model';
import { mountSettings, type SettingsHarness } from '../test-support/harness';
import { LONG_PREVIEW_MS, SHORT_PREVIEW_MS, startWidgetPreview, type PreviewDeps } from './preview';

const NOW = Date.UTC(2026, 0, 15, 9, 0);

function fakeDeps(overrides: Partial<PreviewDeps> = {}) {
  const calls: unknown[][] = [];
  const deps: PreviewDeps = {
    storage: localStorage,
    emit: async (name, payload) => {
      calls.push(['emit', name, payload]);
    },
    invoke: async (name, args) => {
      calls.push(['invoke', name, args]);
      return null;
    },
    now: () => NOW,
    ...overrides,
  };
  return { deps, calls };
}

const stored = () => JSON.parse(localStorage.getItem('salvek.strictPreview') ?? 'null') as Record<string, unknown>;

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
});

describe('startWidgetPreview', () => {
  it('writes the short preview in key order, tells the widgets and shows the widget', async () => {
    const { deps, calls } = fakeDeps();
    const text = await startWidgetPreview(
      { strictStyle: 'ring', strictAttention: 'gentle' },
      SHORT_PREVIEW_MS,
      false,
      deps,
    );
    expect(localStorage.getItem('salvek.strictPreview')).toBe(
      JSON.stringify({
        start: NOW,
        ready: NOW + 20_000,
        adhan: NOW + 35_000,
        name: 'تجربة',
        demo: true,
        variant: 'ring',
        attention: 'gentle',
      }),
    );
    expect(calls).toEqual([
      ['emit', 'strict-preview-started', undefined],
      ['invoke', 'set_reminder_widget', { variant: 'ring', visible: true }],
    ]);
    expect(text).toBe('معاينة قصيرة: ٢٠ ثانية تقفيل شغل ثم ١٥ ثانية تجهيز. لا تكتب في سجل الصلاة.');
  });

  it('tests the attention in a new two-minute preview, or inside the running one', async () => {
    const first = fakeDeps();
    const draft = {} as Pick<AppConfig, 'strictStyle' | 'strictAttention'>;
    expect(await startWidgetPreview(draft, LONG_PREVIEW_MS, true, first.deps)).toBe(
      'معاينة دقيقتين: ٨٠ ثانية تقفيل شغل ثم ٤٠ ثانية تجهيز. لا تكتب في سجل الصلاة.',
    );
    expect(stored()).toMatchObject({
      ready: NOW + 80_000,
      adhan: NOW + 120_000,
      variant: 'classic',
      attention: 'gentle',
    });
    expect(first.calls.map((c) => c[1])).toEqual([
      'strict-preview-started',
      'strict-attention-test',
      'set_reminder_widget',
    ]);
    expect(first.calls[1][2]).toEqual({ at: NOW });
    expect(localStorage.getItem('salvek.strictAttentionTest')).toBe(String(NOW));

    const later = fakeDeps({ now: () => NOW + 50_000 });
    const text = await startWidgetPreview(
      { strictStyle: 'ring', strictAttention: 'clear' },
      LONG_PREVIEW_MS,
      true,
      later.deps,
    );
    expect(text).toBe('تم تشغيل جذب الانتباه في المعاينة الحالية.');
    expect(stored()).toMatchObject({ start: NOW, adhan: NOW + 120_000, variant: 'ring', attention: 'clear' });
    expect(later.calls.map((c) => c[1])).toEqual(['strict-attention-test', 'set_reminder_widget']);
  });

  it('counts a preview whose adhan has passed as not running', async () => {
    localStorage.setItem('salvek.strictPreview', JSON.stringify({ start: 1, ready: 2, adhan: NOW }));
    const { deps, calls } = fakeDeps();
    await startWidgetPreview({ strictStyle: 'ring', strictAttention: 'gentle' }, LONG_PREVIEW_MS, true, deps);
    expect(stored().start).toBe(NOW);
    expect(calls[0][1]).toBe('strict-preview-started');
  });

  it.each([
    ['an unreadable stored preview', {}, 'x{'],
    ['a failing emit', { emit: () => Promise.reject(new Error('refused')) }, null],
    ['a failing command', { invoke: () => Promise.reject(new Error('ring window not found')) }, null],
  ])('reports %s with the one failure text', async (_name, overrides, before) => {
    if (before !== null) localStorage.setItem('salvek.strictPreview', before);
    const { deps } = fakeDeps(overrides as Partial<PreviewDeps>);
    expect(
      await startWidgetPreview({ strictStyle: 'ring', strictAttention: 'gentle' }, SHORT_PREVIEW_MS, false, deps),
    ).toBe('تعذر تشغيل معاينة التنبيه.');
    if (before !== null) expect(localStorage.getItem('salvek.strictPreview')).toBe(before);
  });
});

describe('the strict cards', () => {
  let page: SettingsHarness;
  afterEach(() => page?.dispose());

  it('shows absent opening options as confirm, 2 and 2 and writes all three on any change', () => {
    const draft = copyOfDefaultConfig();
    delete draft.strictFinalDailyLimit;
    page = mountSettings({ draft });
    const method = page.$<HTMLSelectElement>('#strictFinalMethod');
    const minutes = page.$<HTMLSelectElement>('#strictFinalMinutes');
    const limit = page.$<HTMLSelectElement>('#strictFinalLimit');
    expect([method.value, minutes.selectedOptions[0].textContent, limit.selectedOptions[0].textContent]).toEqual([
      'confirm',
      'دقيقتان',
      '٢',
    ]);
    expect(limit.options[0].textContent).toBe('بدون فتح مؤقت');
    expect(limit.options[10].textContent).toBe('١٠');
    method.value = 'word';
    method.dispatchEvent(new Event('change'));
    expect(page.props.draft).toMatchObject({
      strictFinalMethod: 'word',
      strictFinalMinutes: 2,
      strictFinalDailyLimit: 2,
    });
  });

  it('follows the mute flag and calls the root for the mute and the sample', () => {
    const toggleMute = vi.fn();
    const sound = vi.fn();
    page = mountSettings({ muted: true, toggleMute, sound });
    const mute = page.$('#settingsMute');
    expect([
      mute.getAttribute('data-muted'),
      mute.getAttribute('aria-label'),
      page.$('#settingsMuteHint').textContent,
    ]).toEqual(['true', 'الصوت مكتوم — تشغيل صوت التنبيه المبدئي', 'الصوت مكتوم — تشغيل صوت التنبيه المبدئي']);
    mute.click();
    page.$('#settingsSoundSample').click();
    expect([toggleMute.mock.calls.length, sound.mock.calls.length]).toEqual([1, 1]);
    page.props = { ...page.props, muted: false };
    page.refresh();
    expect(mute.getAttribute('aria-label')).toBe('الصوت مفعّل — كتم صوت التنبيه المبدئي');
  });

  it('disables the widget previews in a plain browser; the prayer-screen preview sends the validated draft', () => {
    page = mountSettings();
    expect(page.$<HTMLButtonElement>('#previewStrictMode').disabled).toBe(true);
    expect(page.$<HTMLButtonElement>('#testStrictAttention').disabled).toBe(true);
    const seen: unknown[] = [];
    const listener = (event: Event) => seen.push((event as CustomEvent).detail);
    window.addEventListener('salvek-preview-final', listener);
    try {
      page.$('#previewStrictFinal').click();
      page.type('input[data-field="lead"]', '500');
      page.$('#previewStrictFinal').click();
    } finally {
      window.removeEventListener('salvek-preview-final', listener);
    }
    expect(seen).toHaveLength(1);
    expect(seen[0]).toMatchObject({ city: 'الإسماعيلية', strictStyle: 'ring', lead: 15 });
  });

  it('orders tab 2, holds the timer messages in the alert card and ends with the disabled legacy note', () => {
    page = mountSettings();
    const panel = page.$('#settings-panel-2');
    const legacy = page.$('#settingsLegacy');
    expect(panel.lastElementChild).toBe(legacy);
    expect(legacy.querySelector('[aria-disabled="true"]')!.textContent).toBe('نظام قديم تجريبيغير متاح حاليًا');
    expect([...panel.children].map((c) => c.id || c.className)).toEqual([
      'settingsSimpleTiming',
      'settingsAdvancedRoute',
      'settingsStrictMode',
      'settingsStrictFinal',
      'coachingSettings',
      'settings-native-card settings-upcoming',
      'settingsLegacy',
    ]);
    // The timer messages moved into the alert card's collapsible, without their heading.
    expect(page.root.querySelectorAll('#timerMessages')).toHaveLength(1);
    const messages = page.$('#settingsStrictMode details#timerMessages');
    expect(messages.querySelector('#manageCoaching')).not.toBeNull();
    expect(messages.querySelector('h2')).toBeNull();
    expect(page.$('#coachingSettings').children).toHaveLength(1);
  });
});
