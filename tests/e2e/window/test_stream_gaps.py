"""Transport streams and FLV files whose sound starts well before their picture (0.3 s
and 0.6 s ahead), played through mpegts.js in the real window: every opening plays past
its first second. The demo device serves them in place of its own .ts and .flv, made
at set-up by tools/make-test-media.sh."""

import os
import subprocess
import tempfile

from walk import APP, WalkCase, main, module_window

window = None
media = None

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_MEDIA = os.path.join(HERE, "..", "..", "..", "tools", "make-test-media.sh")
# The picture's delay after the sound for each clip the demo serves.
DELAYS = {"clip.ts": "0.3", "clip.flv": "0.6"}
CARDS = {"ts": ".media-card[title$='.ts']", "flv": ".media-card[title$='.flv']"}
# Mostly the FLV file: mpegts.js starts this transport stream's timeline at its first
# picture (the sound before it is dropped), so the gap stays in the FLV file alone;
# WebKit loses the start-up seek there about every second time.
OPENINGS = ["flv", "ts"] + ["flv"] * 9


def make_media():
    """The build's test media, with clips whose sound leads their picture."""
    global media
    media = tempfile.TemporaryDirectory(prefix="tarvelo-gap-media-")
    built = os.environ.get("TARVELO_TEST_MEDIA_DIR") or os.path.join(os.path.dirname(APP), "test-media")
    for name in os.listdir(built):
        if name not in DELAYS:
            os.symlink(os.path.join(built, name), os.path.join(media.name, name))
    for name, delay in DELAYS.items():
        subprocess.run([MAKE_MEDIA, media.name, name], check=True, env=dict(os.environ, PICTURE_DELAY=delay))
    return media.name


class StreamGaps(WalkCase):
    def test_streams_whose_sound_leads_their_picture_play_every_time(self):
        window.scan_videos()
        window.play_each(self, OPENINGS, CARDS)


def tear_down():
    try:
        stop()
    finally:
        if media:
            media.cleanup()


setUpModule, stop = module_window(StreamGaps, media_dir=make_media)
tearDownModule = tear_down

if __name__ == "__main__":
    main()
