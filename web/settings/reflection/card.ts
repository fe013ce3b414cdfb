// The daily reflection card (first tab): the kind of text shown, a preview of the day's text for the
// draft's kind, a shuffle that picks another text for the rest of the day, and the content manager.
import { builtInReflections } from '../../prayer/content/builtins';
import { reflectionOfDay } from '../../prayer/content/reflection';
import { validateConfig } from '../../prayer/config/validate';
import { CONTENT_CHANGED_EVENT, visibleContentItems, type ContentItem } from '../../prayer/content/library';
import { openContentManager } from '../content/ContentManager';
import { el, setAttr, setDisabled, setText } from '../../frame/ui/elements';
import { actionButton, settingsCard } from '../frame/fields';
import type { SettingsPage } from '../frame/types';
import { reflectionCardTexts as t, reflectionKindOptions } from './texts';

/** How many reflections of a kind are shown (every kind counts for "mixed"). */
export function enabledReflectionCount(kind: unknown): number {
  return visibleContentItems('reflection', builtInReflections as readonly ContentItem[]).filter((item) =>
    kind !== 'verse' && kind !== 'thought' ? true : item.group === kind,
  ).length;
}

export function buildReflectionCard(panel: HTMLElement, page: SettingsPage): () => void {
  const card = settingsCard(t.heading);
  const select = el('select', {
    'data-field': 'reflectionKind',
    'aria-label': t.kind,
    'aria-describedby': 'reflectionKindHint',
  });
  for (const [value, caption] of reflectionKindOptions) select.appendChild(el('option', { value }, caption));
  const preview = el('div', { id: 'reflectionPreview', class: 'settings-timing-summary' });
  const shuffle = actionButton(t.shuffle);
  shuffle.id = 'shuffleReflection';
  const manage = actionButton(t.manage);
  manage.id = 'manageReflections';
  card.append(
    el('p', {}, t.hint),
    el('label', { class: 'stitch-field' }, el('span', {}, t.kind), select),
    el('p', { id: 'reflectionKindHint', class: 'settings-hint' }, t.kindHint),
    preview,
    el('div', { class: 'backup-actions' }, shuffle, manage),
  );
  panel.appendChild(card);

  // The draft when it would be accepted, else the saved settings.
  const shownConfig = () => validateConfig(page.draft()) ?? page.props().config;

  const refresh = () => {
    const reflection = reflectionOfDay(page.props().now, shownConfig());
    setText(preview, [reflection.text, reflection.source, reflection.note].join('\n'));
    const few = enabledReflectionCount(page.draft().reflectionKind) < 2;
    setDisabled(shuffle, few);
    setAttr(shuffle, 'title', few ? t.shuffleDisabledTitle : t.shuffleTitle);
  };

  shuffle.addEventListener('click', () => {
    if (shuffle.disabled) return;
    reflectionOfDay(page.props().now, shownConfig(), true);
    window.dispatchEvent(new Event(CONTENT_CHANGED_EVENT));
    refresh();
  });
  manage.addEventListener('click', () => openContentManager('reflection'));
  return refresh;
}
