/*
 * Plays the credentials server for tests, over a fake tunnel. Once the handshake is done, serve()
 * reads one frame after another, records it, and replies from the test's override or from
 * answer(), which works on accounts held in memory. Tests change accounts and hooks from their own
 * thread while the tunnel is served, so that state is guarded by mutex_. Requests that carry no
 * e-mail address act on the current account: the one last added, created or fetched.
 */
#include "relay/testkit/FakeCredentialsServer.h"

namespace kesptest {
namespace {

std::string text(const Bytes* b) {
    return b != nullptr ? std::string(b->begin(), b->end()) : std::string();
}

// A missing record, or one that is not four bytes long, reads as 0.
uint32_t u32(const Bytes* b) {
    return b != nullptr && b->size() == 4 ? static_cast<uint32_t>(getBE(b->data(), 4)) : 0;
}

Bytes textValue(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

}  // namespace

Bytes FakeCredentialsServer::frame(const std::string& code, const Bytes& fields) {
    const size_t u = fields.size();
    const size_t r = u % 16;
    // c is the size of the whole PADD record, five bytes of it tag and length. It brings the
    // 8-byte header, fields and padding to a multiple of 16: 20 bytes of fields give r = 4, c = 20
    // and 8 + 20 + 20 = 48. From r = 3 on, another block is added, because 8 - 3 would leave no
    // byte for the value.
    const size_t c = r < 3 ? 8 - r : 24 - r;
    Bytes body = cat({fields, tlv("PADD", Bytes(c - 5, 0))});
    Bytes f{'G'};
    putBE(f, body.size(), 3);
    f.insert(f.end(), code.begin(), code.end());
    return cat({f, body});
}

bool FakeCredentialsServer::parse(const Bytes& raw, Frame& out) {
    if (raw.size() < 8 || raw[0] != 'G') return false;
    out.raw = raw;
    out.code.assign(raw.begin() + 4, raw.begin() + 8);
    std::vector<Record> all;
    if (!parseTlv(raw.data() + 8, raw.size() - 8, all)) return false;
    // Bad padding does not make parsing fail; it is only noted in the frame, for the test to
    // check. The PADD record itself is left out of fields.
    out.paddingOk = !all.empty() && all.back().tag == "PADD" && raw.size() % 16 == 0;
    for (const Record& r : all) {
        if (r.tag == "PADD") continue;
        out.fields.push_back(r);
    }
    return true;
}

FakeCredentialsServer::FakeCredentialsServer(TunnelScript tunnel) {
    // Replaces any afterHandshake the caller put in the script. The lambda keeps this, so the
    // object must stay at its address while the tunnel runs.
    tunnel.afterHandshake = [this](TunnelChannel& channel) { serve(channel); };
    tunnel_ = std::make_unique<FakeTunnelServer>(std::move(tunnel));
}

void FakeCredentialsServer::setOverride(Override o) {
    std::lock_guard<std::mutex> lock(mutex_);
    override_ = std::move(o);
}

void FakeCredentialsServer::setIssuer(Issuer issuer) {
    std::lock_guard<std::mutex> lock(mutex_);
    issuer_ = std::move(issuer);
}

void FakeCredentialsServer::setDropper(Dropper dropper) {
    std::lock_guard<std::mutex> lock(mutex_);
    dropper_ = std::move(dropper);
}

std::vector<FakeCredentialsServer::Frame> FakeCredentialsServer::requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void FakeCredentialsServer::addAccount(const std::string& email, Account account) {
    std::lock_guard<std::mutex> lock(mutex_);
    accounts_[email] = std::move(account);
    // The newest account becomes the current one, also when it replaces an account with the same
    // address.
    current_ = email;
}

FakeCredentialsServer::Account FakeCredentialsServer::account(const std::string& email) {
    std::lock_guard<std::mutex> lock(mutex_);
    return accounts_[email];
}

void FakeCredentialsServer::serve(TunnelChannel& channel) {
    for (;;) {
        Bytes head;
        if (!channel.receive(head, 16)) return;
        // The 3-byte length counts what follows the 8-byte header. The first 16-byte block is
        // already here, so only the remainder is read, in whole blocks: a length of 32 gives total
        // 40, 24 bytes outstanding and 32 read. The resize below cuts the surplus.
        const size_t total = 8 + static_cast<size_t>(getBE(head.data() + 1, 3));
        Bytes rest;
        if (total > 16 && !channel.receive(rest, (total - 16 + 15) / 16 * 16)) return;
        Bytes raw = cat({head, rest});
        raw.resize(total);
        Frame request;
        const bool parsed = parse(raw, request);
        Override o;
        Dropper drop;
        {
            // The request is recorded before any reply, even if it did not parse, so a test that
            // has its answer finds the request in requests(). The hooks are copied and run without
            // the lock; answer() takes the same mutex and would deadlock if it were still held.
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request);
            o = override_;
            drop = dropper_;
        }
        if (drop && parsed && drop(request)) return;
        // An override sees unparsed frames too. When it returns nothing, a parsed request gets the
        // normal answer, and an unparsed one ends the connection.
        Bytes reply = o ? o(request) : Bytes{};
        if (reply.empty() && parsed) reply = answer(request);
        if (reply.empty()) return;
        reply.resize((reply.size() + 15) / 16 * 16, 0);  // the channel carries whole blocks
        if (!channel.send(reply)) return;
    }
}

Bytes FakeCredentialsServer::answer(const Frame& q) {
    // Held for the whole answer, including the issuer call, so an issuer must not call this
    // object's locking methods.
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string email = text(findRecord(q.fields, "EMAL"));
    const Bytes* akey = findRecord(q.fields, "AKEY");
    auto stat = [](uint32_t s) { return tlvU32("STAT", s); };
    // The reply code swaps the last letter: GSVQ is answered by GSVR.
    const std::string reply = q.code.substr(0, 3) + "R";
    if (q.code == "GSVQ") return frame(reply, cat({tlvU32("VERS", 7), stat(0)}));
    if (q.code == "GS2Q") {
        return frame(reply, cat({tlvU32("USMN", 1), tlvU32("USMX", 3), tlvU32("DVMN", 2), tlvU32("DVMX", 4), stat(0)}));
    }
    if (q.code == "CRUQ" || q.code == "CRCQ") {
        if (accounts_.count(email)) return frame(reply, stat(1015));  // a refusal carries only its status
        Account a;
        a.accessKey = akey ? *akey : Bytes{};
        a.awaitingConfirmation = true;
        const Bytes* publicKey = findRecord(q.fields, "PUBK");
        if (issuer_ && publicKey != nullptr) {
            // With an issuer, the certificate is made for the public key in the request; otherwise
            // a recognisable text stands in for it.
            a.certificate = issuer_(*publicKey, email, a.userId);
        } else {
            a.certificate = textValue("CERT-OF-" + email);
        }
        if (const Bytes* b = findRecord(q.fields, "BLOB")) a.privateKeyBlob = *b;
        a.hint = text(findRecord(q.fields, "HINT"));
        a.locales = text(findRecord(q.fields, "LOCA"));
        accounts_[email] = a;
        current_ = email;
        return frame(reply, cat({tlv("CERT", a.certificate), stat(0)}));
    }
    if (q.code == "SUCQ") {
        auto it = accounts_.find(email);
        if (it == accounts_.end()) return frame(reply, stat(1000));
        // The access key is checked before the confirmation code, so a wrong key gives 1055
        // whatever the code is.
        if (akey == nullptr || *akey != it->second.accessKey) return frame(reply, stat(1055));
        if (text(findRecord(q.fields, "CONF")) != it->second.confirmationCode) return frame(reply, stat(1045));
        it->second.confirmed = true;
        it->second.awaitingConfirmation = false;
        return frame(reply, stat(0));
    }
    if (q.code == "GCRQ") {
        auto it = accounts_.find(email);
        if (it == accounts_.end()) return frame(reply, stat(1000));
        if (akey == nullptr || *akey != it->second.accessKey) return frame(reply, stat(1085));
        // Reached only with the right key; an account still awaiting confirmation is not handed
        // out and does not become current.
        if (it->second.awaitingConfirmation) return frame(reply, stat(1095));
        current_ = email;
        const Account& a = it->second;
        return frame(reply, cat({tlvU32("VERS", a.version), tlv("CERT", a.certificate), tlv("BLOB", a.privateKeyBlob),
                                 stat(0)}));
    }
    if (q.code == "STCQ") {
        // The confirmation names the account by its user identifier.
        const std::string userId = text(findRecord(q.fields, "USEI"));
        std::string owner = current_;
        for (const auto& [name, account] : accounts_) {
            // Accounts without a user identifier are skipped, or a request lacking USEI would
            // match them. If none matches, the current account is used.
            if (!account.userId.empty() && account.userId == userId) owner = name;
        }
        if (owner.empty()) return frame(reply, stat(1000));
        Account& a = accounts_[owner];
        // The code is needed only while confirmation is pending; later requests just replace the
        // private key blob and raise the version.
        if (a.awaitingConfirmation) {
            if (text(findRecord(q.fields, "CONF")) != a.confirmationCode) return frame(reply, stat(1045));
            a.awaitingConfirmation = false;
            a.confirmed = true;
        }
        a.privateKeyBlob = findRecord(q.fields, "BLOB") ? *findRecord(q.fields, "BLOB") : Bytes{};
        ++a.version;
        return frame(reply, cat({tlvU32("VERS", a.version), stat(0)}));
    }
    // From here on a current account is required, even for requests that look up an account by
    // address or use none.
    if (current_.empty()) return frame(reply, stat(1030));
    Account& a = accounts_[current_];
    if (q.code == "UCRQ") {
        // The caller must name the version it is changing. With version 1 stored, an update naming
        // 1 succeeds and makes it 2; the same request sent again gets 1035.
        if (u32(findRecord(q.fields, "VERS")) != a.version) return frame(reply, stat(1035));
        a.accessKey = akey ? *akey : Bytes{};
        a.privateKeyBlob = *findRecord(q.fields, "BLOB");
        a.locales = text(findRecord(q.fields, "LOCA"));
        a.hint = text(findRecord(q.fields, "HINT"));
        ++a.version;
        return frame(reply, stat(0));
    }
    if (q.code == "GDLQ") {
        return frame(reply, cat({tlvU32("VERS", a.deviceListVersion), tlv("BLOB", a.deviceList), stat(0)}));
    }
    if (q.code == "SDLQ") {
        // The device list has its own version counter, so changing the list leaves the account's
        // version alone.
        if (u32(findRecord(q.fields, "VERS")) != a.deviceListVersion) return frame(reply, stat(1035));
        a.deviceList = *findRecord(q.fields, "BLOB");
        ++a.deviceListVersion;
        return frame(reply, stat(0));
    }
    if (q.code == "GDVQ") return frame(reply, cat({tlvU32("VERS", a.deviceListVersion), stat(0)}));
    if (q.code == "GCVQ") return frame(reply, cat({tlvU32("VERS", a.version), stat(0)}));
    if (q.code == "GCEQ") {
        auto it = accounts_.find(email);
        if (it == accounts_.end()) return frame(reply, stat(1005));
        return frame(reply, cat({tlv("CERT", it->second.certificate), stat(0)}));
    }
    if (q.code == "GULQ") {
        auto it = accounts_.find(email);
        if (it == accounts_.end()) return frame(reply, stat(1000));
        return frame(reply, cat({tlv("LOCA", textValue(it->second.locales)), stat(0)}));
    }
    if (q.code == "ERIQ") return frame(reply, stat(u32(findRecord(q.fields, "IVID")) == 42 ? 0 : 1145));
    if (q.code == "DAIQ") return frame(reply, stat(text(findRecord(q.fields, "AIID")) == "anon-1" ? 0 : 1135));
    if (q.code == "GILQ") {
        // An empty list: its 3-byte count, 0.
        return frame(reply, cat({tlv("GAIL", Bytes{0x80, 0x80, 0x00}), stat(0)}));
    }
    // A code not handled above is answered with a fixed reply code instead of one built from the
    // request.
    return frame("XXXR", stat(2147483647));
}

}  // namespace kesptest
