// Text that comes from a device (names of files, folders, users, the device itself)
// is laid out apart from the app's own words (components/DeviceText.tsx). In a file
// name, a direction control would also make the name read other than it is
// ("invoice\u202Efdp.exe" shows as "invoiceexe.pdf"), so there each is shown as what it is.

const BIDI_CONTROLS = /[\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]/g;

/** The name with each direction control written out visibly, as ⟨U+202E⟩. */
export function showBidiControls(name: string): string {
  return name.replace(BIDI_CONTROLS, (control) => `⟨U+${control.charCodeAt(0).toString(16).toUpperCase().padStart(4, '0')}⟩`);
}
