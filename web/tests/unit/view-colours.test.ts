import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';

// A view's colours come from the theme's variables, which have a value for each
// theme: a literal colour in a view's style sheet is the same in both, and
// readable in at most one of them.
const VIEWS = path.resolve(__dirname, '../../src/views');
const HEX = /#(?:[0-9a-f]{8}|[0-9a-f]{6}|[0-9a-f]{3,4})\b/gi;

function sheets(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const at = path.join(folder, entry.name);
    if (entry.isDirectory()) return sheets(at);
    return entry.name.endsWith('.css') ? [at] : [];
  });
}

/** Each hex colour of a style sheet, with its line, comments left out. */
function hexColours(css: string): string[] {
  const plain = css.replace(/\/\*[\s\S]*?\*\//g, (comment) => comment.replace(/[^\n]/g, ' '));
  return plain.split('\n').flatMap((line, index) => [...line.matchAll(HEX)].map((match) => `${index + 1}: ${match[0]}`));
}

describe('view colours', () => {
  it('finds a literal colour, with or without alpha, and not one in a comment', () => {
    expect(hexColours('.a { color: #22c55e; }\n/* #fff */\n.b { background: #4ade8026; border-color: #FFF }')).toEqual([
      '1: #22c55e',
      '3: #4ade8026',
      '3: #FFF',
    ]);
  });

  it.each(sheets(VIEWS).map((file) => [path.relative(VIEWS, file), file]))('%s takes every colour from the theme', (_name, file) => {
    expect(hexColours(readFileSync(file, 'utf8'))).toEqual([]);
  });
});
