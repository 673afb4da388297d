// The lint rule that keeps views apart: a view never imports another view, and
// components, lib, stores and theme never import a view, whatever form the import
// takes. The rule's cases, then the page's own ESLint set-up over planted files.
import path from 'node:path';
import { ESLint, RuleTester } from 'eslint';
import { describe, expect, it } from 'vitest';
import viewBoundaries from '../../eslint-rules/view-boundaries.js';

const WEB = path.resolve(__dirname, '../..');
const SRC = '/page/src';
const at = (file: string) => path.join(SRC, file);

RuleTester.describe = describe;
RuleTester.it = it;
RuleTester.itOnly = it.only;

new RuleTester().run('view-boundaries', viewBoundaries, {
  valid: [
    { filename: at('views/Media/Media.tsx'), code: "import { Player } from './Player';" },
    { filename: at('views/Media/parts/Card.tsx'), code: "import { names } from '../mediaNames';" },
    { filename: at('views/Media/Media.tsx'), code: "import { call } from '../../commands';\nimport { format } from '../../lib/format';" },
    { filename: at('views/Media/Media.tsx'), code: "import React from 'react';" },
    { filename: at('App.tsx'), code: "import Media from './views/Media/Media';\nconst Photos = import('./views/Photos/Photos');" },
    { filename: at('components/Layout.tsx'), code: "import { ModalFrame } from './ModalFrame';\nimport { x } from '../lib/x';" },
  ].map((example) => ({ ...example, options: [{ srcDir: SRC }] })),
  invalid: [
    { filename: at('views/Media/Media.tsx'), code: "import { Grid } from '../Photos/Grid';", errors: [{ messageId: 'otherView' }] },
    { filename: at('views/Media/parts/Card.tsx'), code: "import { Grid } from '../../../views/Photos/Grid';", errors: [{ messageId: 'otherView' }] },
    {
      filename: at('views/Media/Media.tsx'),
      code: "export { Grid } from '../Photos/Grid';\nexport * from '../Docker/x';",
      errors: [{ messageId: 'otherView' }, { messageId: 'otherView' }],
    },
    { filename: at('views/Media/Media.tsx'), code: "const grid = import('../Photos/Grid');", errors: [{ messageId: 'otherView' }] },
    { filename: at('components/Layout.tsx'), code: "import { Card } from '../views/Media/Card';", errors: [{ messageId: 'sharedToView' }] },
    { filename: at('stores/audioStore.ts'), code: "import { names } from '../views/Media/mediaNames';", errors: [{ messageId: 'sharedToView' }] },
    { filename: at('lib/format.ts'), code: "const p = import('../views/Photos/Photos');", errors: [{ messageId: 'sharedToView' }] },
  ].map((example) => ({ ...example, options: [{ srcDir: SRC }] })),
});

describe("the page's lint", () => {
  const eslint = new ESLint({ cwd: WEB });
  const ruleIds = async (file: string, code: string) =>
    (await eslint.lintText(code, { filePath: path.join(WEB, file) }))[0].messages.map((message) => message.ruleId);

  it.each([
    ['a view importing another view', 'src/views/Media/Media.tsx', "import { x } from '../Photos/photosLogic';\nexport const y = x;"],
    ['a view importing another view by a longer path', 'src/views/Media/Media.tsx', "import { x } from '../../views/Photos/photosLogic';\nexport const y = x;"],
    ['a store importing a view', 'src/stores/audioStore.ts', "import { x } from '../views/Media/mediaNames';\nexport const y = x;"],
  ])(
    'fails on %s',
    async (_, file, code) => {
      expect(await ruleIds(file, code)).toContain('tarvelo/view-boundaries');
    },
    60_000,
  );

  it('passes a view importing its own parts and shared code', async () => {
    expect(
      await ruleIds('src/views/Media/Media.tsx', "import { x } from './mediaNames';\nimport { y } from '../../lib/format';\nexport const z = [x, y];"),
    ).toEqual([]);
  }, 60_000);
});
