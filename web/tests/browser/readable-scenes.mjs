// Every view with what it needs answered, for the audits of contrast, size and
// accessibility: each scene opens one view (and, where a view has several
// faces, drives it to one) with the fake bridge.
import { CONNECTIONS, MIXED_LOGS, connectionReply, logReply } from './log-center-replies.mjs';
import { SHARES, filesReply, sharesReply, VIDEO } from './file-station-replies.mjs';
import { START, systemInfo } from './dashboard-fixtures.mjs';
import { installPhotoDevice, library, PIXEL } from './photos-device.mjs';
import { usersWith } from './users-replies.mjs';

const INSTALLED = {
  success: true,
  data: {
    packages: [
      { id: 'Notes', name: 'Notes', version: '1.0', desc: 'Notes for every device', additional: { status: 'stop', startable: true } },
      { id: 'FileStation', name: 'File Station', version: '1.4', additional: { status: 'running', install_type: 'system', startable: false } },
      { id: 'Media', name: 'Media Server', version: '2.1', additional: { status: 'running', startable: true } },
    ],
  },
};
const OFFERED = {
  success: true,
  data: {
    packages: [
      { id: 'Drive', dname: 'Drive', version: '4.0', desc: 'Sync files', category: 'productivity', link: 'https://p.test/d.spk' },
      { id: 'Notes', dname: 'Notes', version: '1.0', category: 'productivity', link: 'https://p.test/n.spk' },
      { id: 'Minim', dname: 'Minim', version: '2', category: 'multimedia', link: '' },
    ],
  },
};

export const PACKAGES = {
  package_list_installed: { ok: INSTALLED },
  package_list_server: { ok: OFFERED },
};

export const USERS = {
  user_list: { ok: usersWith({ bob: { expired: 'now' } }) },
  group_list: { ok: { success: true, data: { groups: [{ name: 'administrators' }, { name: 'users' }] } } },
  group_member_list: { ok: { success: true, data: { users: [{ name: 'admin' }] } } },
  user_get: { ok: { success: true, data: { users: [{ name: 'alice', uid: 1029, email: 'alice@x.test', groups: ['users', 'administrators'] }] } } },
  user_quota: { ok: { success: true, data: { user_quota: [] } } },
  share_permissions_by_user: {
    ok: { success: true, data: { shares: [{ name: 'photo', is_writable: true }, { name: 'video', is_readonly: true }, { name: 'homes' }] } },
  },
  app_priv_list: { ok: { success: true, data: { applications: [{ app_id: 'A', name: 'Photos' }] } } },
  app_priv_rules_batch: { ok: { success: true, data: { A: [{ entity_type: 'everyone', entity_name: 'everyone', allow_ip: ['all'] }] } } },
  user_quota_dsm: { ok: { success: true, data: { user_quota: [] } } },
  share_list: { ok: { success: true, data: { shares: [{ vol_path: '/volume1' }] } } },
};

const MEDIA_SHARES = {
  success: true,
  data: {
    shares: [
      { isdir: true, name: 'music', path: '/music' },
      { isdir: true, name: 'video', path: '/video' },
    ],
    total: 2,
  },
};
const MEDIA = {
  get_proxy_port: { ok: 43210 },
  file_list_shares: { ok: MEDIA_SHARES },
  file_list: { ok: { success: true, data: { files: [], offset: 0, total: 0 } } },
  media_scan_folder: {
    ok: {
      success: true,
      total: 2,
      videos: [
        { folder: '/video/Movies', mtime: 100, name: 'Harbour Lights (2024).mp4', path: '/video/Movies/Harbour Lights (2024).mp4', size: 1288490188 },
        { folder: '/video/Home', mtime: 200, name: 'garden_party-2.flv', path: '/video/Home/garden_party-2.flv', size: 5000000 },
      ],
    },
  },
  media_get_thumbnail_url: { ok: PIXEL },
  tmdb_search: { ok: { page: 1, results: [] } },
  audio_scan_folder: {
    ok: {
      success: true,
      total: 1,
      files: [
        { ext: 'mp3', folder: '/music/Singles', mtime: 2, name: 'Ada Vale - Paper Boats.mp3', path: '/music/Singles/Ada Vale - Paper Boats.mp3', size: 10 },
      ],
    },
  },
};

/** Scans a library the first time Media is shown, so that the library itself is audited. */
async function scanVideo(page) {
  await page.getByRole('button', { name: 'Select video' }).click();
  await page.getByRole('button', { name: 'Start Scanning' }).click();
  await page.locator('[data-testid="media-card"]').first().waitFor();
}

export const SCENES = [
  { name: 'dashboard', route: '/app/dashboard', ready: '.hero-card__name', answers: { nas_get_system_info: { ok: systemInfo() } } },
  {
    name: 'files',
    route: '/app/files',
    ready: '.filestation__item',
    answers: { file_list_shares: { ok: sharesReply(SHARES) }, file_list: { ok: filesReply(VIDEO) } },
  },
  {
    name: 'photos',
    route: '/app/photos',
    ready: '.photos__tile',
    answers: {},
    init: (page) => page.addInitScript(installPhotoDevice, { library: library(), hold: [], pixel: PIXEL, replies: {} }),
  },
  {
    name: 'media-picker',
    route: '/app/media',
    ready: '.media__selected-tag',
    answers: MEDIA,
    steps: async (page) => page.getByRole('button', { name: 'Select video' }).click(),
  },
  { name: 'media', route: '/app/media', ready: '[data-testid="media-card"]', answers: MEDIA, steps: scanVideo },
  {
    name: 'music',
    route: '/app/media',
    ready: '.music__song-title',
    answers: MEDIA,
    steps: async (page) => {
      await scanVideo(page);
      await page.getByRole('tab', { name: 'Music' }).click();
      await page.getByRole('button', { name: 'Select music' }).click();
      await page.getByRole('button', { name: 'Start Scanning' }).click();
    },
  },
  { name: 'monitor', route: '/app/monitor', ready: '.gauge-card', answers: { nas_get_system_info: { ok: systemInfo() } } },
  { name: 'users', route: '/app/users', ready: '.mc', answers: USERS },
  {
    name: 'user-profile',
    route: '/app/users',
    ready: '.ug__perm-row',
    answers: USERS,
    steps: async (page) => {
      await page.locator('[data-user="alice"]').click();
      await page.getByRole('button', { name: 'View Permissions' }).click();
    },
  },
  { name: 'packages', route: '/app/packages', ready: '.package-card', answers: PACKAGES },
  {
    name: 'packages-all',
    route: '/app/packages',
    ready: '.server-card',
    answers: PACKAGES,
    steps: async (page) => page.getByRole('button', { name: /All Packages/ }).click(),
  },
  {
    name: 'docker',
    route: '/app/docker',
    ready: '[data-container]',
    answers: {
      docker_list: {
        ok: {
          success: true,
          data: {
            containers: [
              { name: 'homeassistant', image: 'homeassistant/home-assistant:2026.12', status: 'running', up_time: START.getTime() / 1000 - 90_000 },
              { name: 'db', image: 'postgres:16', status: 'exited' },
            ],
          },
        },
      },
      docker_get_resource: { ok: { success: true, data: { resources: [{ name: 'homeassistant', cpu: 2.5, memory: 1_073_741_824 }] } } },
    },
  },
  {
    name: 'logs',
    route: '/app/logs',
    ready: '.log-center__table tbody tr',
    answers: { nas_get_logs: { ok: logReply(MIXED_LOGS) }, nas_get_connections: { ok: connectionReply(CONNECTIONS) } },
  },
  { name: 'account', route: '/app/settings', ready: '.nas-acc-card', answers: {} },
];
