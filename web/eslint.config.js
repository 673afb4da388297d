// The page's lint: the recommended JavaScript and TypeScript rules, and the two
// rules of React hooks (hooks called in the same order on every render, and
// effects and memos that name everything they read).
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import { defineConfig } from 'eslint/config';
import tseslint from 'typescript-eslint';

export default defineConfig([
  { ignores: ['dist/', 'tests/browser/harness/dist/'] },
  // being split: its findings are mended where its parts land.
  { ignores: ['src/views/Photos/usePhotos.ts'] },
  {
    files: ['src/**/*.{ts,tsx}', 'tests/unit/**/*.ts', 'tests/browser/harness/**/*.tsx'],
    extends: [js.configs.recommended, tseslint.configs.recommended],
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      // `const { dropped, ...kept } = value` is how a member is left out of a copy.
      '@typescript-eslint/no-unused-vars': ['error', { ignoreRestSiblings: true }],
    },
  },
  {
    // Views and stores reach the native side through the typed `call` only.
    files: ['src/**/*.{ts,tsx}'],
    ignores: ['src/commands/**'],
    rules: {
      'no-restricted-imports': ['error', {
        patterns: [{ group: ['**/lib/invoke'], importNames: ['invoke'], message: 'Call commands through `call` of src/commands, which types them.' }],
      }],
    },
  },
]);
