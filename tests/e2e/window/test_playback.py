"""Playback in the real window: WebKitGTK plays the demo device's video (H.264 + AAC in
mp4) and a track (mp3) through the app's loopback media proxy, and time advances."""

import unittest

from desktop import wait_until
from walk import WalkCase, main, module_window

window = None


def media_state(selector):
    return window.session.execute(
        "const e = document.querySelector(arguments[0]);"
        "return e && { src: e.currentSrc, time: e.currentTime, paused: e.paused, ready: e.readyState,"
        "  error: e.error && e.error.code, duration: e.duration };", selector)


def advancing(selector, beyond):
    state = media_state(selector)
    if state and state["error"]:
        raise AssertionError(f"the element failed: {state}")
    return state if state and state["time"] > beyond else None


class Playback(WalkCase):
    def test_a_video_and_a_track_play_through_the_proxy(self):
        s = window.session
        window.scan_videos()
        s.click("[aria-label='Movies'] .media-card")
        video = "[data-testid='media-player'] video"
        state = wait_until(lambda: advancing(video, 1.0), 60, "the video's time to advance")
        self.assertRegex(state["src"], r"^http://127\.0\.0\.1:\d+/stream\?path=.*\.mp4&token=[0-9a-f]{32}$")
        s.click("button[aria-label='Close player']")

        s.click_text("Music", tag="*[@role='tab']")
        s.click("button[aria-label='Select music']")
        s.click_text("Start Scanning")
        s.click("[data-testid='music-song']", 60)
        audio = "[data-testid='mini-player'] audio"
        state = wait_until(lambda: advancing(audio, 1.0), 60, "the track's time to advance")
        self.assertRegex(state["src"], r"^http://127\.0\.0\.1:\d+/stream\?path=.*&token=[0-9a-f]{32}$")
        self.assertFalse(state["paused"])


setUpModule, tearDownModule = module_window(Playback)

if __name__ == "__main__":
    main()
