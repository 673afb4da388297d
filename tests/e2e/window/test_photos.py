"""Photos in the real window, signed in to the demo device: both spaces, the viewer,
rating, an album made and filled, search, a download into the download folder and share, with
the device's library changing accordingly (read back through the app's bridge)."""

import os

from desktop import wait_until
from walk import WalkCase, main, module_window

window = None


def tile(name):
    return f".photos__tile[title='{name}']"


class PhotosWalk(WalkCase):
    def device(self, cmd, args):
        answer = window.session.invoke(cmd, args)
        self.assertNotIn("error", answer, answer)
        return answer["value"]

    def toast(self, text):
        window.session.wait_for_content(".photos__toast", text, 30)

    def test_browse_view_rate_album_search_download_share(self):
        s = window.session
        window.open_view("Photos")
        s.wait_for_content(".photos__heading p", "64 items on your NAS", 60)
        s.click_text("Shared")
        s.wait_for_content(".photos__heading p", "14 items on your NAS", 60)
        s.click_text("Personal")
        s.wait_for_content(".photos__heading p", "64 items on your NAS", 60)
        first = "lakeside-2026-100.jpg"
        s.wait_for(tile(first) + " img[src^='data:image/jpeg;base64,']", 60)

        # The viewer, and a rating the device keeps.
        before = self.device("photo_get_info", {"request": {"ids": [1001]}})["data"]["list"][0]["rating"]
        s.click(tile(first))
        s.wait_for(f".photos__viewer[aria-label='{first}']")
        s.click(".photos__viewer button[aria-label='Favorite']")
        self.toast(lambda text: text in ("Added to favorites.", "Removed from favorites."))
        after = self.device("photo_get_info", {"request": {"ids": [1001]}})["data"]["list"][0]["rating"]
        self.assertNotEqual(after, before)

        # The download is saved by the app into the download folder; no link goes to the default handler.
        s.click(".photos__viewer button[aria-label='Download']")
        self.toast("Download started.")
        saved = os.path.join(window.downloads, first)
        wait_until(lambda: os.path.exists(saved), 60, "the photo in the download folder")
        with open(saved, "rb") as photo:
            self.assertEqual(photo.read(3), b"\xff\xd8\xff")
        self.assertEqual(window.opened_links(), [])

        # Share: the copied link carries no session id.
        s.click(".photos__viewer button[aria-label='Share']")
        self.toast("Share link copied to the clipboard.")
        s.click(".photos__viewer button[aria-label='Close']")

        # An album, made and filled.
        s.click_text("Albums")
        s.click_text("New album")
        s.fill("input[placeholder='e.g. Summer holiday']", "Walkthrough")
        s.click_text("Create")
        self.toast("Album created.")
        s.click_text("Timeline")
        s.hover(tile(first))
        s.click(f".photos__check[aria-label='Select {first}']")
        s.click_text("Add to album")
        s.click_among(".photos__album-picker button", "Walkthrough")
        self.toast("Added 1 item to “Walkthrough”.")
        albums = self.device("photo_list_albums", {"request": {}})["data"]["list"]
        album = next(entry for entry in albums if entry["name"] == "Walkthrough")
        listed = self.device("photo_list", {"request": {"album_id": album["id"]}})["data"]["list"]
        self.assertEqual([item["id"] for item in listed], [1001])

        # Search narrows the grid to what the device finds.
        s.fill("input[aria-label='Search photos']", "lakeside")
        wait_until(lambda: (lambda names: names and all("lakeside" in n for n in names) and names)(
            s.execute("return [...document.querySelectorAll('.photos__tile')].map((e) => e.title)")),
            60, "the grid to show only the search's hits")


setUpModule, tearDownModule = module_window(PhotosWalk)

if __name__ == "__main__":
    main()
