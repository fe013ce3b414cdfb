// Digits as an Arabic keyboard types them: Arabic-Indic (U+0660-0669) and Extended Arabic-Indic
// (U+06F0-06F9) digits read as 0-9 wherever a box takes a number.

/** Arabic-Indic and Extended Arabic-Indic digits read as ASCII digits; everything else kept. */
export function westernDigits(text: string): string {
  return text.replace(/[\u0660-\u0669\u06F0-\u06F9]/g, (digit) => {
    const code = digit.charCodeAt(0);
    return String(code >= 0x06f0 ? code - 0x06f0 : code - 0x0660);
  });
}
