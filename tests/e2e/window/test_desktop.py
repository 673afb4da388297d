"""The throw-away desktop itself, which every window test starts: it comes up however
its clients come and go, it is its namespace's alone, and one that does not come up
says what its programs printed. Needs no application."""

import os
import socket
import subprocess
import sys
import unittest

from desktop import Desktop, DesktopFailed, set_up_answer

HERE = os.path.dirname(os.path.abspath(__file__))


def xprop(env, *args):
    return subprocess.run(["xprop", "-root", *args], env=env, capture_output=True, text=True, timeout=30)


class DesktopTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop(640, 480)
        self.addCleanup(self.desktop.close)

    def test_a_connection_made_while_the_last_client_leaves_is_answered(self):
        # A window manager that connects while the last probe leaves: the connection is
        # open but not yet set up when the server loses its last set-up client.
        self.desktop.window_manager.terminate()
        self.desktop.window_manager.wait(timeout=30)
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as starting:
            starting.settimeout(30)
            starting.connect(f"\0/tmp/.X11-unix/X{self.desktop.display}")
            self.assertEqual(xprop(self.desktop.env, "_NET_SUPPORTING_WM_CHECK").returncode, 0)
            self.assertEqual(set_up_answer(starting), 1)

    def test_another_namespace_cannot_reach_the_display(self):
        # What a client sets on this desktop's root window, a client of the same display
        # number in another network namespace does not see: it reaches another desktop
        # there, or none.
        mark = f"desktop-{os.getpid()}"
        self.assertEqual(xprop(self.desktop.env, "-f", "TARVELO_MARK", "8s", "-set", "TARVELO_MARK", mark).returncode, 0)
        self.assertIn(mark, xprop(self.desktop.env, "TARVELO_MARK").stdout)
        elsewhere = subprocess.run(["unshare", "-rn", "xprop", "-root", "TARVELO_MARK"], env=self.desktop.env,
                                   capture_output=True, text=True, timeout=30)
        self.assertNotIn(mark, elsewhere.stdout)


    def test_desktops_started_at_once_in_other_namespaces_take_other_displays(self):
        # They share /tmp, where a server's number names its files (the compiled keymap).
        starter = ("import sys; from desktop import Desktop; desktop = Desktop(320, 240);"
                   "print(desktop.env['DISPLAY'], flush=True); sys.stdin.read(); desktop.close()")
        others = [subprocess.Popen(["unshare", "-rn", sys.executable, "-c", starter], cwd=HERE, stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, text=True) for _ in range(3)]
        try:
            displays = [other.stdout.readline().strip() for other in others]
        finally:
            for other in others:
                other.communicate(timeout=60)
        self.assertNotIn("", displays)
        self.assertEqual(len(set(displays + [self.desktop.env["DISPLAY"]])), 4, displays)


class FailedDesktop(unittest.TestCase):
    def test_a_window_manager_that_ends_at_start_fails_the_desktop_with_what_it_printed(self):
        with self.assertRaises(DesktopFailed) as failure:
            Desktop(640, 480, window_manager=["sh", "-c", "echo cannot open the display >&2; exit 3"])
        self.assertIn("exit status 3", str(failure.exception))
        self.assertIn("cannot open the display", str(failure.exception))


if __name__ == "__main__":
    sys.exit(not unittest.main(exit=False, verbosity=2).result.wasSuccessful())
