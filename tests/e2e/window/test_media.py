"""Media in the real window, signed in to the demo device with the fake movie service:
a video folder and a music folder scanned, posters from the service, a video played and
sought, a track playing in the mini player across views and resumed from its bookmark
after the page starts again."""

import json

from desktop import wait_until
from walk import AUDIO, VIDEO, WalkCase, main, module_window

window = None


class MediaWalk(WalkCase):
    def test_scan_posters_play_seek_mini_player_and_bookmark(self):
        s = window.session
        window.scan_videos()
        # Posters come from the movie service's picture address.
        base = window.device.movie_settings["TARVELO_TMDB_IMAGE_BASE"]
        wait_until(lambda: s.execute("return [...document.querySelectorAll('.media-card__poster img')].some((i) => i.src.startsWith(arguments[0]) && i.complete && i.naturalWidth > 0)", base),
                   60, "a poster from the movie service")

        s.click("[aria-label='Movies'] .media-card")
        wait_until(lambda: window.media_past(VIDEO, 0.5, playing=True), 60, "the video to play")
        s.execute("document.querySelector(arguments[0]).currentTime = 8", VIDEO)
        wait_until(lambda: window.media_past(VIDEO, 8.2, playing=True), 60, "the video to play on from where it was sought")
        s.click("button[aria-label='Close player']")

        s.click_text("Music", tag="*[@role='tab']")
        window.scan("music")
        s.click("[data-testid='music-song']", 60)
        wait_until(lambda: window.media_past(AUDIO, 0.5, playing=True), 60, "the track to play")
        # The mini player goes on playing in another view.
        window.open_view("Photos")
        s.wait_for(".photos__heading", 60)
        position = window.media_state(AUDIO)["time"]
        wait_until(lambda: window.media_past(AUDIO, max(position + 1.0, 3.0), playing=True), 60, "the track to play on in Photos")

        s.click("[data-testid='mini-player'] button[title='Bookmark position']")
        s.click("[data-testid='mini-player'] button[title='Pause']")
        marks = wait_until(lambda: s.execute(
            "return Object.keys(localStorage).filter((k) => k.startsWith('tarvelos_audio_bookmarks_')).map((k) => localStorage.getItem(k))"),
            20, "the bookmark to be stored")
        saved = max(mark["position"] for text in marks for mark in json.loads(text).values())
        self.assertGreater(saved, 2.0)

        # The page starts again (the data of a driven window lives as long as its process).
        s.navigate("app://localhost/app/media")
        s.wait_for_page()
        # A page that starts again signs in to no device by itself: the user picks the saved one.
        s.click(".nas-sidebar__card", 60)
        s.wait_for(".nas-sidebar__card--active .nas-sidebar__card-status--online", 60, what="the saved device online")
        window.open_view("Media")
        s.click_text("Music", tag="*[@role='tab']")
        s.click("[data-testid='music-song']", 60)
        state = wait_until(lambda: window.media_past(AUDIO, 0.0, playing=True), 60, "the track to play again")
        self.assertGreaterEqual(state["time"], saved - 0.5)


setUpModule, tearDownModule = module_window(MediaWalk, movie_service=True)

if __name__ == "__main__":
    main()
