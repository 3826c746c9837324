// The credentials-server operations of both sessions: one request, one reply each.
#include "relay/core/usercred/Invitation.h"
#include "relay/core/usercred/tqUCTokens.h"
#include "relay/core/usercred/tqUserCredentialsAnonymous.h"
#include "relay/core/usercred/tqUserCredentialsAuthenticated.h"
#include "relay/core/usercred/tqUserCredentialsPrivate.h"

namespace Kesp {

tqUserCredentialsAnonymous::tqUserCredentialsAnonymous(tqUserCredentialsAnonymous_private* d) : d_(d) {}
tqUserCredentialsAnonymous::~tqUserCredentialsAnonymous() {
    closeLink();
}
void tqUserCredentialsAnonymous::closeLink() {
    if (d_) d_->end();
    d_.reset();
}

uint32_t tqUserCredentialsAnonymous::createUser(const std::string& email, const std::string& hint,
                                                const tqByteBuffer& publicKey, const tqByteBuffer& accessKey,
                                                const std::string& locales, tqByteBuffer& certificate) {
    tqUCTokenEmailWrite e(email);
    tqUCTokenHintWrite h(hint);
    tqUCTokenPublicKeyWrite p(publicKey);
    tqUCTokenAccessKeyWrite a(accessKey);
    tqUCTokenLocalesWrite l(locales);
    uint32_t status = 0;
    tqUCTokenCertificateRead c(certificate);
    tqUCTokenStatusRead s(status);
    return d_->exchange("CRUQ", {&e, &h, &p, &a, &l}, "CRUR", {&c, &s}, status);
}

uint32_t tqUserCredentialsAnonymous::readCredentials(const std::string& email, const tqByteBuffer& accessKey,
                                                     uint32_t& version, tqByteBuffer& certificate,
                                                     tqByteBuffer& privateKey) {
    tqUCTokenEmailWrite e(email);
    tqUCTokenAccessKeyWrite a(accessKey);
    uint32_t status = 0;
    tqUCTokenVersionRead v(version);
    tqUCTokenCertificateRead c(certificate);
    tqUCTokenPrivateKeyRead b(privateKey);
    tqUCTokenStatusRead s(status);
    return d_->exchange("GCRQ", {&e, &a}, "GCRR", {&v, &c, &b, &s}, status);
}

uint32_t tqUserCredentialsAnonymous::storeCredentials(const std::string& userId, const std::string& confirmationCode,
                                                      const tqByteBuffer& privateKey, const tqByteBuffer& accessKey,
                                                      uint32_t& version) {
    tqUCTokenUserIDWrite u(userId);
    tqUCTokenConfirmationCodeWrite c(confirmationCode);
    tqUCTokenPrivateKeyWrite b(privateKey);
    tqUCTokenAccessKeyWrite a(accessKey);
    uint32_t status = 0;
    tqUCTokenVersionRead v(version);
    tqUCTokenStatusRead s(status);
    return d_->exchange("STCQ", {&u, &c, &b, &a}, "STCR", {&v, &s}, status);
}

uint32_t tqUserCredentialsAnonymous::getServerVersion(uint32_t& version) {
    uint32_t status = 0;
    tqUCTokenVersionRead v(version);
    tqUCTokenStatusRead s(status);
    return d_->exchange("GSVQ", {}, "GSVR", {&v, &s}, status);
}

uint32_t tqUserCredentialsAnonymous::getServerAPIVersion2(uint32_t& userMin, uint32_t& userMax, uint32_t& deviceMin,
                                                          uint32_t& deviceMax) {
    uint32_t status = 0;
    tqUCTokenUserMinRead a(userMin);
    tqUCTokenUserMaxRead b(userMax);
    tqUCTokenDeviceMinRead c(deviceMin);
    tqUCTokenDeviceMaxRead d(deviceMax);
    tqUCTokenStatusRead s(status);
    return d_->exchange("GS2Q", {}, "GS2R", {&a, &b, &c, &d, &s}, status);
}

uint32_t tqUserCredentialsAnonymous::createUserCombined(const std::string& email, const tqByteBuffer& publicKey,
                                                        const tqByteBuffer& privateKey, const tqByteBuffer& accessKey,
                                                        const std::string& hint, const std::string& locales,
                                                        tqByteBuffer& certificate) {
    tqUCTokenEmailWrite e(email);
    tqUCTokenPublicKeyWrite p(publicKey);
    tqUCTokenPrivateKeyWrite b(privateKey);
    tqUCTokenAccessKeyWrite a(accessKey);
    tqUCTokenHintWrite h(hint);
    tqUCTokenLocalesWrite l(locales);
    uint32_t status = 0;
    tqUCTokenCertificateRead c(certificate);
    tqUCTokenStatusRead s(status);
    return d_->exchange("CRCQ", {&e, &p, &b, &a, &h, &l}, "CRCR", {&c, &s}, status);
}

uint32_t tqUserCredentialsAnonymous::confirmUserCombined(const std::string& email, const tqByteBuffer& accessKey,
                                                         const std::string& confirmationCode) {
    tqUCTokenEmailWrite e(email);
    tqUCTokenAccessKeyWrite a(accessKey);
    tqUCTokenConfirmationCodeWrite c(confirmationCode);
    uint32_t status = 0;
    tqUCTokenStatusRead s(status);
    return d_->exchange("SUCQ", {&e, &a, &c}, "SUCR", {&s}, status);
}

tqUserCredentialsAuthenticated::tqUserCredentialsAuthenticated(tqUserCredentialsAuthenticated_private* d) : d_(d) {}
tqUserCredentialsAuthenticated::~tqUserCredentialsAuthenticated() {
    closeLink();
}
void tqUserCredentialsAuthenticated::closeLink() {
    if (d_) d_->end();
    d_.reset();
}

uint32_t tqUserCredentialsAuthenticated::updateCredentials(uint32_t version, const tqByteBuffer& accessKey,
                                                           const tqByteBuffer& privateKey, const std::string& locales,
                                                           const std::string& hint) {
    tqUCTokenVersionWrite v(version);
    tqUCTokenAccessKeyWrite a(accessKey);
    tqUCTokenPrivateKeyWrite b(privateKey);
    tqUCTokenLocalesWrite l(locales);
    tqUCTokenHintWrite h(hint);
    uint32_t status = 0;
    tqUCTokenStatusRead s(status);
    return d_->exchange("UCRQ", {&v, &a, &b, &l, &h}, "UCRR", {&s}, status);
}

uint32_t tqUserCredentialsAuthenticated::getDeviceList(uint32_t& version, tqByteBuffer& deviceList) {
    uint32_t status = 0;
    tqUCTokenVersionRead v(version);
    tqUCTokenDeviceListRead b(deviceList);
    tqUCTokenStatusRead s(status);
    return d_->exchange("GDLQ", {}, "GDLR", {&v, &b, &s}, status);
}

uint32_t tqUserCredentialsAuthenticated::setDeviceList(uint32_t version, const tqByteBuffer& deviceList) {
    tqUCTokenVersionWrite v(version);
    tqUCTokenDeviceListWrite b(deviceList);
    uint32_t status = 0;
    tqUCTokenStatusRead s(status);
    return d_->exchange("SDLQ", {&v, &b}, "SDLR", {&s}, status);
}

uint32_t tqUserCredentialsAuthenticated::getDeviceListVersion(uint32_t& version) {
    uint32_t status = 0;
    tqUCTokenVersionRead v(version);
    tqUCTokenStatusRead s(status);
    return d_->exchange("GDVQ", {}, "GDVR", {&v, &s}, status);
}

uint32_t tqUserCredentialsAuthenticated::getCredentialsVersion(uint32_t& version) {
    uint32_t status = 0;
    tqUCTokenVersionRead v(version);
    tqUCTokenStatusRead s(status);
    return d_->exchange("GCVQ", {}, "GCVR", {&v, &s}, status);
}

uint32_t tqUserCredentialsAuthenticated::getCertFromEmail(const std::string& email, tqByteBuffer& certificate) {
    tqUCTokenEmailWrite e(email);
    uint32_t status = 0;
    tqUCTokenCertificateRead c(certificate);
    tqUCTokenStatusRead s(status);
    return d_->exchange("GCEQ", {&e}, "GCER", {&c, &s}, status);
}

uint32_t tqUserCredentialsAuthenticated::getUserLocales(const std::string& email, std::string& locales) {
    tqUCTokenEmailWrite e(email);
    uint32_t status = 0;
    tqUCTokenLocalesRead l(locales);
    tqUCTokenStatusRead s(status);
    return d_->exchange("GULQ", {&e}, "GULR", {&l, &s}, status);
}

uint32_t tqUserCredentialsAuthenticated::eraseInvite(uint32_t inviteId) {
    tqUCTokenInviteIDWrite i(inviteId);
    uint32_t status = 0;
    tqUCTokenStatusRead s(status);
    return d_->exchange("ERIQ", {&i}, "ERIR", {&s}, status);
}

uint32_t tqUserCredentialsAuthenticated::deleteAnonymousInvite(const std::string& inviteId,
                                                               const tqByteBuffer& accessKey) {
    tqUCTokenAnonymousInviteIDWrite i(inviteId);
    tqUCTokenInviteAccessKeyWrite a(accessKey);
    uint32_t status = 0;
    tqUCTokenStatusRead s(status);
    return d_->exchange("DAIQ", {&i, &a}, "DAIR", {&s}, status);
}

uint32_t tqUserCredentialsAuthenticated::getInviteList(std::vector<Invitation>& invitations) {
    std::vector<tqDynaByteBuffer> items;
    uint32_t status = 0;
    tqUCTokenInvitationListRead g(items);
    tqUCTokenStatusRead s(status);
    const uint32_t result = d_->exchange("GILQ", {}, "GILR", {&g, &s}, status);
    if (result == 0 || result == status) (void)loadInvitationListFromByfferList(items, invitations);
    return result;
}

}  // namespace Kesp
