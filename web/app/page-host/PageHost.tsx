// The main window's three pages. Each is a fixed template inserted into one container when the tab
// changes and then adapted in place after every render of the root, before the frame is painted.
import { useLayoutEffect, useRef } from 'react';
import { buildSettingsPage, settingsPageTemplate } from '../../settings/page/page';
import { buildDayPage } from '../day/page';
import { appBarMarkup, dayPageTemplate } from '../day/template';
import { buildStatisticsPage, statisticsPageTemplate } from '../statistics/page';
import { mountPrayerReview } from '../review/strip';
import { adaptNotificationsButton, fillFooterLinks, refreshAppBar, wireActions, wireAppBar } from './appBar';
import type { PageHostProps, Refresh, Tab } from '../frame/props';

const templates: Readonly<Record<Tab, string>> = {
  day: dayPageTemplate,
  activity: appBarMarkup + statisticsPageTemplate,
  settings: appBarMarkup + settingsPageTemplate,
};

interface Built {
  tab: Tab;
  refresh: Refresh;
}

function build(container: HTMLElement, tab: Tab, getProps: () => PageHostProps): Built {
  // Our own fixed markup; nothing from storage or the user is part of it.
  container.innerHTML = templates[tab];
  wireActions(container, getProps);
  if (tab === 'day') adaptNotificationsButton(container, getProps);
  wireAppBar(container, tab, getProps);
  fillFooterLinks(container);
  // The return prompt goes first on the day page before the page puts its status strip ahead of it; on
  // the statistics page the review strip comes last, after the page's own parts.
  const refreshDayReview = tab === 'day' ? mountPrayerReview(container, getProps) : null;
  const builder = tab === 'activity' ? buildStatisticsPage : tab === 'settings' ? buildSettingsPage : buildDayPage;
  const refreshPage = builder(container, getProps);
  const refreshReview = tab === 'activity' ? mountPrayerReview(container, getProps, true) : refreshDayReview;
  return {
    tab,
    refresh: () => {
      refreshAppBar(container, getProps());
      refreshPage();
      refreshReview?.();
    },
  };
}

export const PAGE_HOST_CLASSES =
  'stitch min-h-full bg-sand-30 text-stone-800 flex flex-col justify-between selection:bg-emerald-deep selection:text-white antialiased relative';

export default function PageHost(props: PageHostProps) {
  const container = useRef<HTMLDivElement>(null);
  const latest = useRef(props);
  const built = useRef<Built | null>(null);

  useLayoutEffect(() => {
    // Handlers run after this effect, so they always see the props of the latest render.
    latest.current = props;
    const el = container.current;
    if (!el) return;
    if (built.current?.tab !== props.tab) {
      built.current = build(el, props.tab, () => latest.current);
      // A page the user moves to opens at its top, not at the place the previous page was left at.
      window.scrollTo(0, 0);
    }
    built.current.refresh();
  });

  return <div ref={container} dir="rtl" className={PAGE_HOST_CLASSES} />;
}
