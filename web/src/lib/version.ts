// The version has one source, package.json (the native build reads it too).
import { version } from '../../package.json';

export const APP_VERSION: string = version;
export const VERSION_LABEL = `v${APP_VERSION}`;
