import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';

// A view's style sheet is added to the head when its script first loads. The
// page's own sheet (the shell and the shared layer: theme, base, neon) moves to
// the end of the body, so that it stays after every view's sheet in the document
// and keeps the last word between rules of equal weight, as in one sheet where
// it came last.
function pageSheetLast(): Plugin {
  const sheet = /\s*<link rel="stylesheet"[^>]*href="\/assets\/index-[^"]*\.css"[^>]*>/;
  return {
    name: 'page-sheet-last',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(html) {
        const found = html.match(sheet);
        if (!found) throw new Error("the page's style sheet is missing from index.html");
        return html.replace(found[0], '').replace('</body>', `  ${found[0].trim()}\n  </body>`);
      },
    },
  };
}

// The entry script and style sheet, a script and a style sheet per view (loaded
// when the view is first opened), the modules views share, and the pictures and
// fonts: the native asset table serves exactly what lands in dist/, so nothing
// may be inlined as data URLs (pictures keep their own hashed files).
export default defineConfig({
  plugins: [react(), pageSheetLast()],
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
    modulePreload: false,
    rolldownOptions: {
      output: {
        // Scripts and style sheets are named after their chunk (the page's own
        // after the entry, "index"), pictures and fonts after their file.
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: 'assets/[name]-[hash][extname]',
      },
    },
  },
  server: {
    host: '127.0.0.1',
    port: 1420,
    strictPort: true,
  },
  test: {
    include: ['tests/unit/**/*.test.ts'],
    environment: 'node',
    // A bound for a hung test only, as in the browser tests: a test that
    // passes takes a second or two, but several times that on two busy cores.
    testTimeout: 120_000,
    hookTimeout: 120_000,
  },
});
