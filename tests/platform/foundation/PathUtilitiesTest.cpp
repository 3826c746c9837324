/*
 * Checks the functions that take paths apart and put them together. They are tested as operations
 * on strings, with expected results that depend on the text alone. Splitting and joining agree on
 * how slashes count, so their results can be chained, as the rename example does.
 */
#include "platform/foundation/PathUtilities.h"

#include <gtest/gtest.h>

using namespace pf;

TEST(PathUtilities, ComponentsAndExtensions) {
    struct Case {
        std::string path, last, extension, withoutLast, withoutExtension;
    };
    // Trailing slashes are ignored, so "/tmp/" has the last component "tmp". The root is its own
    // last component and its own parent. A relative path of one component has an empty parent, and
    // removing an extension leaves doubled slashes inside the path alone.
    const Case cases[] = {
        {"/tmp/scratch.tiff", "scratch.tiff", "tiff", "/tmp", "/tmp/scratch"},
        {"/tmp/scratch", "scratch", "", "/tmp", "/tmp/scratch"},
        {"/tmp/", "tmp", "", "/", "/tmp"},
        {"/tmp/lock/", "lock", "", "/tmp", "/tmp/lock"},
        {"/tmp", "tmp", "", "/", "/tmp"},
        {"scratch///", "scratch", "", "", "scratch"},
        {"scratch.bundle/", "scratch.bundle", "bundle", "", "scratch"},
        {"/", "/", "", "/", "/"},
        {"//", "/", "", "/", "/"},
        {"", "", "", "", ""},
        {"scratch.tiff", "scratch.tiff", "tiff", "", "scratch"},
        {"a//b", "b", "", "a", "a//b"},
        // Dotfiles have no extension; only the last dot counts.
        {"/home/.profile", ".profile", "", "/home", "/home/.profile"},
        {".scratch.tiff", ".scratch.tiff", "tiff", "", ".scratch"},
        {"/scratch..tiff", "scratch..tiff", "tiff", "/", "/scratch."},
        {"/dir.d/file", "file", "", "/dir.d", "/dir.d/file"},
        {"archive.tar.gz", "archive.tar.gz", "gz", "", "archive.tar"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lastPathComponent(c.path), c.last) << c.path;
        EXPECT_EQ(pathExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(stringByDeletingLastPathComponent(c.path), c.withoutLast) << c.path;
        EXPECT_EQ(stringByDeletingPathExtension(c.path), c.withoutExtension) << c.path;
    }
}

TEST(PathUtilities, Appending) {
    struct Case {
        std::string path, component, joined;
    };
    // Exactly one slash ends up between the two parts, whatever they bring along, and repeated or
    // trailing ones collapse: "/tmp//" and "/a//b/" give "/tmp/a/b". An empty side adds no slash.
    const Case cases[] = {
        {"/tmp", "scratch.tiff", "/tmp/scratch.tiff"},
        {"/tmp/", "scratch.tiff", "/tmp/scratch.tiff"},
        {"/", "scratch.tiff", "/scratch.tiff"},
        {"", "scratch.tiff", "scratch.tiff"},
        {"/tmp", "", "/tmp"},
        {"/tmp//", "/a//b/", "/tmp/a/b"},
        {"", "", ""},
        {"Documents", "Photos", "Documents/Photos"},
    };
    for (const auto& c : cases) EXPECT_EQ(stringByAppendingPathComponent(c.path, c.component), c.joined) << c.path;

    EXPECT_EQ(stringByAppendingPathExtension("/tmp/scratch.old", "tiff"), "/tmp/scratch.old.tiff");
    EXPECT_EQ(stringByAppendingPathExtension("/tmp/scratch.", "tiff"), "/tmp/scratch..tiff");
    // The trailing slash is dropped first, so the extension lands on the name and not after the
    // slash.
    EXPECT_EQ(stringByAppendingPathExtension("/tmp/", "tiff"), "/tmp.tiff");
    EXPECT_EQ(stringByAppendingPathExtension("scratch", "tiff"), "scratch.tiff");
    EXPECT_EQ(stringByAppendingPathExtension("scratch", ""), "scratch");
    // An empty path and the root have no name to extend, and an extension may not contain a slash.
    // These give nullopt, whereas an empty extension returns the path as it is.
    EXPECT_EQ(stringByAppendingPathExtension("", "tiff"), std::nullopt);
    EXPECT_EQ(stringByAppendingPathExtension("/", "tiff"), std::nullopt);
    EXPECT_EQ(stringByAppendingPathExtension("a", "b/c"), std::nullopt);
    // The rename rule: folder of the old path, the new name, the old extension.
    std::string old = "/Music/old name.mp3";
    // Read from the inside out: the parent is "/Music", appending the name gives "/Music/new", and
    // the old extension "mp3" completes it. The space in the old name plays no part.
    EXPECT_EQ(stringByAppendingPathExtension(
                  stringByAppendingPathComponent(stringByDeletingLastPathComponent(old), "new"), pathExtension(old)),
              "/Music/new.mp3");
}

TEST(PathUtilities, PathComponents) {
    using V = std::vector<std::string>;
    struct Case {
        std::string path;
        V components;
    };
    // A leading slash becomes a component of its own, and so does a trailing one: "/tmp/" gives
    // three parts. The root alone gives just one, and doubled slashes between names leave no empty
    // part.
    const Case cases[] = {
        {"tmp/scratch", V{"tmp", "scratch"}},
        {"/tmp/scratch", V{"/", "tmp", "scratch"}},
        {"/tmp/", V{"/", "tmp", "/"}},
        {"a/", V{"a", "/"}},
        {"/", V{"/"}},
        {"//", V{"/"}},
        {"", V{}},
        {"a//b", V{"a", "b"}},
        {"/Share/Music/Album", V{"/", "Share", "Music", "Album"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pathComponents(c.path), c.components) << c.path;
    }
    // The root component already ends in a slash, so no second one is added after it.
    EXPECT_EQ(pathWithComponents({"/", "tmp", "scratch"}), "/tmp/scratch");
    EXPECT_EQ(pathWithComponents({"tmp", "scratch"}), "tmp/scratch");
    // A final "/" component restores the trailing slash, which makes this the inverse of the split
    // above.
    EXPECT_EQ(pathWithComponents({"/", "tmp", "/"}), "/tmp/");
    EXPECT_TRUE(isAbsolutePath("/tmp"));
    EXPECT_FALSE(isAbsolutePath("tmp"));
    EXPECT_FALSE(isAbsolutePath(""));
}
