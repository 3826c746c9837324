"""The installed system and its Debian package.

Installs the build with `cmake --install` into a temporary prefix, runs the
installed programs (--version, --help, a short run of the application
against the simulated device on the installed resources), reads their
manual pages, then makes the package with `cpack -G DEB` and checks its
file list and dependencies.

    install_and_package.py BUILD_DIR SOURCE_DIR VERSION
"""

import gzip
import os
import plistlib
import select
import signal
import subprocess
import sys
import tempfile
import time
import unittest

BUILD, SOURCE, VERSION = sys.argv[1:4]
PROGRAMS = ["pelloran", "pelloran_ra_cli", "pelloran_cloud", "pf_extension_host"]
EXTENSIONS = ["PNXFileProvider", "PNXDocumentProvider", "PNXShareExtension"]
# Only a guard against a hang: a loaded machine has taken a minute to launch.
BOUND_SECONDS = 180


def quiet_environment(home):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("PELLORAN_") and k not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES")}
    env["PELLORAN_HOME"] = home
    env["LANG"] = "C.UTF-8"
    return env


def seen_getting_started(home):
    """The home's person has seen this version's getting-started pages, so the launch goes to the lists."""
    with open(os.path.join(SOURCE, "resources", "Info.plist"), "rb") as f:
        version = plistlib.load(f)["CFBundleVersion"]
    folder = os.path.join(home, "Library", "Preferences")
    os.makedirs(folder, exist_ok=True)
    key = "com.halvorn.pelloran.userdefaults.kUserDefaultsDidAutoDisplayGettingStartedKey" + version
    with open(os.path.join(folder, "com.halvorn.pelloran.plist"), "wb") as f:
        plistlib.dump({key: True}, f)


class Lines:
    """A child's standard output, read line by line up to a deadline."""

    def __init__(self, pipe):
        self.pipe = pipe
        self.pending = b""
        self.seen = []

    def until(self, wanted, deadline):
        while True:
            while b"\n" in self.pending:
                line, self.pending = self.pending.split(b"\n", 1)
                text = line.decode("utf-8", "replace")
                self.seen.append(text)
                if wanted(text):
                    return True
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.pipe], [], [], left)[0]:
                return False
            chunk = os.read(self.pipe.fileno(), 65536)
            if not chunk:
                return False
            self.pending += chunk


class InstalledSystem(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="pelloran-install-")
        cls.prefix = os.path.join(cls.work.name, "prefix")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix], check=True,
                       stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def program(self, name):
        return os.path.join(self.prefix, "bin", name)

    def test_every_program_tells_its_version_and_help_on_standard_output(self):
        env = quiet_environment(os.path.join(self.work.name, "home"))
        for name in PROGRAMS + EXTENSIONS:
            path = self.program(name) if name in PROGRAMS else os.path.join(
                self.prefix, "libexec", "pelloran", name)
            with self.subTest(program=name):
                version = subprocess.run([path, "--version"], capture_output=True, text=True, env=env)
                self.assertEqual((version.returncode, version.stdout), (0, "%s %s\n" % (name, VERSION)))
                shown = subprocess.run([path, "--help"], capture_output=True, text=True, env=env)
                self.assertEqual(shown.returncode, 0, shown.stderr)
                self.assertTrue(shown.stdout.startswith("Usage: %s " % name), shown.stdout)
                self.assertIn("PELLORAN_LOG", shown.stdout)
                self.assertEqual(shown.stderr, "")
                wrong = subprocess.run([path, "--no-such-option"], capture_output=True, text=True, env=env)
                self.assertEqual((wrong.returncode, wrong.stdout), (2, ""))
                self.assertIn("usage: %s" % name, wrong.stderr)

    def test_every_program_has_a_manual_page_naming_its_environment(self):
        for name in PROGRAMS:
            with self.subTest(program=name):
                page = os.path.join(self.prefix, "share", "man", "man1", name + ".1.gz")
                with gzip.open(page, "rt") as f:
                    text = f.read()
                self.assertIn(".SH ENVIRONMENT", text)
                self.assertIn("PELLORAN_LOG", text)
                self.assertIn(VERSION, text)
        pelloran = gzip.open(os.path.join(self.prefix, "share", "man", "man1", "pelloran.1.gz"), "rt").read()
        for variable in ["PELLORAN_HOME", "PELLORAN_BUNDLE", "PELLORAN_KEYCHAIN_KEY", "PELLORAN_KEYCHAIN_FILE",
                         "PELLORAN_ANALYTICS_FILE"]:
            self.assertIn(variable, pelloran)

    def test_the_installed_programs_name_no_path_of_the_sources_or_the_build(self):
        for name in PROGRAMS:
            with open(self.program(name), "rb") as f:
                content = f.read()
            with self.subTest(program=name):
                self.assertNotIn((SOURCE + "/resources").encode(), content)
                self.assertNotIn((BUILD + "/resources").encode(), content)

    def test_the_installed_application_runs_against_the_device_from_the_installed_resources(self):
        home = os.path.join(self.work.name, "run-home")
        os.makedirs(home)
        seen_getting_started(home)
        env = quiet_environment(home)
        library = os.path.join(self.work.name, "library")
        device = subprocess.Popen([sys.executable, os.path.join(SOURCE, "tests", "fixtures", "simdevice",
                                                                 "simdevice.py"),
                                   "--port", "0", "--quiet", "--library", library],
                                  stdout=subprocess.PIPE, env=env)
        try:
            port = int(device.stdout.readline())
            app = subprocess.Popen([self.program("pelloran"), "--screen-text", "--device", "127.0.0.1:%d" % port],
                                   stdout=subprocess.PIPE, stdin=subprocess.PIPE, env=env)
            try:
                out = Lines(app.stdout)
                deadline = time.monotonic() + BOUND_SECONDS
                self.assertTrue(out.until(lambda l: l == "pelloran: serviceOK 1", deadline), "\n".join(out.seen))
                # The screen's words come from the installed bundle's tables.
                self.assertTrue(out.until(lambda l: "Videos" in l, deadline), "\n".join(out.seen))
                app.send_signal(signal.SIGTERM)
                self.assertEqual(app.wait(timeout=BOUND_SECONDS), 0)
            finally:
                if app.poll() is None:
                    app.kill()
                    app.wait()
        finally:
            device.terminate()
            device.wait()

    def test_the_package_holds_the_programs_their_data_and_manuals_and_names_its_libraries(self):
        packages = os.path.join(self.work.name, "packages")
        subprocess.run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", packages],
                       check=True, stdout=subprocess.DEVNULL)
        debs = [f for f in os.listdir(packages) if f.endswith(".deb")]
        self.assertEqual(len(debs), 1, debs)
        deb = os.path.join(packages, debs[0])
        listing = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True, check=True).stdout
        # "MODE OWNER SIZE DATE TIME PATH"; a path may hold spaces.
        files = {line.split(None, 5)[5] for line in listing.splitlines() if not line.startswith("d")}
        wanted = ["./usr/bin/" + p for p in PROGRAMS]
        wanted += ["./usr/libexec/pelloran/" + p for p in EXTENSIONS]
        wanted += ["./usr/share/man/man1/%s.1.gz" % p for p in PROGRAMS]
        wanted += ["./usr/share/pelloran/resources/Info.plist", "./usr/share/pelloran/resources/en.strings",
                   "./usr/share/pelloran/extensions/fileprovider/Info.plist",
                   "./usr/share/pelloran/extensions/picker/Info.plist",
                   "./usr/share/pelloran/extensions/share/Info.plist",
                   "./usr/share/doc/pelloran/README.md"]
        for path in wanted:
            self.assertIn(path, files)
        self.assertTrue(any(f.startswith("./usr/share/pelloran/images/") and f.endswith(".png") for f in files))
        for path in files:
            with self.subTest(path=path):
                self.assertTrue(path.startswith("./usr/"))
                self.assertNotIn("/drawing/", path)
                self.assertNotIn("CMakeLists.txt", path)
                self.assertNotIn("_tests", path)
        depends = subprocess.run(["dpkg-deb", "-f", deb, "Depends"], capture_output=True, text=True,
                                 check=True).stdout
        for library in ["libavcodec", "libcairo2", "libssl", "fonts-dejavu-core"]:
            self.assertIn(library, depends)
        version = subprocess.run(["dpkg-deb", "-f", deb, "Version"], capture_output=True, text=True,
                                 check=True).stdout.strip()
        self.assertEqual(version, VERSION)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
