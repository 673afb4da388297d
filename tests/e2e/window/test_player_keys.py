"""The video player's keys in the real window: with focus on the picture, Space and K
pause and play, the right arrow seeks, M mutes, on WebKitGTK's own element and its
controls, which must not act on the same key a second time."""

from desktop import wait_until
from walk import VIDEO, WalkCase, main, module_window

window = None

# WebDriver's key values: the arrow is the normalised key code.
SPACE, ARROW_RIGHT = " ", "\ue014"


class PlayerKeys(WalkCase):
    def press(self, key):
        window.session.command("POST", "/actions", {"actions": [{"type": "key", "id": "keys", "actions": [
            {"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]}]})

    def element(self):
        return window.session.execute(
            "const e = document.querySelector(arguments[0]);"
            "return e && { focused: document.activeElement === e, paused: e.paused, time: e.currentTime, muted: e.muted };",
            VIDEO)

    def test_space_k_seek_and_mute_on_the_focused_picture(self):
        s = window.session
        window.scan_videos()
        s.click(".media-card[title$='.mp4']")
        try:
            wait_until(window.played_a_second, 12, "the video to play a second")
            self.assertTrue(self.element()["focused"], "the picture has the focus")
            self.press(SPACE)
            wait_until(lambda: self.element()["paused"], 5, "Space to pause")
            paused_at = self.element()["time"]
            self.press(ARROW_RIGHT)
            wait_until(lambda: self.element()["time"] >= paused_at + 4, 5, "the right arrow to seek 5 s")
            self.assertTrue(self.element()["paused"], "seeking leaves it paused")
            self.press("m")
            wait_until(lambda: self.element()["muted"], 5, "m to mute")
            self.press("k")
            wait_until(lambda: not self.element()["paused"], 5, "k to play")
        finally:
            window.close_player()


setUpModule, tearDownModule = module_window(PlayerKeys)

if __name__ == "__main__":
    main()
