"""The app as the Debian package installs it, unpacked into a folder of its own
(TARVELO_APP is its usr/bin/tarvelo-pro): it starts, shows its start screen and loads
its page extension from the package's library folder beside that bin/ folder."""

import os
import sys
import unittest

from desktop import shared_session, wait_until
from test_window import check_large_answers, web_processes_with_answer_blocks

APP = os.environ.get("TARVELO_APP")
desktop = None
session = None


setUpModule, tearDownModule = shared_session(sys.modules[__name__])


def mapped_files(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return {line.split(maxsplit=5)[5].strip() for line in maps if len(line.split(maxsplit=5)) == 6}


class InstalledApp(unittest.TestCase):
    def test_the_start_screen_shows(self):
        self.assertEqual(session.execute("return document.title"), "Tarvelo Pro")
        session.wait_for_text("Select a Synology Server")
        session.wait_for_text("Add Server", tag="button")

    def test_the_page_extension_comes_from_the_package(self):
        root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(APP))))
        extension = os.path.join(root, "usr", "lib", "tarvelo-pro", "web-extensions", "libtarvelo-page.so")
        self.assertTrue(os.path.isfile(extension), extension)
        # Large answers through shared blocks need the extension in the web process.
        check_large_answers(self, session)
        web_processes = wait_until(lambda: web_processes_with_answer_blocks(session.browser_pid()), 20,
                                   "a web process with an answer block")
        for pid in web_processes:
            self.assertIn(extension, mapped_files(pid))


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() and not result.skipped else 1)
