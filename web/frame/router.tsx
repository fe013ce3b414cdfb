// The one place that knows every view. Every window loads the same page; the query flag of its address
// picks the view it mounts and the surface classes of the page root.
import { StrictMode, type ReactElement } from 'react';
import { createRoot } from 'react-dom/client';

import AboutHost from '../app/about/AboutHost';
import AppRoot from '../app/AppRoot';
import RingCheckpointWindow from '../strict/checkpoint/RingCheckpointWindow';
import CoachingBubbleWindow from '../strict/coaching/CoachingBubbleWindow';
import CountdownWidget from '../strict/countdown/CountdownWidget';
import GoHintWindow from '../strict/go-hint/GoHintWindow';
import PauseWindow from '../strict/pause/PauseWindow';
import { windowLabels, type WindowLabel } from './labels';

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

interface Route {
  flag: RouteFlag;
  /** The window whose address carries the flag. */
  window: WindowLabel;
  view: () => ReactElement;
}

// The first set flag in this order picks the view; none is the main window.
const routes: readonly Route[] = [
  { flag: 'goHint', window: windowLabels.goHint, view: () => <GoHintWindow /> },
  { flag: 'pauseWidget', window: windowLabels.pause, view: () => <PauseWindow /> },
  { flag: 'coaching', window: windowLabels.coaching, view: () => <CoachingBubbleWindow /> },
  { flag: 'checkpoint', window: windowLabels.checkpoint, view: () => <RingCheckpointWindow /> },
  { flag: 'ringWidget', window: windowLabels.ring, view: () => <CountdownWidget variant="ring" /> },
  { flag: 'strictWidget', window: windowLabels.strict, view: () => <CountdownWidget /> },
];

function mainView(): ReactElement {
  return (
    <>
      <AppRoot />
      <AboutHost />
    </>
  );
}

function routeOf(search: string): Route | null {
  return routes.find((route) => isFlagSet(search, route.flag)) ?? null;
}

export function routeFlag(search: string): RouteFlag | null {
  return routeOf(search)?.flag ?? null;
}

/** The window an address belongs to, by the same rule that picks its view. */
export function routeWindow(search: string): WindowLabel {
  return routeOf(search)?.window ?? windowLabels.main;
}

export function viewFor(search: string): ReactElement {
  return (routeOf(search)?.view ?? mainView)();
}

export function mountWindowView(search: string, pageRoot: HTMLElement, mountPoint: HTMLElement): void {
  for (const cls of surfaceClasses(search)) pageRoot.classList.add(cls);
  createRoot(mountPoint).render(<StrictMode>{viewFor(search)}</StrictMode>);
}
