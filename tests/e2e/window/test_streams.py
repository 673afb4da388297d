"""Transport streams and FLV files in the real window: the demo device's .ts and .flv go
through mpegts.js (media source extensions on GStreamer) and the loopback media proxy,
mixed with the native element's .mp4, all in one run of the app. Every opening plays
past its first second and closes, and the page still answers between them."""

from walk import WalkCase, main, module_window

window = None

CARDS = {"ts": ".media-card[title$='.ts']", "flv": ".media-card[title$='.flv']", "mp4": ".media-card[title$='.mp4']"}
# In the order a user might take them: each kind after itself and after the others.
OPENINGS = ["ts", "ts", "mp4", "ts", "flv", "flv", "mp4", "flv", "ts"]


class Streams(WalkCase):
    def test_ts_flv_and_mp4_in_turn_each_play_and_close(self):
        s = window.session

        def badge_names_the_player(kind):
            badge = s.wait_for_content("[data-testid='media-player'] .media__player-badge", lambda text: bool(text), 10)
            self.assertEqual(badge, "MP4" if kind == "mp4" else "MPEGTS")

        def page_answers():
            # A script round trip through the page's own thread.
            self.assertEqual(s.execute("return new Promise((done) => setTimeout(() => done(1), 0))", timeout=10), 1)

        window.scan_videos()
        window.play_each(self, OPENINGS, CARDS, on_open=badge_names_the_player, after_close=page_answers)


setUpModule, tearDownModule = module_window(Streams)

if __name__ == "__main__":
    main()
