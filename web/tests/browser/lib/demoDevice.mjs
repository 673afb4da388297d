// The shared test device of the fake bridge: one small signed-in device that
// answers every read the views make when they open, built from the reply
// fixtures the view tests already use. The `bridge` fixture starts from this
// table, so a test answers only what it tests (`bridge.answer(cmd, answer)`
// before the page loads, `bridge.answerNow` after). Writes, and any command
// not listed here, still have no answer: a test that reaches one without
// answering it fails.
//
// A new read of a view needs its one answer here, and nowhere else.
import { systemInfo } from '../dashboard-fixtures.mjs';
import { filesReply, MUSIC, SHARES, sharesReply } from '../file-station-replies.mjs';
import { CONNECTIONS, connectionReply, logReply, MIXED_LOGS } from '../log-center-replies.mjs';
import { library, PIXEL } from '../photos-device.mjs';
import { USERS } from '../users-replies.mjs';

const ok = (data) => ({ ok: { success: true, data } });

/** What the demo device's sign-in answers: the device `nas()` describes, on loopback. */
export const DEMO_LOGIN = {
  success: true,
  error: null,
  error_code: null,
  host: '127.0.0.1',
  port: 5001,
  use_https: true,
  model: 'DS920+',
  dsm_version: 'DSM 7.2.2-72806',
  serial: '2030ABC',
  hostname: 'Vault',
  is_admin: true,
  did: null,
  certificate_sha256: null,
};

/** What the Add Server flow types to sign in to the demo device. */
export const DEMO_ACCOUNT = { address: '127.0.0.1:5001', username: 'admin', password: 'secret' };

const PHOTO_LIST = library().personal.items;

/** Every read of the demo device, by command. */
export const DEMO_DEVICE = {
  nas_login: { ok: DEMO_LOGIN },
  nas_logout: { ok: null },
  nas_discover: { ok: { devices: [], scanned_subnets: [], elapsed_ms: 0 } },
  download_progress: { ok: [] },

  // Dashboard, Resource Monitor, the title bar
  nas_get_system_info: { ok: systemInfo() },

  // Log Center
  nas_get_logs: { ok: logReply(MIXED_LOGS) },
  nas_get_log_status: ok({}),
  nas_get_latest_logs: ok({ items: [] }),
  nas_get_connections: { ok: connectionReply(CONNECTIONS) },

  // File Station and the Media picker: the shares, and one listing for any folder
  file_list_shares: { ok: sharesReply(SHARES) },
  file_list: { ok: filesReply(MUSIC) },

  // Media
  get_proxy_port: { ok: 43210 },
  media_scan_folder: { ok: { success: true, total: 0, videos: [] } },
  audio_scan_folder: { ok: { success: true, total: 0, files: [] } },
  media_get_thumbnail_url: { ok: PIXEL },

  // Photos
  photo_list: ok({ list: PHOTO_LIST }),
  photo_count: ok({ count: PHOTO_LIST.length }),
  photo_list_albums: ok({ list: [] }),
  photo_get_thumbnail: { ok: PIXEL },

  // Docker
  docker_list: ok({ containers: [{ name: 'web', image: 'nginx:1.27', status: 'running', up_time: 1_700_000_000 }] }),
  docker_get_resource: ok({ resources: [{ name: 'web', cpu: 1.5, memory: 64 * 1024 ** 2 }] }),

  // Packages
  package_list_installed: ok({
    packages: [{ id: 'FileStation', name: 'File Station', version: '1.4', additional: { status: 'running', install_type: 'system', startable: false } }],
  }),
  package_list_server: ok({ packages: [] }),

  // Users & Groups
  user_list: { ok: USERS },
  group_list: ok({ groups: [{ name: 'administrators' }, { name: 'users' }] }),
  group_member_list: ok({ users: [{ name: 'admin' }] }),
  user_get: ok({ users: [{ name: 'admin', uid: 1024, email: '', groups: ['administrators'] }] }),
  user_quota: ok({ user_quota: [] }),
  user_quota_dsm: ok({ user_quota: [] }),
  share_list: ok({ shares: [{ vol_path: '/volume1' }] }),
  share_permissions_by_user: ok({ shares: [{ name: 'photo', is_writable: true }] }),
  app_priv_list: ok({ applications: [] }),
  app_priv_rules_batch: { ok: { success: true, data: {} } },
};
