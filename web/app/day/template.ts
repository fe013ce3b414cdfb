// The day page as one fixed template: the app bar, the page's main part, the footer and the quick
// notice, in this order. The page host inserts it once per visit of the day tab and adapts it in
// place; the ids, classes and data attributes here are what the host and the style sheet address.
import { openBookIcon, stageIcons } from './icons';
import { arabicName } from '../../frame/identity';

const header = `
<header class="sticky top-0 z-40 border-b border-sand-110 bg-sand-30/95 backdrop-blur">
  <div class="max-w-7xl mx-auto flex items-center justify-between gap-4 px-4 py-3 md:px-8">
    <div class="flex items-center gap-6">
      <button type="button" class="salvek-about-logo relative flex items-center gap-3" aria-label="عن ${arabicName}" title="عن ${arabicName}" aria-haspopup="dialog">
        <img class="salvek-header-mark" src="/brand/salvek-mark.svg" width="44" height="44" alt="">
        <span class="flex flex-col items-start gap-0.5">
          <img class="salvek-header-wordmark" src="/brand/Asset-6.svg" width="57" height="24" alt="${arabicName}">
          <span class="hidden md:block text-[10px] font-semibold text-amber-deep">ولسكك للجنة</span>
        </span>
        <span class="salvek-logo-tooltip" aria-hidden="true">عن ${arabicName}</span>
      </button>
      <nav class="hidden md:flex items-center gap-1 rounded-full border border-sand-110 bg-white p-1">
        <a href="#" class="rounded-full bg-emerald-deep px-4 py-1.5 text-xs font-bold text-white">يومك</a>
        <a href="#" class="rounded-full px-4 py-1.5 text-xs font-bold text-stone-500 hover:text-emerald-deep">الإحصائيات</a>
      </nav>
    </div>
    <div class="header-context">
      <div id="headerCalendar" class="header-calendar">
        <div><span id="headerHijri"></span><span class="calendar-separator">•</span><span id="headerGregorian"></span></div>
        <div id="headerLocation"></div>
      </div>
      <button type="button" title="الإعدادات" class="flex items-center gap-1.5 rounded-xl border border-sand-110 bg-white px-3 py-2 text-xs font-bold text-stone-600 hover:text-emerald-deep">
        <span class="material-symbols-outlined text-[18px]">settings</span><span>الإعدادات</span>
      </button>
    </div>
  </div>
</header>`;

const nextPrayerCard = `
  <article class="lg:col-span-7 relative overflow-hidden rounded-[28px] border border-sand-110 bg-white p-6 shadow-card-zen md:p-8 flex flex-col justify-between gap-6">
    <div class="pointer-events-none absolute -top-24 -left-24 h-64 w-64 rounded-full bg-emerald-soft opacity-70"></div>
    <div class="relative flex items-start justify-between gap-4">
      <div class="flex flex-col gap-2">
        <p class="flex items-center gap-2 text-xs font-bold text-amber-deep">
          <span class="relative flex h-2.5 w-2.5"><span class="absolute inline-flex h-full w-full rounded-full bg-amber-warm opacity-40"></span><span class="relative inline-flex h-2.5 w-2.5 rounded-full bg-amber-warm"></span></span>
          <span id="countdownCaption"></span>
        </p>
        <div id="countdownClock" dir="ltr" class="text-right text-5xl font-extrabold leading-none tracking-tight text-emerald-deep tabular-nums md:text-6xl"></div>
      </div>
      <span class="flex shrink-0 items-center gap-1.5 rounded-full bg-emerald-soft px-3 py-1.5 text-[11px] font-bold text-emerald-deep"><span class="material-symbols-outlined text-[16px]">notifications</span><span>الفريضة القادمة</span></span>
    </div>
    <div class="relative">
      <h2 id="nextPrayerTitle" class="text-3xl font-extrabold text-emerald-deep md:text-4xl"></h2>
      <p class="mt-2 flex flex-wrap items-center gap-2 text-sm text-stone-600"><span id="nextPrayerAdhan"></span><span class="text-stone-300" hidden>•</span><span hidden></span></p>
    </div>
    <div class="relative flex flex-wrap items-center justify-between gap-3 border-t border-sand-80 pt-4">
      <p class="flex items-center gap-2 text-[11px] leading-5 text-stone-500"><span class="h-2 w-2 shrink-0 rounded-full bg-[#23684F]" hidden></span><span id="nextPrayerStatus"></span></p>
      <button type="button" data-onclick="openPreparation()" class="rounded-xl bg-emerald-deep px-4 py-2 text-xs font-bold text-white">الاستعداد الآن</button>
    </div>
  </article>`;

const reflectionCard = `
  <article id="reflectionCard" data-reflection-variant="0" class="lg:col-span-5 relative overflow-hidden rounded-[28px] border border-[#E8E2D3] bg-gradient-to-br from-[#FBF7EF] to-[#F3ECDF] p-6 md:p-8 flex flex-col gap-4">
    <div class="flex items-center gap-2 text-amber-deep">${openBookIcon}<h3 class="text-sm font-bold">وقفة تأمل ليومك</h3></div>
    <p id="reflectionText" class="font-quran text-[26px] leading-[1.9] text-emerald-deep"></p>
    <span id="reflectionSource" class="self-start rounded-full bg-white/70 px-3 py-1 text-[11px] font-bold text-amber-deep"></span>
    <div id="reflectionNoteRow" class="mt-auto border-t border-[#E8E2D3] pt-3"><p id="reflectionNote" class="text-xs leading-6 text-stone-600"></p></div>
  </article>`;

const rulerLabels = Array.from({ length: 9 }, () => '<span dir="auto"></span>').join('');

const timeline = `
<section data-purpose="refined-24h-timeline" class="rounded-[28px] border border-sand-110 bg-white p-6 shadow-card-zen md:p-8">
  <div class="mb-6 flex flex-wrap items-end justify-between gap-4">
    <div class="flex flex-wrap items-baseline gap-2">
      <h3 class="text-lg font-extrabold text-emerald-deep">مخطط اليوم المتوازن (٢٤ ساعة)</h3>
      <span class="text-stone-300">|</span>
      <p class="text-xs text-stone-500">مساحة واسعة للعمل الحر والتركيز بين الفروض</p>
    </div>
    <ul id="timelineLegend" class="flex flex-wrap items-center gap-4 text-[11px] text-stone-600">
      <li class="flex items-center gap-1.5"><span class="h-2.5 w-2.5 rounded-full bg-emerald-deep"></span><span>صلوات وسكينة</span></li>
      <li class="flex items-center gap-1.5"><span class="h-2.5 w-2.5 rounded-full bg-amber-warm"></span><span>المسار المختار</span></li>
      <li class="flex items-center gap-1.5"><span class="h-2.5 w-2.5 rounded-full border border-stone-300 bg-stone-100"></span><span>وقت متاح</span></li>
    </ul>
  </div>
  <div id="timelineRuler" class="mb-2 flex justify-between text-[10px] font-semibold text-stone-400 tabular-nums">${rulerLabels}</div>
  <div id="timelineTrack" class="relative flex h-16 w-full rounded-2xl bg-surface-container-low py-1 shadow-inner">
    <button type="button" data-plan="" data-look="prayer" class="flex flex-col items-center justify-center gap-0.5 bg-emerald-deep text-[11px] font-bold text-white">الفجر</button>
    <div data-look="free" class="flex items-center justify-center rounded-lg border border-sand-110 bg-white text-[10px] text-stone-400">وقت متاح</div>
    <button type="button" data-plan="" data-look="highlight" class="flex flex-col items-center justify-center gap-0.5 bg-gradient-to-l from-[#C87E23] to-amber-warm text-[11px] font-bold text-white ring-2 ring-amber-warm/40">الظهر</button>
  </div>
  <div id="timelineGaps" class="mt-5 flex flex-wrap items-center gap-3 text-[11px] text-stone-600">
    <span class="flex items-center gap-1.5 font-bold text-emerald-deep"><span class="material-symbols-outlined text-[16px]">timelapse</span><span>الفترات المتاحة:</span></span>
    <div class="flex flex-wrap gap-2"></div>
  </div>
</section>`;

const stageCard = (i: number) => `
    <article class="rounded-2xl border p-4">
      <div class="flex items-center justify-between gap-2"><span>${'١٢٣٤٥'[i]}</span><span dir="auto" class="tabular-nums"></span></div>
      <div class="flex items-center gap-2">${stageIcons[i]}<h4></h4></div>
      <p></p>
      <div><span></span><span></span></div>
    </article>`;

const journey = `
<section data-purpose="mosque-route-journey" class="rounded-[28px] border border-sand-110 bg-white p-6 shadow-card-zen md:p-8">
  <div id="journeyHeader" class="mb-4 flex flex-wrap items-start justify-between gap-4">
    <div>
      <div class="flex items-center gap-2"><span class="material-symbols-outlined text-[22px] text-emerald-deep">directions_walk</span><h3 id="journeyTitle" class="text-lg font-extrabold text-emerald-deep"></h3></div>
      <p id="journeySubtitle" class="mt-1 text-xs text-stone-500">خطوات مسارك من مكتبك إلى المسجد والعودة.</p>
      <div class="mt-3 flex flex-wrap items-center gap-2">
        <span id="journeyTotal" class="rounded-full bg-amber-soft px-3 py-1 text-[11px] font-bold text-amber-deep"></span>
        <span class="hidden text-[11px] text-stone-400 md:inline">(تشمل التهيئة، المشي، الصلاة والعودة)</span>
      </div>
    </div>
  </div>
  <div id="journeyStages" class="grid grid-cols-1 gap-3 md:grid-cols-5">${[0, 1, 2, 3, 4].map(stageCard).join('')}
  </div>
</section>`;

const main = `
<main class="max-w-7xl mx-auto flex w-full flex-1 flex-col gap-6 px-4 py-6 md:px-8">
  <section data-purpose="top-bento-cards" class="grid grid-cols-1 gap-6 lg:grid-cols-12">${nextPrayerCard}${reflectionCard}
  </section>${timeline}${journey}
</main>`;

const footer = `
<footer class="max-w-7xl mx-auto mt-6 flex w-full flex-col items-center justify-between gap-3 border-t border-sand-110 px-4 py-6 text-[11px] text-stone-500 md:flex-row md:px-8">
  <p><span class="font-bold text-emerald-deep">${arabicName}</span> • <span>لوحة التوازن اليومي بين إتقان العمل ونداء الصلاة</span></p>
  <div id="homeFooterLinks" class="home-footer-links" aria-label="روابط ${arabicName}"></div>
</footer>`;

const quickNotice = `
<div id="quickToast" role="status" aria-live="polite" class="pointer-events-none fixed left-1/2 top-5 z-[60] flex -translate-x-1/2 items-center gap-2 rounded-full bg-emerald-deep px-5 py-3 text-xs font-bold text-white shadow-toast-float transition-opacity duration-300 opacity-0">
  <span id="quickToastIcon" class="material-symbols-outlined text-[18px] text-[#E5A93C]">check_circle</span><span id="quickToastMessage"></span>
</div>`;

export const dayPageTemplate = `${header}${main}${footer}${quickNotice}`;

/** The app bar shared by the three pages: the day page's template up to its main part. */
export const appBarMarkup = dayPageTemplate.slice(0, dayPageTemplate.indexOf('<main '));
