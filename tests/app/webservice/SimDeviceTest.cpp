// The simulated device itself: what later tests rely on when they use it as
// the peer of the web-service client.

#include "support/SimDevice.h"

#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/foundation/Strings.h"
#include "platform/ui/ImageSource.h"
#include "support/TestSupport.h"

namespace {

using pftest::SimDevice;
using pftest::SimDeviceReply;

// Checks the simulated device from the outside: its listings, its record of requests, its scripted
// faults, its files and thumbnails, and the addresses it listens on. get() and post() return a
// reply whose status is 0 when no HTTP answer came, and json() turns its body into a value, or
// into none when the body is not JSON. Scripted rules and switches change later answers, while
// requests() tells what reached the device. Rules and record belong to one device, and reset()
// clears both, so the counts in a test run from the last reset.
TEST(SimDevice, AnswersListingsAndAReadableIndexPage) {
    SimDevice device;
    ASSERT_TRUE(device.running());

    const SimDeviceReply index = device.get("/");
    EXPECT_EQ(index.status, 200);
    EXPECT_NE(index.body.find("getVideo.psp"), std::string::npos);
    EXPECT_NE(index.body.find("curl"), std::string::npos);

    const pf::Value all = device.get("/getVideo.psp?start=0&count=100&order=ASC&orderby=ALPHA").json();
    ASSERT_EQ(all["stat"].stringValue(), "OK");
    const long total = static_cast<long>(all["data"]["count"].integerValue());
    // The page below starts at 1 and takes two items, which needs at least three videos.
    ASSERT_GE(total, 3);
    // Holds as long as the library has no more than the 100 videos asked for.
    EXPECT_EQ(all["data"]["items"].count(), static_cast<std::size_t>(total));

    // A page of two, largest first, counts every video.
    const pf::Value page = device.get("/getVideo.psp?start=1&count=2&ordered=DESC&orderby=SIZE").json();
    // The two items are indexed below, so a shorter page must stop the test here. This request
    // spells the direction "ordered" where the one above uses "order"; the device takes both.
    ASSERT_EQ(page["data"]["items"].count(), 2u);
    EXPECT_EQ(page["data"]["count"].integerValue(), total);
    // Equal sizes pass as well; only an ascending pair would fail.
    EXPECT_GE(page["data"]["items"][0]["size"].integerValue(), page["data"]["items"][1]["size"].integerValue());

    const pf::Value album = device.get("/getAlbumDetail.psp?name=Night%20Ferry&order=ASC&orderby=TRACKNO").json();
    ASSERT_TRUE(album["data"]["song_list"].isArray());
    // An album's songs come under "song_list", not "items", and the count must agree with that
    // list.
    EXPECT_EQ(album["data"]["count"].integerValue(), static_cast<long long>(album["data"]["song_list"].count()));

    // Tokens it does not know are refused, so a client fault shows.
    const pf::Value bad = device.get("/getVideo.psp?start=0&count=5&order=UP").json();
    EXPECT_EQ(bad["stat"].stringValue(), "FAIL");
    EXPECT_EQ(bad["code"].integerValue(), 400);
}

TEST(SimDevice, RecordsParametersInWireOrderWithRawAndDecodedValues) {
    SimDevice device;
    ASSERT_TRUE(device.running());
    // The encoded "&" belongs to the name. Decoding before splitting would cut the value in two
    // and add a parameter.
    device.get("/getVideoAlbums.psp?start=0&count=10&order=ASC&startwith=F&name=Dinner%20%26%20Friends");
    device.post("/getFilteredItems.psp", "offset=0&count=5&order=ASC&orderby=ALPHA&filterType=1&filters=a%3Db");

    const auto record = device.requests();
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[0].method, "GET");
    EXPECT_EQ(record[0].endpoint, "getVideoAlbums.psp");
    EXPECT_EQ(record[0].paramNames(), (std::vector<std::string>{"start", "count", "order", "startwith", "name"}));
    // param() gives a pointer that is null for an absent name, so this assertion must come before
    // the lines that follow it.
    ASSERT_NE(record[0].param("name"), nullptr);
    EXPECT_EQ(record[0].param("name")->raw, "Dinner%20%26%20Friends");
    EXPECT_EQ(record[0].param("name")->value, "Dinner & Friends");

    EXPECT_EQ(record[1].method, "POST");
    EXPECT_EQ(record[1].query, "");
    EXPECT_EQ(record[1].body, "offset=0&count=5&order=ASC&orderby=ALPHA&filterType=1&filters=a%3Db");
    // For a POST the parameters come from the body, while the query stays empty. Raw values keep
    // their escapes, so "a%3Db" is not mistaken for another name and value.
    EXPECT_EQ(record[1].rawParams(), (std::vector<std::string>{"offset=0", "count=5", "order=ASC", "orderby=ALPHA",
                                                               "filterType=1", "filters=a%3Db"}));
    EXPECT_EQ(record[1].header("content-type"), "application/x-www-form-urlencoded");

    // Passing a sequence number returns just the requests after it: of the two recorded, only the
    // POST.
    EXPECT_EQ(device.requests(record[0].seq).size(), 1u);
    device.clearRequests();
    EXPECT_TRUE(device.requests().empty());
}

TEST(SimDevice, ScriptedRepliesServeTheirCountThenTheDeviceAnswersNormally) {
    SimDevice device;
    ASSERT_TRUE(device.running());
    const std::string target = "/getDoc.psp?start=0&count=2&order=ASC&orderby=ALPHA";

    // The last argument is the number of requests the rule serves; the loop uses up both, and the
    // third request gets a normal answer.
    device.refuse("getDoc.psp", 95, std::string("Playlist exists"), 2);
    for (int i = 0; i < 2; ++i) {
        const pf::Value r = device.get(target).json();
        EXPECT_EQ(r["stat"].stringValue(), "FAIL");
        EXPECT_EQ(r["code"].integerValue(), 95);
        EXPECT_EQ(r["message"].stringValue(), "Playlist exists");
    }
    EXPECT_EQ(device.get(target).json()["stat"].stringValue(), "OK");

    device.refuse("getVideo.psp");  // another endpoint's rule leaves this one alone
    EXPECT_EQ(device.get(target).json()["stat"].stringValue(), "OK");
    // Removes the unused rule for getVideo.psp and empties the record, which the final count in
    // this test relies on.
    device.reset();

    device.replyWithStat("*", std::nullopt);
    const pf::Value noStat = device.get(target).json();
    // Looks for the key itself, since an absent stat and an empty one would give the same string.
    EXPECT_FALSE(noStat.dictionary()->contains("stat"));
    EXPECT_TRUE(noStat["data"]["items"].isArray());

    // The trailing space is sent as given, so a client's exact comparison with "OK" can be tested.
    device.replyWithStat("*", std::string("OK "));
    EXPECT_EQ(device.get(target).json()["stat"].stringValue(), "OK ");

    device.omitData("*");
    const pf::Value noData = device.get(target).json();
    // The plain "OK" also shows that the rule with the trailing space no longer applies.
    EXPECT_EQ(noData["stat"].stringValue(), "OK");
    EXPECT_FALSE(noData.dictionary()->contains("data"));

    device.answerNonJSON("*");
    const SimDeviceReply html = device.get(target);
    EXPECT_EQ(html.status, 200);
    // The HTTP status is a normal 200, so only the body tells a client that something is wrong.
    EXPECT_TRUE(html.json().isNone());

    device.closeConnection("*");
    EXPECT_EQ(device.get(target).status, 0);

    // Every request is recorded, whatever the script made of it.
    EXPECT_EQ(device.requests().size(), 5u);
}

TEST(SimDevice, HeldRequestsEndWithAResetOrWhenSilentModeEnds) {
    SimDevice device;
    ASSERT_TRUE(device.running());

    device.holdUnanswered("getPhoto.psp");
    // The thread writes this through a reference, so it must outlive the thread and may be read
    // only after join().
    SimDeviceReply held;
    std::thread waiting([&] { held = device.get("/getPhoto.psp?start=0&count=1"); });
    // Waits until the device has the request. A reset sent earlier could remove the rule first,
    // and the request would then get a normal answer.
    EXPECT_EQ(device.waitForRequests(1).size(), 1u);
    device.reset();
    waiting.join();
    EXPECT_EQ(held.status, 0);

    device.setSilent(true);
    SimDeviceReply silent;
    std::thread quiet([&] { silent = device.get("/getSong.psp?start=0&count=1"); });
    // One request is expected, not two, because the reset above cleared the record.
    EXPECT_EQ(device.waitForRequests(1).size(), 1u);
    // Ending silent mode drops the held request instead of answering it late, hence status 0
    // below; requests sent afterwards are answered.
    device.setSilent(false);
    quiet.join();
    EXPECT_EQ(silent.status, 0);
    EXPECT_EQ(device.get("/getSong.psp?start=0&count=1").status, 200);
}

TEST(SimDevice, ServesItsFilesWithByteRangesAndNothingOutsideTheDataRoot) {
    SimDevice device;
    ASSERT_TRUE(device.running());
    const pf::Value photos = device.get("/getPhoto.psp?start=0&count=1&order=ASC&orderby=ALPHA").json();
    const std::string url = photos["data"]["items"][0]["url"].stringValue();
    // The URL must be a path on the device, because the next request uses it unchanged.
    ASSERT_EQ(url.rfind("/static/Data/", 0), 0u);

    const SimDeviceReply whole = device.get(url);
    ASSERT_EQ(whole.status, 200);
    // A PNG file starts with one byte that is not text, followed by the letters "PNG", so the
    // comparison starts at 1.
    EXPECT_EQ(whole.body.substr(1, 3), "PNG");
    EXPECT_EQ(static_cast<long long>(whole.body.size()), photos["data"]["items"][0]["size"].integerValue());

    // A library keeps library.json beside Data, so one step up would reach it. The plain and the
    // encoded dots must both be refused.
    EXPECT_EQ(device.get("/static/Data/../library.json").status, 404);
    EXPECT_EQ(device.get("/static/Data/%2e%2e/library.json").status, 404);
}

// Thumbnails are pictures the device makes of its own media: each movie's
// its own, a photo's the photo, and none for a document.
TEST(SimDevice, ThumbnailsArePicturesOfTheFilesAndNoneForDocuments) {
    SimDevice device;
    ASSERT_TRUE(device.running());
    const pf::Value videos = device.get("/getVideo.psp?start=0&count=2&order=ASC&orderby=ALPHA").json();
    std::vector<std::string> pictures;
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string thumb = videos["data"]["items"][i]["thumbUrl"].stringValue();
        const SimDeviceReply reply = device.get(thumb);
        ASSERT_EQ(reply.status, 200) << thumb;
        // HTTP header names ignore case, so the name is lowercased before it is compared.
        auto header = std::find_if(reply.headers.begin(), reply.headers.end(),
                                   [](const auto& h) { return pf::lowercaseString(h.first) == "content-type"; });
        ASSERT_NE(header, reply.headers.end());
        EXPECT_EQ(header->second, "image/jpeg");
        // Decoding the body shows that it really is an image, which the content type alone would
        // not.
        auto source = pf::ImageSource::createWithData(std::vector<std::uint8_t>(reply.body.begin(), reply.body.end()));
        ASSERT_TRUE(source) << thumb;
        auto properties = source->propertiesAtIndex(0);
        ASSERT_TRUE(properties) << thumb;
        EXPECT_GE(properties->pixelWidth, 200) << "a picture, not a dot";
        pictures.push_back(reply.body);
    }
    // Compares the encoded bytes, so one placeholder served for both videos would fail.
    EXPECT_NE(pictures[0], pictures[1]) << "each movie has a picture of its own";

    const pf::Value documents = device.get("/getDoc.psp?start=0&count=1&order=ASC&orderby=ALPHA").json();
    const std::string document = documents["data"]["items"][0]["thumbUrl"].stringValue();
    // The listing does give a document a thumbnail URL; it is the request for it that ends in 404.
    // A folder listing, checked further down, gives no URL for a document at all.
    ASSERT_FALSE(document.empty());
    EXPECT_EQ(device.get(document).status, 404) << "a document has no picture: the app shows its type's icon";

    // A folder's files say their kind and, for pictures, where their thumbnail is.
    const pf::Value photos = device.get("/directoryList.psp?url=%2Fstatic%2FData%2FPhotos&folderOnly=False").json();
    ASSERT_GT(photos["data"]["items"].count(), 0u);
    const pf::Value first = photos["data"]["items"][0];
    EXPECT_EQ(first["type"].stringValue(), "PHOTO");
    EXPECT_EQ(device.get(first["thumbUrl"].stringValue()).status, 200);
    const pf::Value docs = device.get("/directoryList.psp?url=%2Fstatic%2FData%2FDocuments&folderOnly=False").json();
    EXPECT_EQ(docs["data"]["items"][0]["type"].stringValue(), "DOC");
    EXPECT_TRUE(docs["data"]["items"][0]["thumbUrl"].isNone());
}

TEST(SimDevice, ServesTheLibraryOfAGivenFolder) {
    pftest::TempHome home;
    const std::string folder = home.path() + "/library";
    std::filesystem::create_directories(folder + "/Data/Videos");
    // Ten bytes, which is the size the listing must report below. The catalogue names no size, so
    // the device takes it from the file.
    std::ofstream(folder + "/Data/Videos/Only.mp4") << "0123456789";
    std::ofstream(folder + "/library.json")
        << R"({"videos": [{"title": "Only", "file": "Only.mp4", "genre": "Test", "year": "2000", "album": ""}]})";

    SimDevice device(SimDevice::Options{folder});
    ASSERT_TRUE(device.running());
    const pf::Value reply = device.get("/getVideo.psp?start=0&count=10&order=ASC&orderby=ALPHA").json();
    ASSERT_EQ(reply["data"]["count"].integerValue(), 1);
    EXPECT_EQ(reply["data"]["items"][0]["title"].stringValue(), "Only");
    EXPECT_EQ(reply["data"]["items"][0]["size"].integerValue(), 10);
    // The device reports the resolved path. A temporary folder may be reached through a symbolic
    // link, so the expected path is resolved too.
    EXPECT_EQ(device.library()["folder"].stringValue(), std::filesystem::canonical(folder).string());
}

TEST(SimDevice, ListensOnLoopbackOnly) {
    const std::string script = pftest::fixturePath("simdevice/simdevice.py");
    // system() waits for the script to exit, and a non-zero result means that it would not serve
    // on every interface.
    EXPECT_NE(std::system(("/usr/bin/python3 " + script + " --host 0.0.0.0 >/dev/null 2>&1").c_str()), 0);

    SimDevice device;
    ASSERT_TRUE(device.running());
    ifaddrs* list = nullptr;
    ASSERT_EQ(getifaddrs(&list), 0);
    int tried = 0;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // getifaddrs may list an interface without an address, so the null check must come before
        // the family is read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        // Works on a copy, so setting the port leaves the system's list as it was.
        sockaddr_in a = *reinterpret_cast<sockaddr_in*>(i->ifa_addr);
        if ((ntohl(a.sin_addr.s_addr) >> 24) == 127) continue;
        a.sin_port = htons(device.port());
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_NE(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << "reachable on " << i->ifa_name;
        close(fd);
        ++tried;
    }
    // Must come before the skip, which returns from the test.
    freeifaddrs(list);
    // With no outside address the loop has tested nothing, so the test reports a skip instead of a
    // pass.
    if (tried == 0) GTEST_SKIP() << "no address other than loopback here";
}

}  // namespace
