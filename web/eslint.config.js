// The page's lint: the recommended JavaScript and TypeScript rules, and the two
// rules of React hooks (hooks called in the same order on every render, and
// effects and memos that name everything they read).
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import { defineConfig } from 'eslint/config';
import tseslint from 'typescript-eslint';
import viewBoundaries from './eslint-rules/view-boundaries.js';

const TYPED_CALLS = {
  group: ['**/lib/invoke'],
  importNames: ['invoke'],
  message: 'Call commands through `call` of src/commands, which types them.',
};

export default defineConfig([
  { ignores: ['dist/', 'tests/browser/harness/dist/'] },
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
    // The page writes to the console only through lib/bugLog, which takes plain
    // values: no device reply reaches a log line.
    files: ['src/**/*.{ts,tsx}'],
    ignores: ['src/lib/bugLog.ts'],
    rules: { 'no-console': 'error' },
  },
  {
    // Views and stores reach the native side through the typed `call` only.
    files: ['src/**/*.{ts,tsx}'],
    ignores: ['src/commands/**'],
    rules: {
      'no-restricted-imports': ['error', { patterns: [TYPED_CALLS] }],
    },
  },
  {
    // Views never import each other; nothing shared imports a view.
    files: ['src/**/*.{ts,tsx}'],
    plugins: { tarvelo: { rules: { 'view-boundaries': viewBoundaries } } },
    rules: { 'tarvelo/view-boundaries': 'error' },
  },
  {
    // The shell and the shared parts never reach into a view: what a view and
    // they both use lives in lib, components or stores.
    files: ['src/{components,lib,stores,theme}/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [TYPED_CALLS, { group: ['**/views/**'], message: 'Move what both use out of the view.' }],
        },
      ],
    },
  },
  {
    // A feature (the Add Server flow) is the shell's: it uses the shared parts,
    // never a view, and no view opens it.
    files: ['src/features/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [TYPED_CALLS, { group: ['**/views/**'], message: 'A feature never reaches into a view.' }],
        },
      ],
    },
  },
  {
    files: ['src/views/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [TYPED_CALLS, { group: ['**/features/**'], message: 'The shell opens a feature, never a view.' }],
        },
      ],
    },
  },
]);
