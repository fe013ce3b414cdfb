// Every window loads the same page; the query flag of its address picks the view it mounts.
import { StrictMode, type ReactElement } from 'react';
import { createRoot } from 'react-dom/client';

import AboutHost from '../app/AboutHost';
import AppRoot from '../app/AppRoot';
import CoachingBubbleWindow from '../strict/CoachingBubbleWindow';
import CountdownWidget from '../strict/CountdownWidget';
import GoHintWindow from '../strict/GoHintWindow';
import PauseWindow from '../strict/PauseWindow';
import RingCheckpointWindow from '../strict/RingCheckpointWindow';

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

// The first set flag in this order picks the view; none is the main application.
const routes: ReadonlyArray<readonly [RouteFlag, () => ReactElement]> = [
  ['goHint', () => <GoHintWindow />],
  ['pauseWidget', () => <PauseWindow />],
  ['coaching', () => <CoachingBubbleWindow />],
  ['checkpoint', () => <RingCheckpointWindow />],
  ['ringWidget', () => <CountdownWidget variant="ring" />],
  ['strictWidget', () => <CountdownWidget />],
];

export function routeFlag(search: string): RouteFlag | null {
  for (const [flag] of routes) if (isFlagSet(search, flag)) return flag;
  return null;
}

export function viewFor(search: string): ReactElement {
  for (const [flag, view] of routes) if (isFlagSet(search, flag)) return view();
  return (
    <>
      <AppRoot />
      <AboutHost />
    </>
  );
}

export function mountWindowView(search: string, pageRoot: HTMLElement, mountPoint: HTMLElement): void {
  for (const cls of surfaceClasses(search)) pageRoot.classList.add(cls);
  createRoot(mountPoint).render(<StrictMode>{viewFor(search)}</StrictMode>);
}
