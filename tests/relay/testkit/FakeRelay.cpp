/*
 * Answers each connection from a script: the request is read whole and kept for the test before
 * the answer goes out, then the script's session function takes over or the connection idles until
 * closed.
 */
#include "relay/testkit/FakeRelay.h"

namespace kesptest {

Bytes FakeRelay::message(uint8_t code, const Bytes& records) {
    Bytes m{1};
    // The length counts the code byte as well as the records: a 6-byte ERRO record gives 7, sent
    // as 00 07.
    putBE(m, records.size() + 1, 2);
    m.push_back(code);
    m.insert(m.end(), records.begin(), records.end());
    return m;
}

Bytes FakeRelay::answerFor(uint8_t erro) {
    return message(32, tlvU8("ERRO", erro));
}

FakeRelay::FakeRelay(Script script) : script_(std::move(script)) {
    peer_ = std::make_unique<FakePeer>([this](Conn& conn, int) {
        Bytes header, rest;
        if (!conn.readExact(header, 3)) return;
        if (!conn.readExact(rest, static_cast<size_t>(getBE(header.data() + 1, 2)))) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            request_ = cat({header, rest});
        }
        const bool sent = script_.byteByByte ? conn.writeByteByByte(script_.answer) : conn.write(script_.answer);
        if (!sent || !conn.write(script_.after)) return;
        if (script_.session) {
            script_.session(conn);
        } else {
            conn.waitWithoutReading();
        }
    });
}

Bytes FakeRelay::request() {
    std::lock_guard<std::mutex> lock(mutex_);
    return request_;
}

}  // namespace kesptest
