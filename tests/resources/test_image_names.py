"""The image name check: it passes over the application's code with the
image table, and fails, naming them, on names the table does not draw."""
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(SOURCE, "resources", "drawing", "image_names.py")
TABLE = os.path.join(SOURCE, "resources", "images.table")


def check(*roots, table=TABLE):
    return subprocess.run([sys.executable, SCRIPT, "--table", table] + list(roots), capture_output=True, text=True)


class ImageNameCheck(unittest.TestCase):
    def test_every_name_of_the_application_has_an_image(self):
        done = check(os.path.join(SOURCE, "app"), os.path.join(SOURCE, "extensions"))
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_a_name_without_an_image_fails_with_the_name(self):
        cases = [
            ("literal", 'auto i = pf::Image::imageNamed("no_such_picture");', ["no_such_picture"]),
            ("ternary", 'auto i = pf::Image::imageNamed(on ? "icon-menu" : "icon-menu-lost");', ["icon-menu-lost"]),
            ("constant", 'constexpr char kLostBadgeImage[] = "lost_badge";', ["lost_badge"]),
            ("table", 'constexpr const char* kLostIcons[] = {"icon-menu", "lost-one", "lost-two"};',
             ["lost-one", "lost-two"]),
            ("prefix", 'std::string n = std::string("ico_lost_frame_") + std::to_string(i);', ["ico_lost_frame_"]),
            ("helper", 'pf::ImagePtr lostImage() { return load("lost_in_helper"); }', ["lost_in_helper"]),
        ]
        for label, code, names in cases:
            with self.subTest(label), tempfile.TemporaryDirectory() as root:
                with open(os.path.join(root, "Screen.cpp"), "w") as f:
                    f.write("void f() {\n    " + code + "\n}\n")
                done = check(root)
                self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
                for name in names:
                    self.assertIn(name, done.stderr)
                self.assertNotIn("icon-menu ", done.stderr, "a drawn name is not reported")

    def test_names_the_code_builds_are_the_table_built_names(self):
        with tempfile.TemporaryDirectory() as root:
            with open(os.path.join(root, "Bar.cpp"), "w") as f:
                f.write('auto i = pf::Image::imageNamed("img_progressBar_small_blue_indeterminate_" + ms + "ms");\n')
            self.assertEqual(check(root).returncode, 0)
            table = os.path.join(root, "images.table")
            with open(TABLE) as f:
                kept = [line for line in f if not line.startswith("img_progressBar_small_blue_indeterminate_{")]
            with open(table, "w") as f:
                f.writelines(kept)
            done = check(root, table=table)
            self.assertEqual(done.returncode, 1)
            self.assertIn("img_progressBar_small_blue_indeterminate_900ms", done.stderr)

    def test_comments_and_texts_are_not_names(self):
        with tempfile.TemporaryDirectory() as root:
            with open(os.path.join(root, "Texts.cpp"), "w") as f:
                f.write('// imageNamed("in_a_comment")\n/* kOldImage = "old_image" */\n'
                        'label->setText("icon-like text with spaces");\n')
            done = check(root)
            self.assertEqual(done.returncode, 0, done.stderr)


if __name__ == "__main__":
    unittest.main()
