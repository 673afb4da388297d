// Targets of the two links in the App Preferences popover.
export const PRODUCT_WEBSITE_URL = 'https://tarvelo.app';
export const PRODUCT_SOURCE_URL = 'https://github.com/tarvelo/tarvelo-pro';
