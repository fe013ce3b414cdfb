// Placeholder until the statistics page is built: its frame only, so the tab and the app bar work.
import type { PageHostProps, Refresh } from '../page-host/props';

export const statisticsPageTemplate =
  '<main class="max-w-7xl mx-auto w-full flex-1 px-4 py-10 md:px-8" data-page="statistics">' +
  '<h1 class="text-2xl font-extrabold text-[#102E26]">الإحصائيات</h1></main>';

export function buildStatisticsPage(_container: HTMLElement, _props: () => PageHostProps): Refresh {
  return () => {};
}
