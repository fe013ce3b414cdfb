import { describe, expect, it, vi } from 'vitest';

import { MemoryStorage } from '../../frame/test-support/memoryStorage';
import { isNativeDemoActive, markNativeDemoActive, NATIVE_DEMO_ACTIVE_KEY, STRICT_PREVIEW_KEY } from '../preview';
import { showHideSteps, startShowHide, type ShowHideDeps, type ShowHideInput } from './visibility';

const preview = { start: 1000, ready: 21_000, adhan: 36_000, name: 'تجربة', demo: true, variant: 'ring' };

function deps(now: number, stored: unknown, invoke = vi.fn(async () => null)) {
  const storage = new MemoryStorage(stored === undefined ? {} : { [STRICT_PREVIEW_KEY]: JSON.stringify(stored) });
  const emitted: string[] = [];
  const d: ShowHideDeps = {
    now: () => now,
    storage,
    config: () => null,
    invoke,
    emit: async (event) => {
      emitted.push(event);
    },
  };
  return { d, storage, emitted, invoke };
}

describe('showHideSteps', () => {
  const at = (p: typeof preview | null) => (p ? { start: p.start, adhan: p.adhan } : null);
  it.each<[string, ShowHideInput, number, unknown, boolean | null]>([
    ['a counting widget shows itself', { variant: 'ring', preview: null, hasCountdown: true }, 5000, undefined, true],
    ['an idle widget hides itself', { variant: 'ring', preview: null, hasCountdown: false }, 5000, undefined, false],
    [
      'the preview’s widget shows for it',
      { variant: 'ring', preview: at(preview), hasCountdown: true },
      5000,
      preview,
      true,
    ],
    [
      'the other widget hides during a preview',
      { variant: 'classic', preview: at(preview), hasCountdown: false },
      5000,
      preview,
      false,
    ],
    [
      'a preview without a variant is the classic widget’s',
      { variant: 'classic', preview: at(preview), hasCountdown: true },
      5000,
      { ...preview, variant: undefined },
      true,
    ],
    [
      'a preview stored after render is followed',
      { variant: 'ring', preview: null, hasCountdown: true },
      5000,
      preview,
      true,
    ],
    [
      'a preview removed by another window before its adhan: nothing asked',
      { variant: 'ring', preview: at(preview), hasCountdown: true },
      5000,
      undefined,
      null,
    ],
    [
      'the other widget after the preview’s adhan hides',
      { variant: 'classic', preview: at(preview), hasCountdown: false },
      40_000,
      preview,
      false,
    ],
  ])('%s', async (_name, input, now, stored, visible) => {
    const { d, invoke } = deps(now, stored);
    await showHideSteps(input, d, () => false);
    if (visible === null) expect(invoke).not.toHaveBeenCalled();
    else expect(invoke).toHaveBeenCalledWith('set_reminder_widget', { variant: input.variant, visible });
  });

  it('ends the preview at its adhan in its own widget only, once, with a demo flag that lapses', async () => {
    const input: ShowHideInput = { variant: 'ring', preview: at(preview), hasCountdown: false };
    const other = deps(preview.adhan, preview);
    await showHideSteps({ ...input, variant: 'classic' }, other.d, () => false);
    expect(other.emitted).toEqual([]);
    expect(other.storage.getItem(STRICT_PREVIEW_KEY)).not.toBeNull();

    const own = deps(preview.adhan, preview);
    await showHideSteps(input, own.d, () => false);
    await showHideSteps(input, own.d, () => false);
    expect(own.emitted).toEqual(['strict-preview-adhan']);
    expect(own.storage.getItem(STRICT_PREVIEW_KEY)).toBeNull();
    expect(own.invoke).toHaveBeenLastCalledWith('set_reminder_widget', { variant: 'ring', visible: false });
    // the flag holds for as long again as the preview lasted, and no longer
    expect(isNativeDemoActive(preview.adhan + 34_999, own.storage)).toBe(true);
    expect(isNativeDemoActive(preview.adhan + 35_000, own.storage)).toBe(false);
  });

  it('does nothing more once cancelled after an await', async () => {
    const { d, invoke } = deps(preview.adhan, preview);
    let cancelled = false;
    d.emit = async () => {
      cancelled = true;
    };
    await showHideSteps({ variant: 'ring', preview: at(preview), hasCountdown: false }, d, () => cancelled);
    expect(invoke).not.toHaveBeenCalled();
  });
});

describe('startShowHide', () => {
  const input: ShowHideInput = { variant: 'classic', preview: null, hasCountdown: true };

  function timers() {
    const pending: Array<() => void> = [];
    return {
      setTimeout: (run: () => void) => pending.push(run),
      clearTimeout: () => pending.splice(0),
      flush: async () => {
        await new Promise((r) => setTimeout(r, 0));
        pending.shift()?.();
        await new Promise((r) => setTimeout(r, 0));
      },
    };
  }

  it('records the failure once, after the third attempt, and says so on the widget', async () => {
    const t = timers();
    const invoke = vi.fn(async () => {
      throw new Error('reminder window not found');
    });
    const { d, storage } = deps(7000, undefined, invoke);
    const failure = vi.fn();
    startShowHide(input, { ...d, ...t }, failure);
    await t.flush();
    expect(storage.getItem('salvek.lastReminderWindowError')).toBeNull();
    await t.flush();
    await t.flush();
    expect(invoke).toHaveBeenCalledTimes(3);
    expect(JSON.parse(storage.getItem('salvek.lastReminderWindowError') ?? '')).toEqual({
      at: 7000,
      variant: 'classic',
      detail: 'reminder window not found',
    });
    expect(failure).toHaveBeenCalledWith('تعذر التحكم في النافذة: reminder window not found');
  });

  it('writes nothing when the second attempt succeeds, and stops on cancel', async () => {
    const t = timers();
    let calls = 0;
    const invoke = vi.fn(async () => {
      calls += 1;
      if (calls === 1) throw new Error('busy');
      return null;
    });
    const { d, storage } = deps(7000, undefined, invoke);
    const failure = vi.fn();
    startShowHide(input, { ...d, ...t }, failure);
    await t.flush();
    await t.flush();
    expect(invoke).toHaveBeenCalledTimes(2);
    expect(storage.getItem('salvek.lastReminderWindowError')).toBeNull();
    expect(failure).not.toHaveBeenCalled();

    const stopped = vi.fn(async () => {
      throw new Error('x');
    });
    const run = startShowHide(input, { ...deps(0, undefined, stopped).d, ...t }, failure);
    await new Promise((r) => setTimeout(r, 0));
    run.cancel();
    await t.flush();
    expect(stopped).toHaveBeenCalledTimes(1);
    expect(failure).not.toHaveBeenCalled();
  });
});

describe('the demo flag', () => {
  it.each([
    ['absent', null, false],
    ['the main window’s true', 'true', true],
    ['a widget’s flag ahead', JSON.stringify({ active: true, until: 2000 }), true],
    ['a widget’s flag lapsed', JSON.stringify({ active: true, until: 1000 }), false],
    ['unreadable', '{', false],
    ['the text "false"', 'false', false],
  ])('%s', (_name, text, expected) => {
    const storage = new MemoryStorage(text === null ? {} : { [NATIVE_DEMO_ACTIVE_KEY]: text });
    expect(isNativeDemoActive(1000, storage)).toBe(expected);
  });

  it('is written by a widget with its end', () => {
    const storage = new MemoryStorage();
    markNativeDemoActive(5000, storage);
    expect(isNativeDemoActive(4999, storage)).toBe(true);
    expect(isNativeDemoActive(5000, storage)).toBe(false);
  });
});
