// Serves a built page folder the way the native asset table answers the web
// view: strip one trailing "/", percent-decode, then try the path, the path
// with ".html", the path's "index.html", and finally "/index.html".
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import path from 'node:path';

const MIME_TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.jpeg': 'image/jpeg',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
  '.json': 'application/json',
};

export function mimeType(filePath) {
  return MIME_TYPES[path.extname(filePath).toLowerCase()] ?? 'text/html';
}

function decodePath(text) {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

/** The candidate asset paths for a request path, in lookup order. */
export function candidatePaths(requestPath) {
  let trimmed = requestPath.split('?')[0].split('#')[0];
  if (trimmed.endsWith('/')) trimmed = trimmed.slice(0, -1);
  let decoded = decodePath(trimmed);
  if (decoded.startsWith('/')) decoded = decoded.slice(1);
  if (decoded === '') decoded = 'index.html';
  return [`/${decoded}`, `/${decoded}.html`, `/${decoded}/index.html`, '/index.html'];
}

/** Maps an asset path into the root folder, or null when it would leave it. */
export function fileInRoot(root, assetPath) {
  const resolved = path.resolve(root, `.${assetPath}`);
  const base = path.resolve(root);
  return resolved === base || resolved.startsWith(base + path.sep) ? resolved : null;
}

async function isFile(filePath) {
  try {
    return (await stat(filePath)).isFile();
  } catch {
    return false;
  }
}

export async function resolveAsset(root, requestPath) {
  for (const candidate of candidatePaths(requestPath)) {
    const filePath = fileInRoot(root, candidate);
    if (filePath && (await isFile(filePath))) return filePath;
  }
  return null;
}

/** Starts a server on 127.0.0.1 with a system-chosen port; resolves with {url, close}. */
export async function startStaticServer(root) {
  const server = createServer(async (request, response) => {
    const filePath = await resolveAsset(root, request.url ?? '/');
    if (!filePath) {
      response.writeHead(404, { 'content-type': 'text/plain' });
      response.end('not found');
      return;
    }
    const body = await readFile(filePath);
    response.writeHead(200, { 'content-type': mimeType(filePath), 'cache-control': 'no-store' });
    response.end(body);
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}`,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
