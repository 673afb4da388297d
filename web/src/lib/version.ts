export const APP_VERSION = '2.1.0';
export const VERSION_LABEL = `v${APP_VERSION}`;
