"""scripts/install-deps by purpose: what each purpose lists (--list installs nothing)."""

import os
import subprocess
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "install-deps")
DAEMONS = ["apache2", "nginx-light", "coturn", "tinyproxy", "dante-server", "gmediarender"]


def listed(*purposes):
    out = subprocess.run(["bash", SCRIPT, "--list", *purposes], capture_output=True, text=True, check=True)
    return set(out.stdout.split())


class InstallDepsPurposes(unittest.TestCase):
    def test_running_needs_no_test_daemon_no_browser_and_no_compiler(self):
        run = listed("run")
        for package in DAEMONS + ["chromium", "build-essential", "clang"]:
            self.assertNotIn(package, run)
        for package in ["python3-msgpack", "ffmpeg", "fonts-dejavu-core", "curl"]:
            self.assertIn(package, run)

    def test_the_tests_get_their_peers_and_what_running_needs(self):
        test = listed("test")
        for package in DAEMONS + ["chromium"]:
            self.assertIn(package, test)
        self.assertLessEqual(listed("run"), test)

    def test_the_build_gets_the_compilers_libraries_and_manual_maker_and_no_peer(self):
        build = listed("build")
        for package in ["build-essential", "cmake", "ninja-build", "clang", "libgtest-dev", "help2man", "dpkg-dev"]:
            self.assertIn(package, build)
        for package in DAEMONS + ["chromium"]:
            self.assertNotIn(package, build)

    def test_all_is_every_purpose_and_the_default(self):
        every = listed("build") | listed("run") | listed("test") | listed("bench")
        self.assertEqual(listed("all"), every)
        self.assertEqual(listed(), every)

    def test_an_unknown_purpose_is_a_usage_error(self):
        out = subprocess.run(["bash", SCRIPT, "--list", "everything"], capture_output=True, text=True)
        self.assertEqual(out.returncode, 2)
        self.assertIn("usage:", out.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
