// What the About dialog says: the version, the addresses it opens and the build's own content (the
// author, the maker, the two credited projects and their licences), read from config/ so that no
// person, company or project is written into the code.
import about from '../../../config/about.json';
import { appVersion as identityVersion } from '../../frame/identity';
import { externalLink } from '../../frame/links';
import { platformName } from '../../frame/platform';
import { arabicName } from '../../frame/identity';

export const appVersion: string = identityVersion;
export const socialPageAddress = externalLink('socialPage');
export const feedbackFormAddress = externalLink('feedbackForm');
export const aboutLinks = Object.freeze({
  authorProfile: externalLink('authorProfile'),
  makerSite: externalLink('makerSite'),
  windowsProject: externalLink('windowsProgramCode'),
  macProject: externalLink('macProgramCode'),
});

export const aboutPeople = about;

function mitLicence(rightsHolder: string): string {
  return [
    `Copyright (c) 2026 ${rightsHolder}`,
    '',
    'Permission is hereby granted, free of charge, to any person obtaining a copy of this software and associated documentation files (the "Software"), to deal in the Software without restriction, including without limitation the rights to use, copy, modify, merge, publish, distribute, sublicense, and/or sell copies of the Software, and to permit persons to whom the Software is furnished to do so, subject to the following conditions:',
    '',
    'The above copyright notice and this permission notice shall be included in all copies or substantial portions of the Software.',
    '',
    'THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.',
  ].join('\n');
}

export const primaryCreditLicence = mitLicence(about.windowsProject.rightsHolder);
export const secondaryCreditLicence = mitLicence(about.macProject.rightsHolder);

export const aboutTexts = Object.freeze({
  close: `إغلاق عن ${arabicName}`,
  title: `عن ${arabicName}`,
  tagline: `${arabicName} — صاحبك في وقت الصلاة.`,
  versionLead: 'إصدار ',
  versionTail: ` · نسخة تجريبية ل${platformName}`,
  social: `${arabicName} على فيسبوك`,
  verse: 'إِنَّ الصَّلَاةَ كَانَتْ عَلَى الْمُؤْمِنِينَ كِتَابًا مَوْقُوتًا',
  verseSource: 'النساء: ١٠٣',
  purpose: `${arabicName} مشروع شخصي بيساعدك ترتّب يومك حوالين الصلاة وتديها وقتها. علشان كده، نظامه الافتراضي صارم: يديك مهلة تقفل شغلك وتستعد، وبعدها يوقفك عند وقت الصلاة. وقفة مقصودة تساعدك تقوم فعلًا، مع إتاحة فتح مؤقت لمدة وعدد مرات محدودين، عند الضرورة.`,
  storyTitle: `ليه عملت ${arabicName}؟`,
  storyTooltip: `اقرأ القصة الشخصية وراء ${arabicName}`,
  story: `أنا معظم وقتي شغال من البيت، وساعات بتسحل في الشغل أو التصفح، وأقول «هخلّص اللي في إيدي وأقوم أصلي»… والوقت يعدّي. بدأت ${arabicName} علشان يساعدني أنا على الالتزام، وحبيت أشاركه يمكن ينفع حد تاني زيّي.`,
  behindTitle: `وراء ${arabicName}`,
  behind: `أنا ${about.author.name}، بكتب برامج صغيرة تخدم يومي، و${arabicName} أولها اللي حبيت أشاركه. بشتغل عليه في وقتي الخاص، وكل ملاحظة منك بتفرق معايا.`,
  contactLead: 'للتواصل: ',
  contactLabel: `صفحة ${about.author.firstName} على الشبكة المهنية`,
  dedicationTitle: 'الإهداء',
  dedication: [
    `أرجو من الله أن يجعل ${arabicName} صدقة جارية عني وعن والديّ، وعلمًا يُنتفع به.`,
    'لو لقيت فيه نفع، افتكرنا بدعوة صادقة؛ ربنا يغفر لنا ولوالدينا ويجزيهم عنا خيرًا.',
  ] as const,
  thanksTitle: 'الشكر',
  thanksLead: 'شكر خاص لـ',
  thanksTail: ' على المساحة اللي أدّتها لي علشان أتعلّم وأجرّب.',
  makerLabel: `موقع ${about.maker.name}`,
  tour: 'جولة تعريفية',
  sourcesTitle: 'المصادر والتراخيص',
  windowsLead: `${arabicName} بيستخدم محرك حساب مواقيت الصلاة وأجزاء من التكامل مع ويندوز من مشروع `,
  windowsTail: '، مع تعديلات وإضافات خاصة بيه. شكرًا لصاحب المشروع والمساهمين فيه.',
  windowsLabel: `صفحة كود مشروع ${about.windowsProject.name}`,
  macLead: 'وشكرًا لصاحب مشروع ',
  macTail: ' على الماك، اللي انتقل منه أساس الحساب عن طريق نسخة ويندوز.',
  macLabel: `صفحة كود مشروع ${about.macProject.name}`,
  libraries:
    'الواجهة مبنية بمساعدة مكتبات وأصول مفتوحة: غلاف عرض الويب، وReact، وLucide، وخطّي Alexandria وAmiri. وبعده نصّا ترخيص المشروعين:',
  windowsLicenceTitle: 'ترخيص مشروع ويندوز',
  macLicenceTitle: 'ترخيص مشروع الماك',
  openFailed: 'تعذر فتح الرابط. يمكنك نسخه من هنا: ',
});
