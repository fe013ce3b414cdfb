import { afterEach, describe, expect, it } from 'vitest';
import { installFakeBridge, removeFakeBridge } from './test-support/bridge.fake';
import { windowLabels } from './labels';
import * as win from './window';

afterEach(removeFakeBridge);

const monitor = {
  name: 'DP-1',
  scaleFactor: 1.5,
  position: { x: 0, y: 0 },
  size: { width: 2880, height: 1620 },
  workArea: { position: { x: 0, y: 0 }, size: { width: 2880, height: 1560 } },
};

describe('own window operations', () => {
  it('takes the label from the bridge object', () => {
    installFakeBridge(windowLabels.ring);
    expect(win.ownWindow()).toEqual({ label: windowLabels.ring });
  });

  // [operation, shell command, arguments sent, host reply, resolved value]
  const cases: [string, (w: win.OwnWindow) => Promise<unknown>, string, Record<string, unknown>, unknown, unknown][] = [
    ['getScaleFactor', (w) => win.getScaleFactor(w), 'plugin:window|scale_factor', {}, 1.25, 1.25],
    [
      'getInnerSize',
      (w) => win.getInnerSize(w),
      'plugin:window|inner_size',
      {},
      { width: 300, height: 120 },
      { width: 300, height: 120 },
    ],
    [
      'getOuterSize',
      (w) => win.getOuterSize(w),
      'plugin:window|outer_size',
      {},
      { width: 310, height: 130 },
      { width: 310, height: 130 },
    ],
    [
      'setWindowSize',
      (w) => win.setWindowSize(w, { width: 330, height: 84 }),
      'plugin:window|set_size',
      { width: 330, height: 84 },
      null,
      undefined,
    ],
    [
      'setWindowPosition',
      (w) => win.setWindowPosition(w, { x: -20, y: 900 }),
      'plugin:window|set_position',
      { x: -20, y: 900 },
      null,
      undefined,
    ],
    ['startWindowDrag', (w) => win.startWindowDrag(w), 'plugin:window|start_dragging', {}, null, undefined],
    [
      'startWindowResize',
      (w) => win.startWindowResize(w),
      'plugin:window|start_resize_dragging',
      { direction: 'SouthEast' },
      null,
      undefined,
    ],
    ['isWindowVisible', (w) => win.isWindowVisible(w), 'plugin:window|is_visible', {}, false, false],
    ['listMonitors', (w) => win.listMonitors(w), 'plugin:window|available_monitors', {}, [monitor], [monitor]],
  ];

  it.each(cases)('%s sends %s', async (_op, run, command, args, reply, value) => {
    const bridge = installFakeBridge(windowLabels.pause);
    bridge.replies.set(command, reply);
    await expect(run(win.ownWindow())).resolves.toEqual(value);
    expect(bridge.calls).toEqual([{ name: command, args }]);
  });

  it.each([
    ['scale factor not a number', () => win.getScaleFactor(win.ownWindow()), 'plugin:window|scale_factor', '2'],
    [
      'size with a fraction',
      () => win.getOuterSize(win.ownWindow()),
      'plugin:window|outer_size',
      { width: 1.5, height: 2 },
    ],
    [
      'size with a further member',
      () => win.getInnerSize(win.ownWindow()),
      'plugin:window|inner_size',
      { width: 1, height: 2, x: 0 },
    ],
    ['visibility not a boolean', () => win.isWindowVisible(win.ownWindow()), 'plugin:window|is_visible', 1],
    [
      'monitor without a work area',
      () => win.listMonitors(win.ownWindow()),
      'plugin:window|available_monitors',
      [{ ...monitor, workArea: null }],
    ],
  ])('refuses a reply with %s', async (_what, run, command, reply) => {
    installFakeBridge().replies.set(command, reply);
    await expect(run()).rejects.toThrow(`unexpected reply to ${command}`);
  });

  it('passes a refusal of the window command on as it came', async () => {
    installFakeBridge(windowLabels.coaching).replies.set('plugin:window|set_size', () => {
      throw new Error('plugin:window|set_size not allowed on window coaching');
    });
    await expect(win.setWindowSize(win.ownWindow(), { width: 1, height: 1 })).rejects.toThrow(
      'plugin:window|set_size not allowed on window coaching',
    );
  });

  it('follows moves and resizes of its own window and skips malformed notices', async () => {
    const bridge = installFakeBridge(windowLabels.ring);
    bridge.replies.set('plugin:event|listen', null);
    bridge.replies.set('plugin:event|unlisten', null);
    const w = win.ownWindow();
    const moves: unknown[] = [];
    const sizes: unknown[] = [];
    const offMoved = await win.onWindowMoved(w, (p) => moves.push(p));
    const offResized = await win.onWindowResized(w, (s) => sizes.push(s));
    bridge.deliver(win.WINDOW_MOVED_EVENT, { x: 10, y: -4 });
    bridge.deliver(win.WINDOW_MOVED_EVENT, { x: '10', y: 0 });
    bridge.deliver(win.WINDOW_RESIZED_EVENT, { width: 300, height: 56 });
    bridge.deliver(win.WINDOW_RESIZED_EVENT, null);
    offMoved();
    offResized();
    bridge.deliver(win.WINDOW_MOVED_EVENT, { x: 1, y: 1 });
    expect(moves).toEqual([{ x: 10, y: -4 }]);
    expect(sizes).toEqual([{ width: 300, height: 56 }]);
    expect(bridge.calls.filter((c) => c.name === 'plugin:event|listen').map((c) => c.args)).toEqual([
      { event: 'salvek://window-moved' },
      { event: 'salvek://window-resized' },
    ]);
  });
});
