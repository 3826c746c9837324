// The page's input messages as the screen server takes them: which are
// taken and what each asks of the screen's input, which are dropped.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/internal/ScreenPageEvents.h"

namespace {

using Kind = pf::internal::ScreenPageEvent::Kind;
using Key = pf::ScreenInput::Key;

// Each row pairs a raw JSON message with the fields it must parse to. A message with no id gives
// pointer 0, and one with no coordinates leaves x and y at 0. The id also decides the kind of a
// cancel: with id 2 it is Cancel for pointer 2, without an id it is CancelAll.
TEST(ScreenPageEventsTest, TakenMessagesSayWhatTheyAsk) {
    struct Case {
        std::string message;
        Kind kind;
        long pointer;
        double x, y;
    };
    const std::vector<Case> cases = {
        {R"({"type":"down","x":10,"y":20})", Kind::Down, 0, 10, 20},
        {R"({"type":"move","id":3,"x":11,"y":21})", Kind::Move, 3, 11, 21},
        {R"({"type":"up","id":9,"x":12,"y":22})", Kind::Up, 9, 12, 22},
        {R"({"type":"cancel","id":2})", Kind::Cancel, 2, 0, 0},
        {R"({"type":"cancel"})", Kind::CancelAll, 0, 0, 0},
        {R"({"type":"wheel","x":1,"y":2,"dx":0,"dy":30})", Kind::Wheel, 0, 1, 2},
        {R"({"type":"zoom","x":5,"y":6,"dy":-40})", Kind::Zoom, 0, 5, 6},
        {R"({"type":"pinch","phase":"begin","x":7,"y":8})", Kind::PinchBegin, 0, 7, 8},
        {R"({"type":"pinch","phase":"change","scale":1.5,"rotation":0.3})", Kind::PinchChange, 0, 0, 0},
        {R"({"type":"pinch","phase":"end"})", Kind::PinchEnd, 0, 0, 0},
        {R"({"type":"pinch","phase":"cancel"})", Kind::PinchCancel, 0, 0, 0},
        {R"({"type":"text","text":"line one\nline two\tend"})", Kind::Text, 0, 0, 0},
        {R"({"type":"key","key":"ArrowLeft"})", Kind::Key, 0, 0, 0},
        {R"({"type":"turn","orientation":"landscapeRight"})", Kind::Turn, 0, 0, 0},
        {R"({"type":"home"})", Kind::Home, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::string why;
        const auto e = pf::internal::parseScreenPageEvent(c.message, &why);
        // ASSERT, not EXPECT, because the lines below dereference the result. A refused message
        // therefore ends the whole test, with the parser's reason printed.
        ASSERT_TRUE(e) << why;
        EXPECT_EQ(e->kind, c.kind);
        EXPECT_EQ(e->pointer, c.pointer);
        EXPECT_EQ(e->x, c.x);
        EXPECT_EQ(e->y, c.y);
    }
    // The table holds no column for scale, rotation, key or orientation, so these are checked one
    // message at a time.
    std::string why;
    auto pinch =
        pf::internal::parseScreenPageEvent(R"({"type":"pinch","phase":"change","scale":1.5,"rotation":0.3})", &why);
    EXPECT_DOUBLE_EQ(pinch->scale, 1.5);
    EXPECT_DOUBLE_EQ(pinch->rotation, 0.3);
    auto key = pf::internal::parseScreenPageEvent(R"({"type":"key","key":"Delete"})", &why);
    EXPECT_EQ(key->key, Key::Delete);
    auto turn = pf::internal::parseScreenPageEvent(R"({"type":"turn","orientation":"portraitUpsideDown"})", &why);
    EXPECT_EQ(turn->orientation, pf::DeviceOrientation::PortraitUpsideDown);
}

// Read with the accepted table, the rows mark the limits: id 9 is taken while 10, -1 and 1.5 are
// dropped, and text may hold a newline or tab but not a bell character. A missing field drops the
// message too, such as a zoom without dy or a pinch change without rotation.
TEST(ScreenPageEventsTest, MalformedOrOutOfRangeMessagesAreDropped) {
    const std::vector<std::string> dropped = {
        R"({"type":"down","id":10,"x":1,"y":1})",  // past the fingers a screen takes
        R"({"type":"down","id":-1,"x":1,"y":1})",
        R"({"type":"down","id":1.5,"x":1,"y":1})",
        R"({"type":"move","id":0})",
        R"({"type":"down","x":1e9,"y":1})",
        R"({"type":"zoom","x":1,"y":1})",
        R"({"type":"pinch","phase":"change","scale":0,"rotation":0})",
        R"({"type":"pinch","phase":"change","scale":1})",
        R"({"type":"pinch","phase":"begin"})",
        R"({"type":"pinch"})",
        R"({"type":"text","text":"bell\u0007"})",
        R"({"type":"text","text":""})",
        R"({"type":"key","key":"F5"})",
        R"({"type":"turn","orientation":"faceUp"})",
        R"({"type":"turn"})",
        R"(["down"])",
    };
    for (const std::string& message : dropped) {
        // Declared inside the loop so that a reason left by an earlier message cannot satisfy the
        // check for this one.
        std::string why;
        EXPECT_FALSE(pf::internal::parseScreenPageEvent(message, &why)) << message;
        EXPECT_FALSE(why.empty()) << message;
    }
    // The letter a takes one byte, so this text is exactly one byte over the limit, and its length
    // is the only thing wrong with it.
    std::string why;
    EXPECT_FALSE(pf::internal::parseScreenPageEvent(
        R"({"type":"text","text":")" + std::string(pf::internal::kScreenMaxTypedBytes + 1, 'a') + "\"}", &why));
}

}  // namespace
