"""The fake DSM device for window tests: `fake-nas --demo` on free loopback ports, with
its movie service, and a small DSM client that reads the device's state without the app."""

import json
import os
import re
import ssl
import subprocess
import tempfile
import urllib.parse
import urllib.request

from desktop import wait_until


class FakeDevice:
    def __init__(self, binary, movie_service=True, media_dir=None, extra_args=()):
        """`media_dir`: the folder of media files the demo's videos and tracks are made from
        (the build's own when none); `extra_args`: more of fake-nas's flags (--cut-download)."""
        self.log = tempfile.NamedTemporaryFile("w+", prefix="fake-nas-", suffix=".log")
        args = [binary, "--demo", "--address", "127.0.0.1", "--https-port", "0", "--http-port", "0"]
        if movie_service:
            args += ["--movie-service", "0"]
        args += list(extra_args)
        # Standard input stays a pipe: the device ends when this process does.
        env = dict(os.environ, TARVELO_TEST_MEDIA_DIR=media_dir) if media_dir else None
        self.process = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=self.log, stderr=subprocess.STDOUT, env=env)
        self.https_port = int(wait_until(lambda: self._match(r"listening on https://127\.0\.0\.1:(\d+)"), 30, "the fake device"))
        self.http_port = int(wait_until(lambda: self._match(r"listening on http://127\.0\.0\.1:(\d+)"), 30, "its HTTP port"))
        self.movie_settings = {}
        if movie_service:
            line = wait_until(lambda: self._match(r"(movie service on .*)"), 30, "the movie service")
            # "movie service on HOST key KEY ca FILE images BASE"
            words = line.split()
            self.movie_settings = {"TARVELO_TMDB_HOST": words[3], "TARVELO_TMDB_API_KEY": words[5],
                                   "TARVELO_CA_FILE": words[7], "TARVELO_TMDB_IMAGE_BASE": words[9]}

    def _match(self, pattern):
        with open(self.log.name) as log:
            found = re.search(pattern, log.read())
        return found.group(1) if found else None

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.log.close()

    def client(self, account="demo", password="demo"):
        return DsmClient(f"http://127.0.0.1:{self.http_port}", account, password)


class DsmClient:
    """Signs in over plain HTTP and calls entry.cgi, as a second client of the device."""

    def __init__(self, base, account, password):
        self.base = base
        reply = self.call("SYNO.API.Auth", "6", "login", account=account, passwd=password, format="sid",
                          enable_syno_token="yes", path="auth.cgi")
        assert reply.get("success"), reply
        self.sid = reply["data"]["sid"]
        self.token = reply["data"].get("synotoken", "")

    def call(self, api, version, method, path="entry.cgi", **params):
        query = {"api": api, "version": version, "method": method, **params}
        if getattr(self, "sid", None):
            query["_sid"] = self.sid
            if self.token:
                query["SynoToken"] = self.token
        url = f"{self.base}/webapi/{path}?" + urllib.parse.urlencode(query)
        with urllib.request.urlopen(url, timeout=20) as response:
            return json.loads(response.read())
