"""Playback in the real window: WebKitGTK plays the demo device's video (H.264 + AAC in
mp4) and a track (mp3) through the app's loopback media proxy, and time advances."""

from desktop import wait_until
from walk import AUDIO, VIDEO, WalkCase, main, module_window

window = None


class Playback(WalkCase):
    def test_a_video_and_a_track_play_through_the_proxy(self):
        s = window.session
        window.scan_videos()
        s.click("[aria-label='Movies'] .media-card")
        state = wait_until(lambda: window.media_past(VIDEO, 1.0), 60, "the video's time to advance")
        self.assertRegex(state["src"], r"^http://127\.0\.0\.1:\d+/stream\?path=.*\.mp4&token=[0-9a-f]{32}$")
        s.click("button[aria-label='Close player']")

        s.click_text("Music", tag="*[@role='tab']")
        window.scan("music")
        s.click("[data-testid='music-song']", 60)
        state = wait_until(lambda: window.media_past(AUDIO, 1.0), 60, "the track's time to advance")
        self.assertRegex(state["src"], r"^http://127\.0\.0\.1:\d+/stream\?path=.*&token=[0-9a-f]{32}$")
        self.assertFalse(state["paused"])


setUpModule, tearDownModule = module_window(Playback)

if __name__ == "__main__":
    main()
