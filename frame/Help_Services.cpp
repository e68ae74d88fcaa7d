// Small services: digest, time text, reachability, device facts.
#include <openssl/evp.h>

#include <fmt/format.h>

#include "assets/TavimoInterface.h"
#include "frame/FileUtility.h"
#include "frame/Help.h"
#include "frame/TimeUtils.h"
#include "platform/App.h"
#include "platform/Log.h"

// Hashes the bytes by length, so embedded zero bytes count too. An empty result means the digest
// call failed; empty input still gives 32 hex digits.
std::string Help::GetMD5(const std::string& msg) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(msg.data(), msg.size(), digest, &length, EVP_md5(), nullptr) != 1) return "";
    std::string hex;
    hex.reserve(length * 2);
    // Two digits per byte with a leading zero: 10 becomes "0a", not "a", which keeps the text at
    // twice the digest length.
    for (unsigned int i = 0; i < length; ++i) hex += fmt::format("{:02x}", digest[i]);
    return hex;
}

// Resolution is one second, so two calls within the same second give the same text.
std::string Help::GetCurrTime() { return QFrame::DateTime::Now().ToString("yyyyMMddHHmmss"); }

bool Help::checkNetworkReachability() {
    return platform::App::internetReachability() != platform::NetworkReachability::NotReachable;
}

std::string Help::GetDeviceID() { return platform::App::deviceUniqueIdentifier(); }

std::string Help::GetclientVersion() { return TavimoInterface::APP_VESION; }

std::vector<std::uint8_t> Help::Object2Bytes(const std::any& obj) {
    DebugLog("转byte流");
    auto bytes = QFrame::Json::ObjectToBytes(obj);
    // An empty result is logged but still returned, so callers have to test for it.
    if (bytes.empty())
        platform::Log::Error(std::string("Help::Object2Bytes cannot serialise an object of type ") +
                             (obj.has_value() ? obj.type().name() : "(none)"));
    return bytes;
}

// The second parameter is ignored. A missing file gives "" instead of an error.
std::string Help::GetJsonStrByName(const std::string& FileName, const std::vector<std::string>&) {
    if (!Utils::FileUtility::Exists(FileName)) return "";
    return Utils::FileUtility::ReadText(FileName);
}
