// The day page: its one-time adaptations after the template is inserted, its refresh, and the countdown's
// own second.
import { everyAlignedWhileVisible } from '../../frame/clock';
import type { PageHostProps, Refresh } from '../frame/props';
import { adaptJourney, refreshJourney } from './journey';
import { refreshCountdown, refreshNextPrayer, refreshReflection } from './nextPrayer';
import { adaptStatusStrip, refreshNotices } from './notice';
import { adaptTimeline, refreshTimeline } from './timeline';

export function buildDayPage(container: HTMLElement, getProps: () => PageHostProps): Refresh {
  adaptStatusStrip(container, getProps);
  adaptTimeline(container);
  adaptJourney(container);
  // The countdown is the only part that counts the seconds: it turns them itself while the page is shown,
  // so that the root renders the page again only when something else can change (see AppRoot), and stops
  // once this visit's template has been replaced.
  const clock = container.querySelector('#countdownClock');
  let turned = -Infinity;
  let stop: (() => void) | null = null;
  stop = everyAlignedWhileVisible(1000, () => {
    if (!clock?.isConnected) {
      stop?.();
      return;
    }
    turned = Date.now();
    refreshCountdown(container, getProps(), turned);
  });
  return () => {
    const props = getProps();
    refreshNotices(container, props);
    // (never behind a second the countdown has already shown)
    refreshNextPrayer(container, props, Math.max(props.now, turned));
    refreshReflection(container, props);
    refreshTimeline(container, props, getProps);
    refreshJourney(container, props);
  };
}
