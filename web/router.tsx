// The one place that knows every view. Every window loads the same page; the query flag of its address
// picks the view it mounts and the surface classes of the page root. Each view is its own chunk, loaded
// only by the window that shows it.
import { StrictMode, type ReactElement } from 'react';
import { createRoot } from 'react-dom/client';

import { loadDayPageFonts } from './app/day/fonts';
import { windowLabels, type WindowLabel } from './frame/labels';
import { pageStorage, restoreKeptStorage, writesKept } from './frame/storage';

export type RouteFlag = 'goHint' | 'pauseWidget' | 'coaching' | 'checkpoint' | 'ringWidget' | 'strictWidget';

// A flag is set when its first occurrence in the query is exactly "true" (names and value case-sensitive).
export function isFlagSet(search: string, flag: RouteFlag): boolean {
  return new URLSearchParams(search).get(flag) === 'true';
}

// The transparent window surfaces, tested each on its own and in this order.
const surfaces: ReadonlyArray<readonly [RouteFlag, string]> = [
  ['coaching', 'coaching-surface'],
  ['pauseWidget', 'pause-widget-surface'],
  ['goHint', 'go-hint-surface'],
];

export function surfaceClasses(search: string): string[] {
  return surfaces.filter(([flag]) => isFlagSet(search, flag)).map(([, cls]) => cls);
}

type ViewLoader = () => Promise<ReactElement>;

interface Route {
  flag: RouteFlag;
  /** The window whose address carries the flag. */
  window: WindowLabel;
  view: ViewLoader;
}

// The first set flag in this order picks the view; none is the main window.
const routes: readonly Route[] = [
  {
    flag: 'goHint',
    window: windowLabels.goHint,
    view: async () => {
      const { default: GoHintWindow } = await import('./strict/go-hint/GoHintWindow');
      return <GoHintWindow />;
    },
  },
  {
    flag: 'pauseWidget',
    window: windowLabels.pause,
    view: async () => {
      const { default: PauseWindow } = await import('./strict/pause/PauseWindow');
      return <PauseWindow />;
    },
  },
  {
    flag: 'coaching',
    window: windowLabels.coaching,
    view: async () => {
      const { default: CoachingBubbleWindow } = await import('./strict/coaching/CoachingBubbleWindow');
      return <CoachingBubbleWindow />;
    },
  },
  {
    flag: 'checkpoint',
    window: windowLabels.checkpoint,
    view: async () => {
      const { default: RingCheckpointWindow } = await import('./strict/checkpoint/RingCheckpointWindow');
      return <RingCheckpointWindow />;
    },
  },
  {
    flag: 'ringWidget',
    window: windowLabels.ring,
    view: async () => {
      const { default: CountdownWidget } = await import('./strict/widget/CountdownWidget');
      return <CountdownWidget variant="ring" />;
    },
  },
  {
    flag: 'strictWidget',
    window: windowLabels.strict,
    view: async () => {
      const { default: CountdownWidget } = await import('./strict/widget/CountdownWidget');
      return <CountdownWidget />;
    },
  },
];

const mainView: ViewLoader = async () => {
  loadDayPageFonts();
  const [{ default: AppRoot }, { default: AboutHost }] = await Promise.all([
    import('./app/AppRoot'),
    import('./app/about/AboutHost'),
  ]);
  return (
    <>
      <AppRoot />
      <AboutHost />
    </>
  );
};

function routeOf(search: string): Route | null {
  return routes.find((route) => isFlagSet(search, route.flag)) ?? null;
}

/** The window an address belongs to, by the same rule that picks its view. */
export function routeWindow(search: string): WindowLabel {
  return routeOf(search)?.window ?? windowLabels.main;
}

/** Loads the code of the window's view and resolves with its element. */
export function viewFor(search: string): Promise<ReactElement> {
  return (routeOf(search)?.view ?? mainView)();
}

export async function mountWindowView(search: string, pageRoot: HTMLElement, mountPoint: HTMLElement): Promise<void> {
  for (const cls of surfaceClasses(search)) pageRoot.classList.add(cls);
  // Web storage holds what the keeper holds before the view reads anything.
  const [view] = await Promise.all([viewFor(search), restoreKeptStorage()]);
  // End-to-end tests write as the pages do through a flag the test build's page script sets first.
  if ((globalThis as { __SALVEK_TEST_STORAGE__?: unknown }).__SALVEK_TEST_STORAGE__ === true) {
    Object.assign(globalThis, { __salvekStorage: { pageStorage, writesKept } });
  }
  createRoot(mountPoint).render(<StrictMode>{view}</StrictMode>);
}
