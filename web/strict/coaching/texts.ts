// The built-in coaching texts, by group. The countdown's coaching bubble picks from the first six groups
// (filtered by the user's content library); the ring checkpoint takes its heading from `checkpoint`
// directly.
import type { ContentItem } from '../../prayer/content/library';

export const coachingGroups = Object.freeze([
  'intention',
  'finish',
  'detach',
  'move',
  'near',
  'prepare',
  'checkpoint',
] as const);

export type CoachingGroup = (typeof coachingGroups)[number];

export const coachingMessages: Readonly<Record<CoachingGroup, readonly string[]>> = Object.freeze({
  intention: Object.freeze([
    'استعن بربنا… وخد أول خطوة.',
    'بسم الله… نسيب الشغل ونقوم للصلاة.',
    'جدّد نيتك: أنا رايح أصلّي.',
    'افتكر إنت رايح لربنا، أهم من أي شيء.',
    'احتسب وقت استعدادك ومشيك للصلاة.',
    'خلي استعدادك للصلاة جزءًا من اهتمامك بيها.',
    'يا رب أعنّي أسيب اللي في إيدي وأقوم.',
  ]),
  finish: Object.freeze([
    'قدامك شوية وقت تخلّص اللي في إيدك بهدوء.',
    'اختار نقطة مناسبة تقف عندها.',
    'احفظ شغلك… وسيب لنفسك علامة ترجع لها.',
    'مش لازم تخلّص كل حاجة قبل ما تقوم.',
    'الشغل مش هيطير.',
  ]),
  detach: Object.freeze([
    'خد بالك من «دقيقة كمان»… ساعات بتطوّل.',
    'ممكن توقف هنا وتكمل لما ترجع.',
    'خلّي للصلاة مكان في يومك وسط اللي وراك.',
    'إنت عامل حسابك على الوقت ده… اديه لنفسك.',
    'لنفسك عليك حق.',
    'الخطوة الجديدة تستنى؛ مش هتطير.',
    'سيب للشغل نقطة رجوع، وللصلاة مساحة.',
  ]),
  move: Object.freeze([
    'ابعد عينك عن الشاشة لحظة.',
    'عدّل قعدتك… وفكّ إيدك من الماوس شوية.',
    'خد نَفَس هادي، وراجع اللي باقي قبل ما تقوم.',
    'بص حواليك لحظة… مش لازم تفضل جوّه الشغل.',
    'جهّز سبحتك والمسك وإنت رايح تصلي.',
    'البس لبس حلو يليق بالوقوف أمام الله.',
    'لو خلصت اللي في إيدك، ممكن تقوم بدري.',
    'قوم اشرب مية وتنفس.',
    'قوم افرد جسمك شوية.',
    'قوم اعمل ٥ ضغط.',
  ]),
  near: Object.freeze([
    'باقي دقيقتين… احفظ اللي في إيدك.',
    'جهّز نفسك تسيب المكتب.',
    'خلاص قربنا… احفظ، واكتب نقطة الرجوع.',
    'اللي باقي يتكمّل بعدين. دلوقتي جهّز أول خطوة للقيام.',
  ]),
  prepare: Object.freeze([
    'دلوقتي وقت الوضوء واللبس والنزول.',
    'لو لسه عند المكتب، بسم الله… قوم.',
    'خلي تركيزك دلوقتي على استعدادك للصلاة.',
    'لو جاهز، انزل للمسجد على مهلك.',
    'الأذان قرب؛ خليك جاهز للصلاة.',
    'لو اتأخرت شوية، ما تخليش ده يوقف قيامك.',
    'خد الخطوة اللي تقدر عليها دلوقتي.',
    'اتوضّى والبس وانزل على مهلك.',
    'خد وقتك في الوضوء، بدل ما تستعجل آخر لحظة.',
    'أسبغ الوضوء، واستعد للصلاة بهدوء.',
    'امشِ للمسجد بسكينة.',
    'خلي الطريق فرصة للذكر.',
    'سيب تفاصيل الشغل مكتوبة… بدل ما تاخدها معاك في بالك.',
    'افتكر حاجة بتحبها في مشوارك للمسجد.',
    'في الطريق، خفّف انشغالك بالموبايل.',
  ]),
  checkpoint: Object.freeze([
    'يلا، وقت القيام للصلاة.',
    'بسم الله… توكلنا على الله.',
    'دلوقتي نسيب الشغل ونقوم نصلي.',
    'خد أول خطوة… قوم من مكانك.',
  ]),
});

/** The text of the near slot while the widget has been counting since before it. */
export const twoMinutesText = coachingMessages.near[0];

/** The id of a built-in coaching text. */
export function coachingMessageId(group: CoachingGroup, index: number): string {
  return `coach:${group}:${index}`;
}

/** Every built-in coaching text as a content item: in group order, then index order. */
export const coachingMessageItems: readonly ContentItem[] = Object.freeze(
  coachingGroups.flatMap((group) =>
    coachingMessages[group].map((text, index) => Object.freeze({ id: coachingMessageId(group, index), group, text })),
  ),
);
