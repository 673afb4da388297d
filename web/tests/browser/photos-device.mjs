// A photo service inside the page, for the Photos view's browser tests: it
// answers the photo commands from an in-memory library (both spaces) in the
// shapes devices answer, records nothing itself (the fake bridge records every
// call) and can hold chosen commands until the test releases them.

export const PIXEL = 'data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==';

export function item(id, time, extra = {}) {
  return {
    id,
    filename: `photo-${id}.jpg`,
    filesize: 2_400_000,
    folder_id: 3,
    owner_user_id: 1,
    time,
    type: 'photo',
    rating: 0,
    additional: {
      thumbnail: { cache_key: `${id}_1700000000`, m: 'ready', preview: 'broken', sm: 'ready', unit_id: id, xl: 'ready' },
      resolution: { width: 4032, height: 3024 },
      orientation: 1,
    },
    ...extra,
  };
}

export const DEC = Date.UTC(2026, 11, 10) / 1000;
export const NOV = Date.UTC(2026, 10, 10) / 1000;

export function library() {
  return {
    personal: {
      items: [
        item(1, DEC, { filename: 'harbour.jpg' }),
        item(2, DEC - 3600, { filename: 'kayak.mp4', type: 'video' }),
        item(3, NOV, { filename: 'ridge.jpg', rating: 3 }),
        item(4, 0, { filename: 'old-scan.jpg' }),
      ],
      albums: [{ id: 10, name: 'Summer', items: [1, 3] }],
    },
    shared: {
      items: [item(71, DEC, { filename: 'family.jpg' }), item(72, NOV, { filename: 'garden.jpg' })],
      albums: [{ id: 70, name: 'Family', items: [71] }],
    },
  };
}

/** Runs in the page (an init script): wraps whichever bridge the page is given. */
export function installPhotoDevice({ library, hold, pixel, replies = {} }) {
  let inner = window.__TARVELO_INTERNALS__;
  const device = {
    library,
    holding: new Set(hold),
    held: [],
    thumbnails: { running: 0, peak: 0, failures: {} },
    shareReply: null,
    rejections: {}, // command → the text it is rejected with
    replies, // command → the reply it gives instead
    nextAlbum: 100,
  };
  device.release = (cmd) => {
    const index = device.held.findIndex((entry) => entry.cmd === cmd);
    if (index < 0) return false;
    device.held.splice(index, 1)[0].settle();
    return true;
  };
  window.__photos = device;
  const ok = (data = {}) => ({ success: true, data });
  const space = (args) => device.library[(args?.request?.shared ?? args?.shared) ? 'shared' : 'personal'];
  const sorted = (list) => [...list].sort((a, b) => b.time - a.time || b.id - a.id);
  const page = (list, request) => list.slice(request.offset ?? 0, (request.offset ?? 0) + (request.limit ?? 100));
  const album = (s, id) => s.albums.find((entry) => entry.id === id);
  const answer = (cmd, args) => {
    const request = args?.request ?? {};
    const s = space(args);
    const personal = device.library.personal;
    switch (cmd) {
      case 'photo_list': {
        let list = sorted(s.items);
        if (request.album_id !== null && request.album_id !== undefined) {
          const a = album(s, request.album_id);
          list = list.filter((entry) => a.items.includes(entry.id));
        }
        return ok({ list: page(list, request) });
      }
      case 'photo_search':
        return ok({
          list: page(
            sorted(s.items).filter((entry) => entry.filename.includes(request.keyword)),
            request,
          ),
        });
      case 'photo_count':
        return ok({ count: s.items.length });
      case 'photo_list_albums':
        return ok({
          list: s.albums.map((a) => ({
            id: a.id,
            name: a.name,
            item_count: a.items.length,
            type: 'normal',
            additional: a.items.length ? { thumbnail: { cache_key: `${a.items[0]}_1700000000`, m: 'ready', sm: 'ready', unit_id: a.items[0] } } : undefined,
          })),
        });
      case 'photo_get_info': {
        const found = s.items.find((entry) => entry.id === request.ids[0]);
        return ok({
          list: found
            ? [
                {
                  ...found,
                  additional: {
                    ...found.additional,
                    exif: { camera_make: 'Fujifilm', camera_model: 'X-T30', focal_length: '23', iso: 200 },
                    description: `About ${found.filename}`,
                  },
                },
              ]
            : [],
        });
      }
      case 'photo_set_rating':
        s.items.find((entry) => entry.id === request.id).rating = Math.min(request.rating, 5);
        return ok();
      case 'photo_delete_items':
        s.items = s.items.filter((entry) => !request.ids.includes(entry.id));
        return ok();
      case 'photo_create_album':
        personal.albums.push({ id: device.nextAlbum++, name: args.name, items: [] });
        return ok({ album: { id: device.nextAlbum - 1 } });
      case 'photo_rename_album':
        album(personal, request.id).name = request.name;
        return ok();
      case 'photo_delete_album':
        personal.albums = personal.albums.filter((entry) => entry.id !== args.id);
        return ok();
      case 'photo_add_to_album':
        album(personal, request.album_id).items.push(...request.item_ids);
        return ok();
      case 'photo_remove_from_album': {
        const a = album(personal, request.album_id);
        a.items = a.items.filter((id) => !request.item_ids.includes(id));
        return ok();
      }
      case 'photo_share_link':
        return device.shareReply ?? ok({ link: 'https://127.0.0.1:5001/mo/sharing/AbC123xyz', passphrase: 'AbC123xyz' });
      case 'photo_download': {
        const name = request.ids.length === 1 ? s.items.find((entry) => entry.id === request.ids[0])?.filename : 'SynologyPhotos.zip';
        return { name, path: `/home/u/Downloads/${name}` };
      }
      case 'photo_download_url':
        return `https://127.0.0.1:5001/webapi/entry.cgi?api=${request.shared ? 'SYNO.FotoTeam' : 'SYNO.Foto'}.Download&version=2&method=download&unit_id=${encodeURIComponent(JSON.stringify(request.ids))}&_sid=S3CR3T`;
      default:
        return undefined;
    }
  };
  const wrapper = {
    invoke(cmd, args) {
      if (cmd === 'photo_get_thumbnail') {
        window.__TARVELO_FAKE__.record(cmd, args);
        const key = `${args.request.id}:${args.request.size}`;
        const failures = device.thumbnails.failures[key] ?? 0;
        const counts = device.thumbnails;
        counts.running += 1;
        counts.peak = Math.max(counts.peak, counts.running);
        if (failures > 0) counts.failures[key] = failures - 1;
        const settle = (resolve, reject) => {
          counts.running -= 1;
          if (failures > 0) reject('Thumbnail request failed: 500 Internal Server Error');
          else resolve(pixel);
        };
        if (device.holding.has(cmd)) return new Promise((resolve, reject) => device.held.push({ cmd, args, settle: () => settle(resolve, reject) }));
        return new Promise((resolve, reject) => queueMicrotask(() => settle(resolve, reject)));
      }
      if (cmd in device.rejections) {
        window.__TARVELO_FAKE__.record(cmd, args);
        return Promise.reject(device.rejections[cmd]);
      }
      // What the library does not answer goes on to the bridge beneath, which
      // answers it from the test's scenario or fails the test.
      const value = cmd.startsWith('photo_') ? (device.replies[cmd] ?? answer(cmd, JSON.parse(JSON.stringify(args)))) : undefined;
      if (value === undefined) return inner.invoke(cmd, args);
      window.__TARVELO_FAKE__.record(cmd, args);
      const reply = Promise.resolve(JSON.parse(JSON.stringify(value)));
      if (!device.holding.has(cmd)) return reply;
      return new Promise((resolve, reject) => device.held.push({ cmd, args, settle: () => reply.then(resolve, reject) }));
    },
  };
  Object.defineProperty(window, '__TARVELO_INTERNALS__', {
    configurable: true,
    get: () => wrapper,
    set: (bridge) => {
      inner = bridge;
    },
  });
}
