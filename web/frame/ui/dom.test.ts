// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { arabicNumber, setLastText, setTextIfChanged, setTextWithCounts } from './dom';

function html(markup: string): HTMLElement {
  const el = document.createElement('div');
  el.innerHTML = markup;
  return el.firstElementChild as HTMLElement;
}

const ICON = '<span class="material-symbols-outlined">settings</span>';

describe('template text setters', () => {
  it('setTextIfChanged writes text, never markup, and skips a missing element', () => {
    const el = html('<p>old</p>');
    setTextIfChanged(el, '<b>x</b>');
    expect(el.innerHTML).toBe('&lt;b&gt;x&lt;/b&gt;');
    expect(() => setTextIfChanged(null, 'x')).not.toThrow();
  });

  it('setTextIfChanged changes a lone text node in place (no new node to style every second)', () => {
    const el = html('<p>1:05</p>');
    const node = el.firstChild;
    setTextIfChanged(el, '1:04');
    expect([el.firstChild === node, el.textContent]).toEqual([true, '1:04']);
    setTextIfChanged(el, '');
    expect(el.childNodes).toHaveLength(0);
    const mixed = html('<p><b>a</b>b</p>');
    setTextIfChanged(mixed, 'c');
    expect(mixed.innerHTML).toBe('c');
  });

  it.each([
    // markup, the markup after setLastText(…, "جديد")
    [`<button>${ICON} قديم </button>`, `<button>${ICON}جديد</button>`],
    [`<button>قديم ${ICON}</button>`, `<button>جديد${ICON}</button>`],
    [`<button>${ICON}<span>قديم</span></button>`, `<button>${ICON}<span>جديد</span></button>`],
    [`<button>${ICON} </button>`, '<button>جديد</button>'],
    ['<button>قديم</button>', '<button>جديد</button>'],
  ])('setLastText on %s', (markup, expected) => {
    const el = html(markup);
    setLastText(el, 'جديد');
    expect(el.outerHTML).toBe(expected);
  });

  it('counts in running text use Arabic-Indic digits', () => {
    expect(arabicNumber(1234)).toBe('١٢٣٤');
    expect(arabicNumber(0)).toBe('٠');
  });

  it.each([
    // text, the markup setTextWithCounts gives it
    ['صلوات غير مسجلة · ٤', 'صلوات غير مسجلة · <span class="count-pill">٤</span>'],
    ['صلوات لم أُصلِّها · ١٢', 'صلوات لم أُصلِّها · <span class="count-pill">١٢</span>'],
    [
      'من أ إلى ب · ٣٠ موعد\nأول · ٢ و· ٥',
      'من أ إلى ب · <span class="count-pill">٣٠</span> موعد\nأول · <span class="count-pill">٢</span> و· ٥',
    ],
    // a count before the dot, Latin digits, no dot, a count in a word: left as text
    ['قضاء: ٣ · محفوظة', 'قضاء: ٣ · محفوظة'],
    ['مسجلة · 4', 'مسجلة · 4'],
    ['سجّل ٤ صلوات', 'سجّل ٤ صلوات'],
    ['<b>x</b> · ١', '&lt;b&gt;x&lt;/b&gt; · <span class="count-pill">١</span>'],
  ])('setTextWithCounts on %j', (text, expected) => {
    const el = html('<p>قديم</p>');
    setTextWithCounts(el, text);
    expect([el.innerHTML, el.textContent]).toEqual([expected, text]);
  });

  it('setTextWithCounts leaves an element alone while its text stays, and skips a missing one', () => {
    const el = html('<p></p>');
    setTextWithCounts(el, 'صلوات غير مسجلة · ٤');
    const pill = el.lastChild;
    setTextWithCounts(el, 'صلوات غير مسجلة · ٤');
    expect(el.lastChild).toBe(pill);
    setTextWithCounts(el, 'صلوات غير مسجلة · ٥');
    expect(el.lastChild).not.toBe(pill);
    expect(el.lastChild?.textContent).toBe('٥');
    expect(() => setTextWithCounts(null, 'x')).not.toThrow();
  });
});
