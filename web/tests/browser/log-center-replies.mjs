// Our own log and connection replies, in the shapes DSM devices send:
// SYNO.Core.SyslogClient.Log "list" (counts beside `items` and `total`) and
// SYNO.Core.CurrentConnection "list" (`items`, `systime`, `total`).

export function logItem(fields = {}) {
  return {
    descr: 'System started to boot up.',
    level: 'info',
    logtype: 'System',
    orginalLogType: 'system',
    time: '2026/12/15 08:30:12',
    who: 'SYSTEM',
    ...fields,
  };
}

/** A file-transfer entry: no level, the user under `username`. */
export function transferItem(fields = {}) {
  return {
    cmd: 'write',
    descr: '/photo/2026/trip/IMG_0042.jpg',
    filesize: '3.21 MB',
    ip: '127.0.0.1',
    isdir: 'false',
    logtype: 'SMB',
    orginalLogType: 'smbxfer',
    time: '2026/12/14 21:34:56',
    username: 'ines',
    ...fields,
  };
}

export function logReply(items, total = items.length) {
  return {
    success: true,
    data: { errorCount: 0, infoCount: 0, items, total, warnCount: 0 },
  };
}

export function connectionItem(fields = {}) {
  return {
    can_be_kicked: true,
    descr: 'DiskStation Manager',
    from: '127.0.0.1',
    pid: 1,
    protocol: 'HTTP/HTTPS',
    time: '2026/12/15 09:12:44',
    type: 'HTTP/HTTPS',
    user_can_be_disabled: true,
    who: 'admin',
    ...fields,
  };
}

export function connectionReply(items, total = items.length) {
  return { success: true, data: { items, systime: 'Tue Dec 15 09:20:00 2026\n', total } };
}

export const refusal = (code = 105) => ({ success: false, error: { code } });

/** Seven entries with every level kind and both entry shapes. */
export const MIXED_LOGS = [
  logItem({ level: 'warn', who: 'admin', descr: 'Volume [1] is running low on free space.', time: '2026/12/15 09:00:01' }),
  logItem({ level: 'err', who: 'guest', descr: 'User [guest] failed to sign in to [DSM].', time: '2026/12/15 08:59:00' }),
  logItem({ level: 'CRITICAL', who: 'SYSTEM', descr: 'Drive 2 has failed.', time: '2026/12/15 08:58:00' }),
  logItem({ level: 'Warning', who: 'SYSTEM', descr: 'Drive 1 is hot.', time: '2026/12/15 08:57:00' }),
  transferItem(),
  logItem({ level: undefined, time: undefined, time_epoch: 0, who: 'SYSTEM', descr: 'An entry without a level or a time.' }),
  logItem(),
];

export const CONNECTIONS = [
  connectionItem({ who: 'admin', from: '127.0.0.1', type: 'HTTP/HTTPS', time: '2026/12/15 09:12:44' }),
  connectionItem({ who: 'ines', from: '127.0.0.2', type: 'SMB', time: '2026/12/15 08:55:10' }),
  connectionItem({ who: undefined, from: undefined, type: undefined, time: '2026/12/15 07:40:02' }),
];
