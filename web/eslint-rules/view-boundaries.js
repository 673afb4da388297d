// Views never import each other, and the shell and the shared parts (components,
// lib, stores, theme) never import a view: what two places use lives in
// src/components or src/lib. Every relative import counts, static or dynamic, and is
// resolved against the importing file, so "../Media/x" and "../../views/Media/x" are
// the same import.
import path from 'node:path';

const SHARED = new Set(['components', 'lib', 'stores', 'theme']);

/** The folder under src/ a path lies in, and the view for a path under src/views/. */
function placeOf(srcDir, file) {
  const parts = path.relative(srcDir, file).split(path.sep);
  if (parts[0] === '..' || path.isAbsolute(parts.join(path.sep))) return null;
  return { folder: parts[0], view: parts[0] === 'views' && parts.length > 2 ? parts[1] : null };
}

/** @type {import('eslint').Rule.RuleModule} */
export default {
  meta: {
    type: 'problem',
    docs: { description: 'Views never import each other; the shared parts never import a view.' },
    schema: [{ type: 'object', properties: { srcDir: { type: 'string' } }, additionalProperties: false }],
    messages: {
      otherView: 'The view {{from}} imports the view {{to}}: move what both use to src/components or src/lib.',
      sharedToView: '{{from}}/ imports the view {{to}}: move what both use out of the view.',
    },
  },
  create(context) {
    const srcDir = context.options[0]?.srcDir ?? path.join(context.cwd, 'src');
    const from = placeOf(srcDir, context.filename);
    if (!from || (!from.view && !SHARED.has(from.folder))) return {};
    function check(node, source) {
      if (typeof source !== 'string' || !source.startsWith('.')) return;
      const to = placeOf(srcDir, path.resolve(path.dirname(context.filename), source));
      if (!to?.view || to.view === from.view) return;
      if (from.view) context.report({ node, messageId: 'otherView', data: { from: from.view, to: to.view } });
      else context.report({ node, messageId: 'sharedToView', data: { from: from.folder, to: to.view } });
    }
    const fromSource = (node) => node.source && check(node, node.source.value);
    return {
      ImportDeclaration: fromSource,
      ExportNamedDeclaration: fromSource,
      ExportAllDeclaration: fromSource,
      ImportExpression: (node) => node.source.type === 'Literal' && check(node, node.source.value),
    };
  },
};
