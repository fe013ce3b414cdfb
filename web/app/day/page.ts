// The day page: its one-time adaptations after the template is inserted, and its refresh.
import type { PageHostProps, Refresh } from '../page-host/props';
import { adaptJourney, refreshJourney } from './journey';
import { refreshNextPrayer, refreshReflection } from './nextPrayer';
import { adaptStatusStrip, refreshNotices } from './notice';
import { adaptTimeline, refreshTimeline } from './timeline';

export function buildDayPage(container: HTMLElement, getProps: () => PageHostProps): Refresh {
  adaptStatusStrip(container, getProps);
  adaptTimeline(container);
  adaptJourney(container);
  return () => {
    const props = getProps();
    refreshNotices(container, props);
    refreshNextPrayer(container, props);
    refreshReflection(container, props);
    refreshTimeline(container, props, getProps);
    refreshJourney(container, props);
  };
}
