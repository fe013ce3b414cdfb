// The content manager's draft of one library: what the list shows, the checks of an item before it is
// committed or saved, and the edits (hide, add, delete). Every edit returns a new draft.
import { builtInReflections } from '../../prayer/content/builtins';
import { coachingMessageItems } from '../../strict/coaching/texts';
import {
  CUSTOM_ID_PREFIX,
  MAX_CUSTOM_ITEMS,
  type ContentItem,
  type ContentKind,
  type ContentLibrary,
} from '../../prayer/content/library';
import { managerGroups } from './texts';

export const MAX_SOURCE_LENGTH = 120;
export const MAX_NOTE_LENGTH = 300;
export const MIN_VERSE_SOURCE_LENGTH = 3;

/** The built-in items the manager offers for a kind (the coaching groups it does not show left out). */
export function managerBuiltIns(kind: ContentKind): readonly ContentItem[] {
  if (kind === 'reflection') return builtInReflections as readonly ContentItem[];
  const offered = new Set(managerGroups.coaching.map(([group]) => group));
  return coachingMessageItems.filter((item) => offered.has(item.group));
}

/** The built-in items of the group, then the draft's own items of the group. */
export function groupItems(kind: ContentKind, draft: ContentLibrary, group: string): ContentItem[] {
  return [...managerBuiltIns(kind), ...draft.custom].filter((item) => item.group === group);
}

/** Why an item cannot be stored: a blank text, or a verse of the user's own without a source. */
export type ItemProblem = 'blank' | 'verseSource' | null;

export function itemProblem(kind: ContentKind, item: ContentItem): ItemProblem {
  if (item.text.trim() === '') return 'blank';
  if (kind === 'reflection' && item.group === 'verse' && (item.source ?? '').trim().length < MIN_VERSE_SOURCE_LENGTH) {
    return 'verseSource';
  }
  return null;
}

/** The draft with one of its own items replaced. */
export function withItem(draft: ContentLibrary, item: ContentItem): ContentLibrary {
  return { ...draft, custom: draft.custom.map((current) => (current.id === item.id ? item : current)) };
}

/** The item with its texts trimmed (source and note only where the kind has them). */
export function trimmedItem(kind: ContentKind, item: ContentItem): ContentItem {
  const next: ContentItem = { ...item, text: item.text.trim() };
  if (kind === 'reflection') {
    next.source = (item.source ?? '').trim();
    next.note = (item.note ?? '').trim();
  }
  return next;
}

/** Shows or hides an item: its id leaves the hidden list or joins it once. */
export function withShown(draft: ContentLibrary, id: string, shown: boolean): ContentLibrary {
  const others = draft.disabled.filter((hidden) => hidden !== id);
  return { ...draft, disabled: shown ? others : [...others, id] };
}

/** A new empty item of the group appended, or null when the draft already holds the most allowed. */
export function withNewItem(
  draft: ContentLibrary,
  group: string,
  newId: () => string = () => crypto.randomUUID(),
): { draft: ContentLibrary; item: ContentItem } | null {
  if (draft.custom.length >= MAX_CUSTOM_ITEMS) return null;
  const item: ContentItem = { id: CUSTOM_ID_PREFIX + newId(), group, text: '', custom: true };
  return { draft: { ...draft, custom: [...draft.custom, item] }, item };
}

/** The draft without one of its own items, whose id also leaves the hidden list. */
export function withoutItem(draft: ContentLibrary, id: string): ContentLibrary {
  return {
    disabled: draft.disabled.filter((hidden) => hidden !== id),
    custom: draft.custom.filter((item) => item.id !== id),
  };
}
