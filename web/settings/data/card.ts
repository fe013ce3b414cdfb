// The data card, last on the data tab: the settings backup (the saved configuration as a file), the
// import of a settings file into the draft through a hidden file picker, and the reset to the defaults
// (the page's delegated `btn-reset` handler replaces the draft; nothing is stored before a save).
import { el, icon } from '../../frame/ui/elements';
import type { SettingsPage } from '../frame/types';

export const dataCardTexts = {
  title: 'الإعدادات والبيانات',
  subtitle: 'حفظ التفضيلات على جهازك',
  text: 'الإعدادات وتسجيلات الصلاة وتفاعلات التنبيهات محفوظة على هذا الجهاز. يمكنك تصدير الإعدادات أو استيرادها.',
  backup: 'تصدير نسخة احتياطية (JSON)',
  restore: 'استيراد ملف إعدادات',
  reset: 'استعادة الافتراضي',
} as const;

function iconButton(id: string, glyph: string, text: string): HTMLButtonElement {
  return el(
    'button',
    { type: 'button', id, class: 'stitch-control', 'aria-label': text },
    icon(glyph),
    el('span', {}, text),
  );
}

export function buildDataCard(panel: HTMLElement, page: SettingsPage): void {
  const backup = iconButton('settingsBackup', 'file_download', dataCardTexts.backup);
  const restore = iconButton('settingsRestore', 'file_upload', dataCardTexts.restore);
  const picker = el('input', { type: 'file', id: 'settingsRestoreFile', accept: '.json', hidden: true, tabindex: -1 });
  const reset = iconButton('btn-reset', 'restart_alt', dataCardTexts.reset);

  backup.addEventListener('click', () => page.props().backup?.());
  restore.addEventListener('click', () => picker.click());
  picker.addEventListener('change', () => {
    const file = picker.files?.[0];
    // Cleared first, so that choosing the same file again is a new choice.
    picker.value = '';
    if (file) page.props().restore?.(file);
  });

  panel.append(
    el(
      'section',
      { class: 'settings-native-card settings-data-card', 'data-card': '3' },
      el('h2', {}, icon('shield_lock'), dataCardTexts.title),
      el('small', { class: 'settings-card-subtitle' }, dataCardTexts.subtitle),
      el('p', {}, dataCardTexts.text),
      el('div', { class: 'backup-actions' }, backup, restore, picker),
      reset,
    ),
  );
}
