import { describe, expect, it } from 'vitest';
import { showBidiControls } from '../../src/lib/deviceText';

describe('showBidiControls', () => {
  it('writes out every direction control of a name and keeps the rest', () => {
    const cases: [string, string][] = [
      ['invoice\u202Efdp.exe', 'invoice⟨U+202E⟩fdp.exe'],
      ['a\u202Ab\u202Bc\u202Cd\u202De', 'a⟨U+202A⟩b⟨U+202B⟩c⟨U+202C⟩d⟨U+202D⟩e'],
      ['\u2066x\u2067y\u2068z\u2069', '⟨U+2066⟩x⟨U+2067⟩y⟨U+2068⟩z⟨U+2069⟩'],
      ['\u200Eltr\u200Frtl\u061C', '⟨U+200E⟩ltr⟨U+200F⟩rtl⟨U+061C⟩'],
      ['تقرير.pdf', 'تقرير.pdf'],
      ['plain name.txt', 'plain name.txt'],
    ];
    for (const [name, shown] of cases) expect(showBidiControls(name)).toBe(shown);
  });
});
