// PNXFileProvider given input its host would never send: it answers with an
// error or ends its channel, and neither crashes nor hangs.
#include "FileProviderProcessSupport.h"

#include <sys/wait.h>

#include "platform/foundation/KeyedArchiver.h"

using fptest::FileProviderProcess;

namespace {

// Builds one frame as the channel carries it: the body's length in four bytes, most significant
// first, then the body. A body of four bytes gets the prefix 0, 0, 0, 4. A claimed length goes
// into the prefix in place of the real one and leaves the body as it is.
pf::Data fpInputFrame(const pf::Data& body, std::optional<std::uint32_t> claimed = std::nullopt) {
    const std::uint32_t n = claimed.value_or(static_cast<std::uint32_t>(body.size()));
    pf::Data frame{static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                   static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

class FileProviderHostInputTest : public pftest::HomeTest {
protected:
    FileProviderProcess fp_;
};

TEST_F(FileProviderHostInputTest, CallsItDoesNotKnowOrCannotReadAreAnsweredWithErrors) {
    struct Case {
        const char* call;
        pf::Dictionary arguments;
        long code;
    };
    // The last four rows spoil the arguments in different ways: no url, a number as the url, a
    // path that is not absolute, and a scheme other than file.
    const std::vector<Case> cases{
        {"formatDisk", {}, pf::kExtensionErrorUnknownCall},
        {"startProvidingItem", {}, pf::kExtensionErrorBadArguments},
        {"itemChanged", {{"url", 42}}, pf::kExtensionErrorBadArguments},
        {"stopProvidingItem", {{"url", "relative/path"}}, pf::kExtensionErrorBadArguments},
        {"providePlaceholder", {{"url", "http://example.test/x"}}, pf::kExtensionErrorBadArguments},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const auto reply = fp_.host().call(c.call, c.arguments);
        ASSERT_TRUE(reply.error);
        EXPECT_EQ(reply.error->domain(), pf::kExtensionErrorDomain);
        EXPECT_EQ(reply.error->code(), c.code);
    }
    // The frame is whole but its body is no archive, so there is no id to send back; the answer
    // carries id -1 and counts as an unmatched reply.
    ASSERT_TRUE(fp_.host().sendRaw(fpInputFrame(pf::Data{'n', 'o', 'p', 'e'})));
    ASSERT_TRUE(fp_.host().waitForUnmatchedReplies(1, 30));
    EXPECT_EQ(fp_.host().unmatchedReplies()[0]["id"].integerValue(), -1);
    // Still the same process, still answering.
    const auto identifier =
        fp_.host().call("persistentIdentifier", {{"url", FileProviderProcess::item("S", "Photos/a.jpg")}});
    ASSERT_TRUE(identifier.result);
    EXPECT_EQ((*identifier.result)["identifier"].stringValue(), "DEVICES/S/Photos/a.jpg");
    EXPECT_EQ(fp_.host().launches(), 1);
}

TEST_F(FileProviderHostInputTest, AMessageCutShortEndsTheProcessCleanly) {
    const pf::Data whole = fpInputFrame(*pf::KeyedArchiver::archivedDataWithRootObject(
        pf::Value(pf::Dictionary{{"id", 1}, {"call", "startProvidingItem"}})));
    // The prefix still announces the whole body, so the process is five bytes short of a message
    // when it is stopped.
    ASSERT_TRUE(fp_.host().sendRaw(pf::Data(whole.begin(), whole.end() - 5)));
    const auto status = fp_.host().stop(60);
    ASSERT_TRUE(status);
    // The exit code checked next has a meaning only after a normal exit; a process ended by a
    // signal fails here.
    EXPECT_TRUE(WIFEXITED(*status)) << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    // The next call starts a fresh one.
    ASSERT_TRUE(fp_.host().call("persistentIdentifier", {{"url", FileProviderProcess::storage() + "/x"}}).result);
    EXPECT_EQ(fp_.host().launches(), 2);
}

}  // namespace
