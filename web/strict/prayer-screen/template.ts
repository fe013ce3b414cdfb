// The prayer screen's markup as the card template gives it: a dialog around the card, with the card's
// decorative glows, icon tile, badge, title, subtitle, detail capsule and the template's own close button
// and button row. The overlay adapts a copy once before its first paint (the close button and the row go,
// our own controls come in). The data-onclick attributes are inert data: nothing reads them.
export const PRAYER_SCREEN_TEMPLATE = `
<div id="strictFinalModal" role="dialog" aria-modal="true"
  class="fixed inset-0 flex items-center justify-center p-4 backdrop-blur-sm bg-emerald-deep/40">
  <div id="strictFinalCard" class="relative w-full max-w-xl overflow-hidden rounded-3xl border p-8 text-center">
    <div class="pointer-events-none absolute -top-24 -right-24 h-64 w-64 rounded-full bg-[#cfe6d8]/40 blur-3xl"></div>
    <div class="pointer-events-none absolute -bottom-24 -left-24 h-64 w-64 rounded-full bg-[#efe2c8]/40 blur-3xl"></div>
    <button type="button" class="absolute top-4 left-4" data-onclick="closePrepModal()" aria-label="إغلاق">
      <span class="material-symbols-outlined">close</span>
    </button>
    <div class="relative z-10 flex flex-col items-center">
      <div class="w-12 h-12 mb-4 flex items-center justify-center rounded-2xl bg-emerald-deep/10">
        <span class="material-symbols-outlined">mosque</span>
      </div>
      <div class="inline-flex items-center gap-2 mb-4 rounded-full px-3 py-1 text-xs">
        <span class="material-symbols-outlined text-sm">notifications_active</span>
        <span></span>
      </div>
      <h2 class="text-2xl sm:text-3xl font-black mb-3"></h2>
      <p class="text-sm mb-4"></p>
      <div class="mb-6 inline-flex items-center gap-2 rounded-full px-4 py-2 text-xs"></div>
      <div class="flex w-full flex-col gap-3">
        <button type="button" data-onclick="handleModalAction('going')"></button>
        <button type="button" data-onclick="handleModalAction('snooze')"></button>
        <button type="button" data-onclick="handleModalAction('excuse')"></button>
      </div>
    </div>
  </div>
</div>`;
