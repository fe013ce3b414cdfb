// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { mountSettings, type SettingsHarness } from '../test-support/harness';
import { accuracyWarning } from './position';

type Success = (position: GeolocationPosition) => void;
type Failure = (error: GeolocationPositionError) => void;

let page: SettingsHarness;
let asked: Array<{ ok: Success; fail: Failure; options?: PositionOptions }>;

function reading(latitude: number, longitude: number, accuracy: number) {
  return { coords: { latitude, longitude, accuracy }, timestamp: 0 } as unknown as GeolocationPosition;
}

// The machine's zone, whatever TZ the tests run under: the zone the page suggests comes from it.
const MACHINE_ZONE = 'Asia/Riyadh';

beforeEach(() => {
  const machineOptions = Intl.DateTimeFormat.prototype.resolvedOptions;
  vi.spyOn(Intl.DateTimeFormat.prototype, 'resolvedOptions').mockImplementation(function (this: Intl.DateTimeFormat) {
    return { ...machineOptions.call(this), timeZone: MACHINE_ZONE };
  });
  asked = [];
  Object.defineProperty(navigator, 'geolocation', {
    configurable: true,
    value: {
      getCurrentPosition: (ok: Success, fail: Failure, options?: PositionOptions) => asked.push({ ok, fail, options }),
    },
  });
  page = mountSettings();
  page.$('#location-method-2').click();
});

afterEach(() => {
  page.dispose();
  vi.restoreAllMocks();
  delete (navigator as unknown as Record<string, unknown>).geolocation;
});

const status = () => page.$('#locationStatus').textContent;
const locate = () => page.$<HTMLButtonElement>('#locateCurrent');

describe('the device position', () => {
  it('asks once with high accuracy, a 20 s time-out and no cached reading, and waits', () => {
    expect(status()).toBe('اسمح بإذن الموقع عند الطلب، ثم راجع النتيجة قبل استخدامها.');
    locate().click();
    expect(asked).toHaveLength(1);
    expect(asked[0].options).toEqual({ enableHighAccuracy: true, timeout: 20000, maximumAge: 0 });
    expect(locate().disabled).toBe(true);
    expect(status()).toBe('بانتظار إذن الموقع ونتيجة الجهاز…');
  });

  it('shows a good reading for review and puts it into the draft only when used', () => {
    const before = structuredClone(page.props.draft);
    locate().click();
    asked[0].ok(reading(21.422487, 39.826206, 35.4));
    expect(locate().disabled).toBe(false);
    const review = page.$('.location-review');
    expect(review.hidden).toBe(false);
    expect(review.textContent).toContain(
      'خط العرض 21.42249 • خط الطول 39.82621 • دقة الجهاز نحو 35 متر. اسم المدينة لا يوفره الجهاز؛ سنسميه «موقعي الحالي».',
    );
    expect(review.textContent).toContain(
      `المنطقة الزمنية المقترحة من الجهاز: ${MACHINE_ZONE} — تعديلها من تبويب التحديد اليدوي.`,
    );
    expect(page.props.draft).toEqual(before);
    [...review.querySelectorAll('button')].find((b) => b.textContent === 'استخدم هذا الموقع')?.click();
    expect(page.props.draft).toMatchObject({
      city: 'موقعي الحالي',
      latitude: 21.422487,
      longitude: 39.826206,
      timeZone: MACHINE_ZONE,
    });
    expect(page.props.draft.method).toBe(before.method);
    expect(review.hidden).toBe(true);
    expect(status()).toBe('تم تجهيز الموقع للمراجعة؛ احفظ التفضيلات لتطبيقه.');
  });

  it.each([
    [5000, null],
    [5001, 'نحو ٥ كم'],
    [12400, 'نحو ١٢ كم'],
    [Number.NaN, 'الجهاز لم يوفّر دقة صالحة للموقع.'],
    [-1, 'الجهاز لم يوفّر دقة صالحة للموقع.'],
  ])('accuracy %d m gives %s', (accuracy, warning) => {
    const text = accuracyWarning(accuracy);
    if (warning === null) expect(text).toBeNull();
    else expect(text).toContain(warning);
  });

  it('never uses a reading that is too rough or out of range, and says so', () => {
    const before = structuredClone(page.props.draft);
    locate().click();
    asked[0].ok(reading(30, 31, 12400));
    expect(page.$('#poorLocation').hidden).toBe(false);
    expect(page.$('#poorLocation').textContent).toContain('بدقة نحو ١٢ كم');
    expect(status()).toBe('لم نستخدم النتيجة لأن دقتها غير كافية.');
    locate().click();
    expect(page.$('#poorLocation').hidden).toBe(true);
    asked[1].ok(reading(89.5, 31, 10));
    expect(status()).toBe('الموقع المستلم غير صالح. اختر المدينة يدويًا.');
    expect(page.$('.location-review').hidden).toBe(true);
    expect(page.props.draft).toEqual(before);
  });

  it.each([
    [1, 'لم تسمح باستخدام الموقع. اختيار المدينة يدويًا متاح.'],
    [3, 'انتهت مهلة تحديد الموقع. حاول مرة أخرى أو اختر المدينة.'],
    [2, 'تعذر تحديد الموقع. اختر المدينة أو حاول مرة أخرى.'],
  ])('error code %i gives its text', (code, text) => {
    locate().click();
    asked[0].fail({ code } as GeolocationPositionError);
    expect(status()).toBe(text);
    expect(locate().disabled).toBe(false);
  });

  it('a late answer after a tab change changes nothing and the button stays usable', () => {
    locate().click();
    page.$('#location-method-0').click();
    page.$('#location-method-2').click();
    expect(locate().disabled).toBe(false);
    asked[0].ok(reading(21.4, 39.8, 10));
    asked[0].fail({ code: 1 } as GeolocationPositionError);
    expect(page.$('.location-review').hidden).toBe(true);
    expect(status()).toBe('بانتظار إذن الموقع ونتيجة الجهاز…');
  });

  it('without geolocation says it is not available here', () => {
    delete (navigator as unknown as Record<string, unknown>).geolocation;
    locate().click();
    expect(status()).toBe('تحديد الموقع غير متاح هنا. اختر المدينة يدويًا.');
  });

  it('the fallback buttons lead to the other ways', () => {
    locate().click();
    asked[0].ok(reading(30, 31, 9000));
    const [ready, search, manual] = page.root.querySelectorAll<HTMLButtonElement>('.location-fallback-actions button');
    search.click();
    expect(page.$('#location-search').hidden).toBe(false);
    expect(document.activeElement?.id).toBe('citySearchQuery');
    manual.click();
    expect(document.activeElement?.id).toBe('openCoordinateMap');
    ready.click();
    expect(document.activeElement?.id).toBe('settingsCity');
  });
});
