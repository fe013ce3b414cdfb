// The content manager: a modal dialog over the main window in which the user reviews the texts of one
// kind. Built-in texts can be hidden and shown again; the user's own can be added, edited, hidden and
// deleted. Everything happens on a draft of the library, stored only by the dialog's save.
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { createRoot } from 'react-dom/client';
import { ModalDialog } from '../../frame/ui/ModalDialog';
import {
  MAX_CONTENT_TEXT_LENGTH,
  readContentLibrary,
  saveContentLibrary,
  type ContentItem,
  type ContentKind,
  type ContentLibrary,
} from '../../prayer/content/library';
import { FINAL_BLOCKING_EVENT } from '../../strict/prayer-screen/StrictFinalController';
import { cloneJson } from '../../prayer/plain';
import {
  groupItems,
  itemProblem,
  MAX_NOTE_LENGTH,
  MAX_SOURCE_LENGTH,
  trimmedItem,
  withItem,
  withNewItem,
  withoutItem,
  withShown,
} from './draft';
import { managerGroups, managerTexts as t, managerTitles } from './texts';

/** What Tab and Shift+Tab move through: the dialog's visible, enabled controls. */
const FOCUSABLE = 'button:enabled:not([hidden]), select:enabled, input:enabled, textarea:enabled';

/** The rest of the page while the dialog is up: out of reach (inert) and not scrolling. */
export interface PageHold {
  apply(): void;
  release(): void;
}

export interface ContentManagerProps {
  kind: ContentKind;
  hold: PageHold;
  /** The element that had the focus before the dialog opened. */
  opener: HTMLElement | null;
  onClose(): void;
}

type FocusTarget = 'text' | 'source' | null;

export function ContentManager({ kind, hold, opener, onClose }: ContentManagerProps) {
  const [draft, setDraft] = useState<ContentLibrary>(() => cloneJson(readContentLibrary(kind)));
  const groups = managerGroups[kind];
  const [group, setGroup] = useState(groups[0][0]);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [status, setStatus] = useState('');
  const [blocked, setBlocked] = useState(false);
  // The dialog closes only once the host has kept the library; meanwhile another save waits.
  const [saving, setSaving] = useState(false);
  const box = useRef<HTMLElement>(null);
  const textBox = useRef<HTMLTextAreaElement>(null);
  const sourceBox = useRef<HTMLInputElement>(null);
  const focusNext = useRef<FocusTarget>(null);

  useEffect(() => {
    const target = focusNext.current;
    focusNext.current = null;
    if (target === 'text') {
      textBox.current?.focus();
      // A new item is the list's last: bring it into view beside its editor.
      box.current
        ?.querySelector('.content-manager-list > [aria-pressed="true"]')
        ?.scrollIntoView?.({ block: 'nearest' });
    }
    if (target === 'source') sourceBox.current?.focus();
  });

  // The prayer screen taking the window hides the dialog and gives the page back until it ends.
  useEffect(() => {
    const onBlocking = (event: Event) => {
      const on = (event as CustomEvent<unknown>).detail === true;
      setBlocked(on);
      if (on) hold.release();
      else {
        hold.apply();
        box.current?.focus();
      }
    };
    window.addEventListener(FINAL_BLOCKING_EVENT, onBlocking);
    return () => window.removeEventListener(FINAL_BLOCKING_EVENT, onBlocking);
  }, [hold]);

  const items = groupItems(kind, draft, group);
  const selected =
    selectedId === null ? undefined : [...groupItems(kind, draft, group)].find((i) => i.id === selectedId);
  const hidden = new Set(draft.disabled);

  const focusLater = (target: FocusTarget) => {
    focusNext.current = target;
  };

  /** The check of the selected item: the draft takes its trimmed texts when it passes. */
  const checkSelected = (): ContentLibrary | null => {
    if (!selected || !selected.custom) return draft;
    const problem = itemProblem(kind, selected);
    if (problem === 'blank') {
      setStatus(t.blank);
      textBox.current?.focus();
      return null;
    }
    if (problem === 'verseSource') {
      setStatus(t.verseSource);
      sourceBox.current?.focus();
      return null;
    }
    const next = withItem(draft, trimmedItem(kind, selected));
    setDraft(next);
    return next;
  };

  const edit = (fields: Partial<ContentItem>) => {
    if (!selected || !selected.custom) return;
    setDraft(withItem(draft, { ...selected, ...fields }));
  };

  const commit = (event: FormEvent) => {
    event.preventDefault();
    if (checkSelected()) setStatus(t.committed);
  };

  const add = () => {
    const made = withNewItem(draft, group);
    if (!made) {
      setStatus(t.limit);
      return;
    }
    setDraft(made.draft);
    setSelectedId(made.item.id);
    setStatus(t.added);
    focusLater('text');
  };

  const remove = () => {
    if (!selected || !selected.custom) return;
    setDraft(withoutItem(draft, selected.id));
    setSelectedId(null);
    setStatus(t.removed);
  };

  const save = () => {
    if (saving) return;
    const checked = checkSelected();
    if (!checked) return;
    if (checked.custom.some((item) => itemProblem(kind, item) !== null)) {
      setStatus(t.incomplete);
      return;
    }
    setSaving(true);
    saveContentLibrary(kind, checked).then(
      () => onClose(),
      () => {
        setSaving(false);
        setStatus(t.saveFailed);
      },
    );
  };

  return (
    <ModalDialog
      backdropClass="content-manager-backdrop"
      className="content-manager"
      labelledBy="contentManagerTitle"
      focusable={FOCUSABLE}
      onClose={onClose}
      closeOnBackdrop={false}
      fallbackFocus={() => (opener?.isConnected ? opener : null)}
      hidden={blocked}
      as="section"
      boxRef={box}
    >
      <header className="content-manager-header">
        <div>
          <h2 id="contentManagerTitle">{managerTitles[kind]}</h2>
          <p>{t.lead}</p>
        </div>
        <button type="button" aria-label={t.closeLabel} onClick={onClose}>
          {t.close}
        </button>
      </header>
      <label className="content-group">
        <span>{t.group}</span>
        <select
          aria-label={t.groupLabel}
          value={group}
          onChange={(event) => {
            setGroup(event.target.value);
            setSelectedId(null);
            setStatus('');
          }}
        >
          {groups.map(([value, caption]) => (
            <option key={value} value={value}>
              {caption}
            </option>
          ))}
        </select>
      </label>
      <div className="content-manager-body">
        <div className="content-manager-list" role="group" aria-label={t.listLabel}>
          {items.length === 0 ? <p>{t.empty}</p> : null}
          {items.map((item) => (
            <button
              key={item.id}
              type="button"
              aria-pressed={item.id === selectedId}
              onClick={() => {
                setSelectedId(item.id);
              }}
            >
              <span className="content-item-text">{item.text}</span>
              <small>{(hidden.has(item.id) ? t.hidden : t.shown) + (item.custom ? t.own : t.builtIn)}</small>
            </button>
          ))}
        </div>
        <form className="content-editor" noValidate onSubmit={commit}>
          {selected ? (
            <>
              <label>
                <span>{t.text}</span>
                <textarea
                  ref={textBox}
                  aria-label={t.textLabel}
                  rows={5}
                  maxLength={MAX_CONTENT_TEXT_LENGTH}
                  required
                  readOnly={!selected.custom}
                  value={selected.text}
                  onChange={(event) => edit({ text: event.target.value })}
                />
              </label>
              {kind === 'reflection' ? (
                <>
                  <label>
                    <span>{t.source}</span>
                    <input
                      ref={sourceBox}
                      aria-label={t.sourceLabel}
                      maxLength={MAX_SOURCE_LENGTH}
                      readOnly={!selected.custom}
                      value={selected.source ?? ''}
                      onChange={(event) => edit({ source: event.target.value })}
                    />
                  </label>
                  <label>
                    <span>{t.note}</span>
                    <textarea
                      aria-label={t.noteLabel}
                      rows={2}
                      maxLength={MAX_NOTE_LENGTH}
                      readOnly={!selected.custom}
                      value={selected.note ?? ''}
                      onChange={(event) => edit({ note: event.target.value })}
                    />
                  </label>
                </>
              ) : null}
              <label className="content-enabled">
                <input
                  type="checkbox"
                  checked={!hidden.has(selected.id)}
                  onChange={(event) => {
                    setDraft(withShown(draft, selected.id, event.target.checked));
                    setStatus(t.toggled);
                  }}
                />
                <span>{t.enabled}</span>
              </label>
              <p className="content-origin">{selected.custom ? t.originOwn : t.originBuiltIn}</p>
              <div className="content-editor-actions">
                <button type="submit" hidden>
                  {t.commit}
                </button>
                {selected.custom ? (
                  <button type="button" onClick={remove}>
                    {t.remove}
                  </button>
                ) : null}
              </div>
            </>
          ) : (
            <p className="content-placeholder">{t.placeholder}</p>
          )}
        </form>
      </div>
      <footer className="content-manager-footer">
        <button type="button" onClick={add}>
          {t.add}
        </button>
        <p role="status">{status}</p>
        <button type="button" onClick={onClose}>
          {t.cancel}
        </button>
        <button type="button" className="content-save" onClick={save}>
          {t.save}
        </button>
      </footer>
    </ModalDialog>
  );
}

/** Makes every other element under the body inert and stops the page from scrolling; undone in full. */
function holdPage(host: HTMLElement): PageHold {
  let held: Array<{ element: Element; inert: boolean }> | null = null;
  let overflow = { html: '', body: '' };
  return {
    apply() {
      if (held) return;
      held = Array.from(document.body.children)
        .filter((element) => element !== host)
        .map((element) => ({ element, inert: element.hasAttribute('inert') }));
      for (const { element } of held) element.setAttribute('inert', '');
      overflow = { html: document.documentElement.style.overflow, body: document.body.style.overflow };
      document.documentElement.style.overflow = 'hidden';
      document.body.style.overflow = 'hidden';
    },
    release() {
      if (!held) return;
      for (const { element, inert } of held) {
        if (!element.isConnected || inert) continue;
        element.removeAttribute('inert');
      }
      held = null;
      document.documentElement.style.overflow = overflow.html;
      document.body.style.overflow = overflow.body;
    },
  };
}

/** Opens the content manager for a kind over the page; it removes itself when closed or saved. */
export function openContentManager(kind: ContentKind): void {
  const active = document.activeElement;
  const opener = active instanceof HTMLElement && active !== document.body ? active : null;
  const host = document.createElement('div');
  document.body.appendChild(host);
  const hold = holdPage(host);
  hold.apply();
  const root = createRoot(host);
  let open = true;
  const close = () => {
    if (!open) return;
    open = false;
    // The page comes back first, so the focus can return to the element that opened the dialog.
    hold.release();
    root.unmount();
    host.remove();
  };
  root.render(<ContentManager kind={kind} hold={hold} opener={opener} onClose={close} />);
}
