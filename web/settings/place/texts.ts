// The place card's texts.

export const PLACE_CARD_TITLE = 'الحساب الفلكي والموقع الجغرافي';
export const PLACE_CARD_SUBTITLE = 'مواقيت محسوبة محليًا؛ راجع مطابقتها مع مسجدك.';
export const METHOD_TABS_LABEL = 'طريقة اختيار المكان';
export const methodTabCaptions = ['مدن جاهزة', 'ابحث عن مدينة', 'موقعي الحالي', 'التحديد اليدوي'] as const;
export const ADVANCED_SUMMARY = 'إعدادات متقدمة';

export const FIELD_CITY = 'المدينة';
export const FIELD_LATITUDE = 'خط العرض';
export const FIELD_LONGITUDE = 'خط الطول';
export const FIELD_TIME_ZONE = 'المنطقة الزمنية';

// Ready cities.
export const READY_FIELD = 'مدن جاهزة دون إنترنت';
export const READY_SELECT_LABEL = 'اختيار المدينة يدويًا';
export const CUSTOM_PLACE_OPTION = 'موقع مخصص';
export const CITY_CHOSEN_TEXT = 'تم اختيار بيانات المدينة؛ احفظ التفضيلات لتطبيقها.';

// City search.
export const SEARCH_FIELD = 'اسم المدينة أو الدولة';
export const SEARCH_PLACEHOLDER = 'اكتب اسم مدينتك…';
export const SEARCH_BUTTON_LABEL = 'بحث عن مدينة';
export const SEARCH_RESULTS_LABEL = 'نتائج بحث المدن';
export const SEARCH_TOO_SHORT = 'اكتب حرفين على الأقل من اسم المدينة أو المحافظة.';
export const SEARCH_LOCAL_MORE = 'نتائج جاهزة؛ جارٍ البحث عن المزيد…';
export const SEARCH_RUNNING = 'جارٍ البحث…';
export const SEARCH_PICK = 'اختار مدينتك من النتائج.';
export const SEARCH_NONE = 'لم نجد نتائج. جرّب اسم المدينة أو المحافظة بطريقة أخرى.';
export const SEARCH_OFFLINE_WITH_LOCAL = 'النتائج الجاهزة متاحة؛ تعذر جلب نتائج الإنترنت.';
export const SEARCH_FAILED = 'تعذر البحث أو انتهت المهلة. جرّب المدن الجاهزة أو حاول مجددًا.';
export const SEARCH_NO_NETWORK_WITH_LOCAL =
  'النتائج الجاهزة متاحة؛ الجهاز غير متصل بالإنترنت، فلم نجلب نتائج الإنترنت.';
export const SEARCH_NO_NETWORK =
  'الجهاز غير متصل بالإنترنت، فتعذر البحث. اختر من المدن الجاهزة، أو اتصل بالشبكة وحاول مجددًا.';
export const searchChosenText = (name: string) => `تم اختيار ${name}؛ راجع المواقيت واحفظ.`;
export const SOURCE_SUMMARY = 'مصدر بيانات المدن';
export const SOURCE_PRIVACY =
  'البحث عبر الإنترنت يرسل اسم المكان المكتوب إلى الخدمة؛ لا نرسل سجل الصلاة أو موقع الجهاز.';
export const SOURCE_DATA = 'بيانات المدن: ';
export const SOURCE_OPEN_FAILED = 'تعذر فتح رابط المصدر.';
export const EGYPT_COUNTRY = 'مصر';

// Device position.
export const LOCATE_BUTTON = 'استخدم موقعي الحالي';
export const LOCATE_IDLE = 'اسمح بإذن الموقع عند الطلب، ثم راجع النتيجة قبل استخدامها.';
export const LOCATE_UNAVAILABLE = 'تحديد الموقع غير متاح هنا. اختر المدينة يدويًا.';
export const LOCATE_WAITING = 'بانتظار إذن الموقع ونتيجة الجهاز…';
export const LOCATE_INVALID = 'الموقع المستلم غير صالح. اختر المدينة يدويًا.';
export const poorAccuracyText = (km: string) =>
  `الجهاز رجّع موقعًا تقريبيًا بدقة نحو ${km} كم؛ الدقة غير كافية للاعتماد عليها هنا. لم نغيّر مكانك؛ اختار طريقة بديلة من هنا، أو حاول التحديد مرة أخرى.`;
export const NO_ACCURACY_TEXT = 'الجهاز لم يوفّر دقة صالحة للموقع. لم نغيّر مكانك؛ اختار مدينتك أو حاول مجددًا.';
export const LOCATE_POOR = 'لم نستخدم النتيجة لأن دقتها غير كافية.';
export const LOCATE_NO_ZONE = 'تعذر اقتراح المنطقة الزمنية. اختار المدينة أو اضبط المكان يدويًا.';
export const readingText = (latitude: string, longitude: string, accuracy: string) =>
  `خط العرض ${latitude} • خط الطول ${longitude} • دقة الجهاز نحو ${accuracy} متر. اسم المدينة لا يوفره الجهاز؛ سنسميه «موقعي الحالي».`;
export const zoneNoteText = (zone: string) =>
  `المنطقة الزمنية المقترحة من الجهاز: ${zone} — تعديلها من تبويب التحديد اليدوي.`;
export const LOCATE_REVIEW = 'دي قراءة مقبولة للمراجعة، مش ضمان للدقة؛ راجع المواقيت قبل الحفظ، خصوصًا أثناء السفر.';
export const LOCATE_DENIED = 'لم تسمح باستخدام الموقع. اختيار المدينة يدويًا متاح.';
export const LOCATE_TIMEOUT = 'انتهت مهلة تحديد الموقع. حاول مرة أخرى أو اختر المدينة.';
export const LOCATE_FAILED = 'تعذر تحديد الموقع. اختر المدينة أو حاول مرة أخرى.';
export const LOCATE_ZONE_CHANGED = 'راجع المنطقة الزمنية قبل استخدام الموقع.';
export const LOCATE_APPLIED = 'تم تجهيز الموقع للمراجعة؛ احفظ التفضيلات لتطبيقه.';
export const LOCATE_CANCELLED = 'يمكنك اختيار المدينة يدويًا.';
export const DEVICE_PLACE_NAME = 'موقعي الحالي';
export const FALLBACK_HINT =
  'ابدأ بالمدن الجاهزة أو البحث. لو ملقتش مدينتك، تقدر تختار نقطة من الخريطة في تبويب التحديد اليدوي.';
export const FALLBACK_READY = 'اختار من المدن الجاهزة';
export const FALLBACK_SEARCH = 'ابحث عن مدينتك';
export const FALLBACK_MANUAL = 'حدّدها يدويًا من الخريطة';
export const REVIEW_TITLE = 'راجع الموقع قبل استخدامه';
export const USE_READING = 'استخدم هذا الموقع';
export const CANCEL = 'إلغاء';

// Manual entry.
export const PASTE_HEADING = 'اختار نقطة من الخريطة';
export const PASTE_HINT =
  'افتح الخريطة وابحث عن مكانك أو اختاره بنفسك. كليك يمين على النقطة، وانسخ الرقمين ثم الصقهم هنا؛ من غير استخدام زر موقعي.';
export const OPEN_MAP = 'افتح الخريطة لاختيار مكانك';
export const PASTE_FIELD = 'الصق الإحداثيات: خط العرض أولًا، ثم خط الطول';
export const PASTE_PLACEHOLDER = '30.5938, 32.2699';
export const PASTE_NOTE =
  'يُجهّز المكان تلقائيًا عند لصق إحداثيات صحيحة. راجع المنطقة الزمنية والمواقيت، واكتب اسمًا للمكان لو حابب تحفظه في أماكني.';
export const PASTE_REFUSED = 'لم نغيّر المكان. الصق رقمين عشريين مفصولين بفاصلة، وليس رابط خريطة.';
export const PASTE_APPLIED = 'تم تجهيز الإحداثيات للمراجعة فقط؛ لم تُحفظ بعد.';
export const MANUAL_PLACE_NAME = 'مكان محدد يدويًا';
export const MAP_BLOCKED = 'لو الخريطة لم تفتح، اسمح بفتح النافذة أو افتح Google Maps بنفسك.';
export const MAP_FAILED = 'تعذر فتح الخريطة. افتح Google Maps بنفسك ثم الصق الإحداثيات.';
export const COORDINATES_SUMMARY = 'عرض الإحداثيات';

// The zone of a place far from its longitude.
export const zoneFarText = (zone: string) => `المكان بعيد عن المنطقة الزمنية ${zone}؛ المواقيت هتظهر بساعة ${zone}.`;
export const zoneNearestText = (city: string, zone: string) => ` أقرب مدينة جاهزة ${city} على ${zone}.`;
export const zoneOfPointText = (zone: string) => ` الإحداثيات دي في المنطقة الزمنية ${zone}.`;
export const zoneAtSeaText = (zone: string) =>
  `النقطة دي في عرض البحر، خارج المناطق الزمنية للبلاد؛ المواقيت هتظهر بساعة ${zone}. لو المكان على البر، راجع الإحداثيات أو اكتب المنطقة الزمنية بنفسك.`;
export const takeZoneText = (zone: string) => `استخدم ${zone}`;

// Saved places.
export const SAVED_FIELD = 'أماكني';
export const SAVED_PICK = 'اختار من أماكنك';
export const SAVED_NONE = 'لسه مفيش أماكن محفوظة';
export const RENAME = 'تعديل الاسم';
export const REMOVE = 'حذف من أماكني';
export const NEW_NAME = 'الاسم الجديد';
export const SAVE_NAME = 'احفظ الاسم';
export const REMOVE_QUESTION = 'تحذف المكان من القائمة؟ ده مش هيمسح سجل الصلاة أو يغيّر مكانك الحالي.';
export const CONFIRM_REMOVE = 'تأكيد الحذف';
export const SELECT_FAILED = 'تعذر اختيار المكان.';
export const PLACE_APPLIED = 'تم اختيار المكان للمراجعة؛ احفظ المكان والمواقيت لتطبيقه.';
export const READ_PLACE_FAILED = 'تعذر قراءة المكان.';
export const NAME_INVALID = 'اكتب اسمًا صالحًا.';
export const NAME_TAKEN = 'الاسم مستخدم لمكان آخر.';
export const RENAME_FAILED = 'تعذر حفظ الاسم.';
export const REMOVED = 'اتحذف من أماكني؛ المكان الحالي وسجل الصلاة زي ما هم.';
export const REMOVE_FAILED = 'تعذر حذف المكان.';
export const RECOVER = 'استعادة أماكني السابقة';
export const PLACE_NAME_FIELD = 'اسم لحفظ المكان في أماكني (اختياري)';
export const PLACE_NAME_PLACEHOLDER = 'مثلًا: البيت — الإسماعيلية';

// Place review.
export const REVIEW_HEADING = 'مواقيت اليوم للمكان المختار';
export const METHOD_PREFIX = 'طريقة الحساب: ';
export const REVIEW_INVALID = 'راجع بيانات المكان والإعدادات قبل عرض المواقيت.';
export const SAVE_LOCATION = 'احفظ المكان والمواقيت';
export const SAVING = 'جارٍ الحفظ…';
export const LOCATION_SAVED = 'تم حفظ المكان والمواقيت.';
export const LOCATION_SAVE_FAILED = 'تعذر حفظ المكان. راجع البيانات وحاول مجددًا.';
