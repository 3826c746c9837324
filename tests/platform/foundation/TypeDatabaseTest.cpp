#include "platform/foundation/TypeDatabase.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "PythonOracle.h"

using pf::TypeDatabase;

namespace {

struct Kind {
    const char* conformance;
    std::vector<std::string> extensions;
};

// Every extension the media filters and the content-type rule name.
const Kind kKinds[] = {
    {"public.image", {"tiff", "tif", "jpg", "jpeg", "gif", "png", "bmp", "bmpf", "ico", "cur", "xbm"}},
    {"public.movie",
     {"mov", "mpeg", "mpg", "mp4", "mpv", "m4v", "3gp", "wmv", "avi", "mkv", "vob", "xvid", "ts", "flv", "webm", "m2ts",
      "mts"}},
    {"public.audio",
     {"aac", "ac3", "aiff", "mp3", "wav", "wma", "caf", "m4a", "m4p", "ogg", "m4b", "m4r", "lbc", "ima4", "l16", "au",
      "pcm", "ulaw", "alaw"}},
    {"public.data",
     {"pdf", "doc", "docx", "txt", "xls", "xlsx", "ppt", "pptx", "rtf", "epub", "cbr", "cbz", "htm", "html", "ods",
      "csv", "pages", "numbers", "keynote"}},
};

}  // namespace

TEST(TypeDatabase, KnowsEveryMediaExtension) {
    const auto& db = TypeDatabase::shared();
    for (const auto& kind : kKinds) {
        for (const auto& extension : kind.extensions) {
            SCOPED_TRACE(extension);
            auto identifier = db.identifierForExtension(extension);
            ASSERT_TRUE(identifier);
            EXPECT_TRUE(db.conformsTo(*identifier, kind.conformance)) << *identifier;
            EXPECT_TRUE(db.conformsTo(*identifier, "public.data"));
            EXPECT_TRUE(db.conformsTo(*identifier, "public.item"));
            // Upper case finds the same type.
            std::string upper = extension;
            for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(db.identifierForExtension(upper), identifier);
        }
    }
    EXPECT_FALSE(db.conformsTo(*db.identifierForExtension("jpg"), "public.movie"));
    EXPECT_FALSE(db.conformsTo(*db.identifierForExtension("mp3"), "public.movie"));
    EXPECT_TRUE(db.conformsTo(*db.identifierForExtension("txt"), "public.text"));
    EXPECT_TRUE(db.conformsTo(*db.identifierForExtension("html"), "public.text"));
}

TEST(TypeDatabase, ExtensionsIdentifiersAndMIMETypes) {
    const auto& db = TypeDatabase::shared();
    const struct {
        const char* extension;
        const char* identifier;
        const char* mime;
    } cases[] = {
        {"jpg", "public.jpeg", "image/jpeg"},
        {"png", "public.png", "image/png"},
        {"mov", "com.apple.quicktime-movie", "video/quicktime"},
        {"mp4", "public.mpeg-4", "video/mp4"},
        {"ts", "public.mpeg-2-transport-stream", "video/mp2t"},  // not the translation files of mime.types
        {"mp3", "public.mp3", "audio/mpeg"},
        {"m4a", "com.apple.m4a-audio", "audio/mp4"},
        {"pdf", "com.adobe.pdf", "application/pdf"},
        {"txt", "public.plain-text", "text/plain"},
        {"docx", "org.openxmlformats.wordprocessingml.document",
         "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        EXPECT_EQ(db.identifierForExtension(c.extension), c.identifier);
        EXPECT_EQ(db.MIMETypeForExtension(c.extension), c.mime);
        EXPECT_EQ(db.identifierForMIMEType(c.mime), c.identifier);
    }
    EXPECT_EQ(db.extensionForMIMEType("image/jpeg"), "jpeg");
    EXPECT_EQ(db.extensionForMIMEType("VIDEO/QuickTime; codecs=x"), "mov");
    EXPECT_EQ(db.preferredTagWithClass("public.jpeg", TypeDatabase::kTagClassFilenameExtension), "jpeg");
    EXPECT_EQ(db.tagsWithClass("public.jpeg", TypeDatabase::kTagClassFilenameExtension),
              (std::vector<std::string>{"jpeg", "jpg", "jpe", "jfif"}));  // jfif from mime.types
    // Conformance narrows the choice.
    EXPECT_EQ(db.preferredIdentifierForTag(TypeDatabase::kTagClassFilenameExtension, "mp4", "public.audio"),
              std::nullopt);
}

TEST(TypeDatabase, UnknownTagsGetDynamicTypes) {
    const auto& db = TypeDatabase::shared();
    auto identifier = db.identifierForExtension("zzqq");
    ASSERT_TRUE(identifier);
    EXPECT_TRUE(identifier->starts_with("dyn."));
    EXPECT_EQ(db.MIMETypeForExtension("zzqq"), std::nullopt);
    EXPECT_EQ(db.preferredTagWithClass(*identifier, TypeDatabase::kTagClassFilenameExtension), "zzqq");
    EXPECT_TRUE(db.conformsTo(*identifier, "public.data"));
    EXPECT_FALSE(db.conformsTo(*identifier, "public.image"));
    EXPECT_EQ(db.identifierForExtension(""), std::nullopt);
    // Formats without a declared type still have their MIME type.
    EXPECT_EQ(db.MIMETypeForExtension("cbz"), "application/vnd.comicbook+zip");
    EXPECT_EQ(db.MIMETypeForExtension("bmpf"), std::nullopt);
}

TEST(TypeDatabase, AddsTheSystemMIMETable) {
    // Extensions only /etc/mime.types knows, checked against Python's reading of it.
    const std::vector<std::string> extensions = {"flac", "odt", "opus"};
    auto expected = pftest::pythonMap("import mimetypes\nm = mimetypes.MimeTypes(('/etc/mime.types',), strict=True)",
                                      "m.types_map[1]['.' + s.decode()]", extensions);
    const auto& db = TypeDatabase::shared();
    for (std::size_t i = 0; i < extensions.size(); ++i) EXPECT_EQ(db.MIMETypeForExtension(extensions[i]), expected[i]);
    EXPECT_TRUE(db.conformsTo(*db.identifierForExtension("flac"), "public.audio"));
    EXPECT_EQ(db.identifierForExtension("opus"), db.identifierForExtension("ogg"));  // both audio/ogg

    std::string path = ::testing::TempDir() + "/mime-" + std::to_string(::getpid()) + ".types";
    std::ofstream(path) << "# comment\n\nimage/x-test  tst tst2 # trailing\nvideo/mp4 mp4v\nbroken\ntext/x-none\n";
    TypeDatabase custom(path);
    EXPECT_EQ(custom.MIMETypeForExtension("tst2"), "image/x-test");
    EXPECT_TRUE(custom.conformsTo(*custom.identifierForExtension("tst"), "public.image"));
    EXPECT_EQ(custom.identifierForExtension("mp4v"), "public.mpeg-4");
    EXPECT_EQ(custom.MIMETypeForExtension("flac"), std::nullopt);
    std::remove(path.c_str());
}
