// Our own File Station replies, in the shapes DSM devices send:
// SYNO.FileStation.List "list_share" (`shares`, `offset`, `total`) and "list"
// (`files`, `offset`, `total`), entries with `additional` size, time, owner, type.

// 2026-12-15 09:30:00 UTC; the tests fix the clock to the same day.
export const TODAY = 1_797_327_000;
export const EARLIER = 1_700_000_000; // 2023-11-14 22:13:20 UTC

export function entry(path, { isdir = false, size = 0, mtime = EARLIER, crtime = EARLIER - 86_400, user = 'admin', type } = {}) {
  const name = path.split('/').pop();
  const additional = {
    owner: { gid: 100, group: 'users', uid: 1024, user },
    perm: { acl: { append: true, del: true, exec: true, read: true, write: true }, is_acl_mode: true, posix: 777 },
    real_path: `/volume1${path}`,
    size,
    time: { atime: mtime, crtime, ctime: mtime, mtime },
    type: type ?? (isdir ? '' : name.split('.').pop().toUpperCase()),
  };
  if (mtime === null) delete additional.time;
  if (user === null) delete additional.owner;
  return { additional, isdir, name, path };
}

export const folder = (path, options = {}) => entry(path, { isdir: true, size: 4096, ...options });

export function sharesReply(shares, total = shares.length) {
  return { success: true, data: { offset: 0, shares, total } };
}

export function filesReply(files, total = files.length) {
  return { success: true, data: { files, offset: 0, total } };
}

export const refusal = (code, errors) => ({ success: false, error: errors ? { code, errors } : { code } });

export const taskStarted = (taskid = 'FileStation_6571F0A2') => ({ success: true, data: { taskid } });

export const SHARES = [folder('/music'), folder('/photo'), folder('/video', { user: 'media' })];

export const VIDEO = [
  folder('/video/Movies'),
  entry('/video/a.mkv', { size: 1536, mtime: TODAY }),
  entry('/video/a.tar.gz', { size: 1024 ** 3 }),
  entry('/video/b.mkv', { size: 1023 }),
  entry('/video/clip.ts', { size: 0, user: null }),
  entry('/video/Makefile', { mtime: null }),
];

export const MOVIES = [folder('/video/Movies/2020'), entry('/video/Movies/intro.mp4', { size: 5 * 1024 ** 2 })];

export const MUSIC = [entry('/music/song.flac', { size: 3_500_000 })];

/** The folder tree answered by the fake device: folder path → file_list answer. */
export function defaultTree() {
  return {
    '/video': { ok: filesReply(VIDEO) },
    '/video/Movies': { ok: filesReply(MOVIES) },
    '/video/Movies/2020': { ok: filesReply([]) },
    '/music': { ok: filesReply(MUSIC) },
    '/photo': { ok: filesReply([]) },
  };
}
