// The page's command map and the native command table must name the same
// commands: a name only the page knows fails at run time as "Command … not found",
// and a name only the table knows is a command the page cannot call typed. The
// native side is the table the release build writes (command-table.json), so the
// native build comes first. The window's own operations ("plugin:{group}|{command}")
// are answered by the window, not by the table, and are left out here.
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

const WEB = path.resolve(__dirname, '../..');
const REPO = path.resolve(WEB, '..');

/** The command table as the native build writes it, or as TARVELO_COMMAND_TABLE names it. */
const TABLE_FILE = process.env.TARVELO_COMMAND_TABLE ?? path.join(REPO, 'build/release/command-table.json');

/** The names in the build's command table, `[{ "name", "mode" }, ...]`. */
function nativeCommandNames(): string[] {
  if (!existsSync(TABLE_FILE)) {
    throw new Error(
      `${TABLE_FILE} is missing: build the native core first (cmake --preset release && cmake --build --preset release), or name the file in TARVELO_COMMAND_TABLE`,
    );
  }
  const table: unknown = JSON.parse(readFileSync(TABLE_FILE, 'utf8'));
  if (!Array.isArray(table)) throw new Error(`${TABLE_FILE} holds no list of commands`);
  return table.map((entry: { name?: unknown; mode?: unknown }) => {
    if (typeof entry?.name !== 'string' || (entry.mode !== 'task' && entry.mode !== 'inline')) {
      throw new Error(`${TABLE_FILE}: not a command entry: ${JSON.stringify(entry)}`);
    }
    return entry.name;
  });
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
