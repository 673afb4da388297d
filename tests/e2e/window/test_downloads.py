"""Downloads in the real window, signed in to the demo device: a File Station file and a
photo end as files in the desktop's download folder (XDG_DOWNLOAD_DIR of its
user-dirs.dirs) with the device's bytes, a name that is taken gets a number, a transfer
that the device cuts short leaves no file under its name and says so, and the default
handler is never handed a link."""

import os
import ssl
import urllib.request

from desktop import wait_until
from walk import WalkCase, main, module_window

window = None

CUT = "/home/Downloads/driver-installer.zip"


def device_bytes(url):
    # The demo device's certificate is self-signed, as a real device's is.
    with urllib.request.urlopen(url, timeout=60, context=ssl._create_unverified_context()) as reply:
        return reply.read()


def read(path):
    with open(path, "rb") as data:
        return data.read()


class Downloads(WalkCase):
    def value(self, cmd, args):
        answer = window.session.invoke(cmd, args)
        self.assertNotIn("error", answer, answer)
        return answer["value"]

    def entries(self, state):
        return window.session.execute(
            "return [...document.querySelectorAll(`[data-testid='download'][data-state='${arguments[0]}']`)]"
            ".map((e) => e.textContent)", state)

    def press_enter_on_row(self, name):
        """Enter on the File Station row of that name downloads a file (or opens a folder)."""
        s = window.session
        wait_until(lambda: s.execute(
            "const row = [...document.querySelectorAll('.filestation__item')]"
            ".find((r) => r.querySelector('.filestation__item-name')?.textContent === arguments[0]);"
            "if (!row) return false; row.focus(); return document.activeElement === row;", name), 30, f"the row {name}")
        s.command("POST", "/actions", {"actions": [{"type": "key", "id": "keys", "actions": [
            {"type": "keyDown", "value": "\ue007"}, {"type": "keyUp", "value": "\ue007"}]}]})
        s.command("DELETE", "/actions")

    def open_folder(self, name):
        self.press_enter_on_row(name)
        window.session.wait_for_content(".filestation__breadcrumb-item.active", name, 30)

    def test_files_and_photos_are_saved_in_the_download_folder_and_the_opener_gets_nothing(self):
        s = window.session
        folder = window.downloads
        window.open_view("File Station")
        self.open_folder("home")
        self.open_folder("Documents")

        # A File Station file, twice: the second takes a number.
        self.press_enter_on_row("Budget 2026.xlsx")
        wait_until(lambda: len(self.entries("done")) == 1, 60, "the first download to end")
        self.press_enter_on_row("Budget 2026.xlsx")
        wait_until(lambda: len(self.entries("done")) == 2, 60, "the second download to end")
        expected = device_bytes(self.value("file_download_url", {"path": "/home/Documents/Budget 2026.xlsx"}))
        self.assertEqual(len(expected), 48_213)
        self.assertEqual(read(os.path.join(folder, "Budget 2026.xlsx")), expected)
        self.assertEqual(read(os.path.join(folder, "Budget 2026 (2).xlsx")), expected)

        # The device stops midway: the entry says so, and nothing is left under a final name.
        self.press_enter_on_row_after_going_to("/home/Downloads")
        self.press_enter_on_row("driver-installer.zip")
        failed = wait_until(lambda: self.entries("failed"), 120, "the cut download to fail")
        self.assertIn("Download failed: The download stopped before its end", failed[0])
        self.assertEqual(sorted(os.listdir(folder)), ["Budget 2026 (2).xlsx", "Budget 2026.xlsx"])

        # A photo, from the viewer.
        window.open_view("Photos")
        first = "lakeside-2026-100.jpg"
        s.click(f".photos__tile[title='{first}']", 60)
        s.click(".photos__viewer button[aria-label='Download']")
        wait_until(lambda: len(self.entries("done")) == 3, 60, "the photo download to end")
        photo = device_bytes(self.value("photo_download_url", {"request": {"ids": [1001]}}))
        self.assertEqual(photo[:3], b"\xff\xd8\xff")
        self.assertEqual(read(os.path.join(folder, first)), photo)
        self.assertEqual(sorted(os.listdir(folder)), ["Budget 2026 (2).xlsx", "Budget 2026.xlsx", first])

        # Not one link went to the default handler.
        self.assertEqual(window.opened_links(), [])

    def press_enter_on_row_after_going_to(self, path):
        """Goes up to `path`'s parent through the breadcrumb, then into `path`'s folder."""
        parent, name = path.rsplit("/", 1)
        window.session.click_among(".filestation__breadcrumb-item", parent.rsplit("/", 1)[-1])
        window.session.wait_for_content(".filestation__breadcrumb-item.active", parent.rsplit("/", 1)[-1], 30)
        self.open_folder(name)


setUpModule, tearDownModule = module_window(Downloads, device_args=("--cut-download", f"{CUT}:1000000"))

if __name__ == "__main__":
    main()
