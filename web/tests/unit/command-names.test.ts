// The page's command map and the native command table must name the same
// commands: a name only the page knows fails at run time as "Command … not found",
// and a name only the table knows is a command the page cannot call typed. The
// window's own operations ("plugin:{group}|{command}") are answered by the window,
// not by the table, and are left out here.
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

const WEB = path.resolve(__dirname, '../..');
const REPO = path.resolve(WEB, '..');

/**
 * C++ source with its comments and the contents of its raw texts blanked out
 * (no command is named in either); other string literals are kept whole.
 */
function withoutComments(source: string): string {
  let out = '';
  let at = 0;
  while (at < source.length) {
    const rest = source.slice(at);
    const raw = /^(?:u8|u|U|L)?R"([^(\s\\]*)\(/.exec(rest);
    if (raw && !/[A-Za-z0-9_]/.test(source[at - 1] ?? '')) {
      const end = source.indexOf(`)${raw[1]}"`, at + raw[0].length);
      const stop = end < 0 ? source.length : end + raw[1].length + 2;
      out += ' ';
      at = stop;
    } else if (rest.startsWith('//')) {
      const end = source.indexOf('\n', at);
      at = end < 0 ? source.length : end;
    } else if (rest.startsWith('/*')) {
      const end = source.indexOf('*/', at + 2);
      at = end < 0 ? source.length : end + 2;
      out += ' ';
    } else if (source[at] === '"' || source[at] === "'") {
      const quote = source[at];
      let end = at + 1;
      while (end < source.length && source[end] !== quote && source[end] !== '\n') end += source[end] === '\\' ? 2 : 1;
      out += source.slice(at, end + 1);
      at = end + 1;
    } else {
      out += source[at];
      at += 1;
    }
  }
  return out;
}

/** The names of the command table's entries, `{ "name", RunMode::…, body }`, in C++ source. */
function tableEntryNames(source: string): string[] {
  return [...withoutComments(source).matchAll(/\{\s*"([^"\\]+)"\s*,\s*RunMode::/g)].map((match) => match[1]);
}

/** Every command entry under src/, the native table's families wherever their lists live. */
function nativeCommandNames(): string[] {
  const files = readdirSync(path.join(REPO, 'src'), { recursive: true, encoding: 'utf8' }).filter((file) => /\.(cpp|h)$/.test(file));
  return files.flatMap((file) => tableEntryNames(readFileSync(path.join(REPO, 'src', file), 'utf8')));
}

/** The member names of `Commands` in src/commands/index.ts, as the type checker sees them. */
function pageCommandNames(): string[] {
  const configFile = ts.readConfigFile(path.join(WEB, 'tsconfig.json'), ts.sys.readFile);
  const { options } = ts.parseJsonConfigFileContent(configFile.config, ts.sys, WEB);
  const indexFile = path.join(WEB, 'src/commands/index.ts');
  const program = ts.createProgram([indexFile], options);
  const source = program.getSourceFile(indexFile);
  const map = source?.statements.find((node): node is ts.InterfaceDeclaration => ts.isInterfaceDeclaration(node) && node.name.text === 'Commands');
  if (!map) throw new Error('src/commands/index.ts declares no interface Commands');
  const checker = program.getTypeChecker();
  return checker.getPropertiesOfType(checker.getTypeAtLocation(map.name)).map((member) => member.name);
}

describe('reading the native command table', () => {
  it.each([
    ['an entry', '{ "file_list", RunMode::Task, file_list },', ['file_list']],
    ['entries over lines', '{\n  "nas_login",\n  RunMode::Task,\n  nas_login\n}, {"secure_save",RunMode::Inline,secure_save}', ['nas_login', 'secure_save']],
    ['a line comment', '// { "user_list", RunMode::Task, relay },\n{ "user_get", RunMode::Task, get },', ['user_get']],
    ['a block comment', '/* { "user_list", RunMode::Task, relay }, */ { "user_get", RunMode::Task, get },', ['user_get']],
    ['a text holding a comment opener', 'auto url = "https://x/*"; { "file_list", RunMode::Task, f }, // */', ['file_list']],
    ['a raw text holding quotes and an entry', 'auto s = R"js({ "fake", RunMode::Task })js"; { "photo_list", RunMode::Task, p },', ['photo_list']],
    ['a raw text with a prefix', 'auto s = u8R"({ "fake", RunMode::Task })"; { "photo_count", RunMode::Task, p },', ['photo_count']],
    ['a text that is no entry', 'error("Command { \\"x\\", RunMode::Task } not found");', []],
  ])('%s', (_, source, names) => {
    expect(tableEntryNames(source)).toEqual(names);
  });
});

describe('the command map and the native table', () => {
  it('name the same commands', { timeout: 60_000 }, () => {
    const native = nativeCommandNames();
    const page = pageCommandNames().filter((name) => !name.startsWith('plugin:'));
    expect(native.length).toBeGreaterThan(0);
    const pageOnly = page.filter((name) => !native.includes(name)).sort();
    const nativeOnly = native.filter((name) => !page.includes(name)).sort();
    expect({ pageOnly, nativeOnly }).toEqual({ pageOnly: [], nativeOnly: [] });
  });
});
