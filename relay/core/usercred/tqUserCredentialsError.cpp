#include "relay/core/usercred/tqUserCredentialsError.h"

#include <utility>

namespace Kesp {
namespace {

// Searched in this order.
const std::pair<int64_t, const char*> errorsCode[] = {
    {0, "SUCCESS"},
    {2147483647, "GENERIC_ERROR"},
    {1000, "USER_NOT_FOUND"},
    {1005, "CERT_NOT_FOUND"},
    {1010, "COULD_NOT_GENERATE_CERT"},
    {1015, "USER_EMAIL_ALREADY_EXISTS"},
    {1020, "PRIVATE_KEY_ALREADY_STORED"},
    {1025, "PRIVATE_KEY_UPDATED"},
    {1030, "USER_NOT_AUTHENTICATED"},
    {1035, "VERSIONS_DONT_MATCH"},
    {1040, "ERROR_UPDATE_PRIVATE_KEY"},
    {1045, "CONFIRMATION_CODE_FAIL"},
    {1050, "CONFIRMATION_CODE_EXPIRED"},
    {1055, "KEYS_DONT_MATCH"},
    {1060, "MAIL_SEND_FAIL"},
    {1065, "USER_ADD_OPERATION_FAILED"},
    {1070, "USER_ALREADY_EXISTS"},
    {1075, "CERT_EXPIRED"},
    {1080, "INVALID_SIGNATURE"},
    {1085, "INVALID_ACCESS_KEY"},
    {1090, "UPDATE_CREDENTIALS_PARAMETERS_NULL"},
    {1095, "USER_NOT_CONFIRMED"},
    {1100, "CERTIFICATE_REVOKED"},
    {1105, "VALIDATION_FAILED"},
    {1115, "ADD_INVITE_FAILED"},
    {1120, "DUPLICATED_HASH"},
    {1125, "ADD_ANON_INVITE_FAILED"},
    {1130, "CREDENTIALS_DONT_MATCH"},
    {1135, "ANON_INVITATION_NOT_FOUND"},
    {1140, "COUNTER_ERROR"},
    {1145, "ERROR_DELETE_INVITATION"},
    {1150, "NOT_FOUND"},
    {1155, "INVALID_CERTIFICATE"},
    {1160, "USER_NOT_AUTHORIZED"},
    {1165, "SET_DEVICE_LIST_ERROR"},
    {1170, "UPDATE_USER_CREDENTIALS_ERROR"},
    {1175, "UPDATE_USER_CERTIFICATE_IO_ERROR"},
    {1180, "UPDATE_USER_CERTIFICATE_DB_ERROR"},
    {1185, "ADD_INVITE_SPAM"},
    {1190, "ACCESS_KEY_GENERATION_FAILED"},
    {1195, "UNKNOWN_INVITER"},
    {1110, "NO_PENDING_INVITES"},
    {1280, "INVALID_EMAIL"},
    {1282, "BLOCKED_EMAIL_DOMAIN"},
    {-1, "Generic Error "},
};

const char* const linkNames[] = {"UC_Timeout",      "UC_VersionMismatch", "UC_Rejected",
                                 "UC_Disconnected", "UC_BadParameter",    "UC_BadReply"};

}  // namespace

std::string tqUserCredentialsErrorToString(uint32_t code) {
    if (code >= 1 && code <= 6) return linkNames[code - 1];
    if (code > 99) {
        for (const auto& [value, text] : errorsCode) {
            if (value == static_cast<int64_t>(code)) return text;
        }
    }
    return "tqUC:Unknown error";
}

}  // namespace Kesp
