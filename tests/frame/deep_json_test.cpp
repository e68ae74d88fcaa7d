// JSON from outside nests at most Json::kMaxDepth levels; deeper texts are not valid JSON, so a profile file
// or an API reply nested 100,000 deep gets the fall-back of a broken input instead of exhausting the stack.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assets/NetworkService.h"
#include "assets/TavimoInterface.h"
#include "frame/Help.h"
#include "frame/Json.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/net/HttpClient.h"
#include "tests/support/HelpFixture.h"

using namespace Tavimo::NetWork;

namespace {

// `levels` nested objects {"a":{"a":...1...}} (or arrays [[...1...]]).
std::string Nested(int levels, bool arrays = false) {
    std::string s;
    s.reserve(static_cast<std::size_t>(levels) * 6 + 1);
    for (int i = 0; i < levels; ++i) s += arrays ? "[" : "{\"a\":";
    s += "1";
    s.append(static_cast<std::size_t>(levels), arrays ? ']' : '}');
    return s;
}

constexpr int kDeep = 100000;

// [[[1]],[[1]],...,1]: many arrays, none deeper than three.
std::string Siblings(int count) {
    std::string s = "[";
    for (int i = 0; i < count; ++i) s += "[[1]],";
    return s + "1]";
}

}  // namespace

TEST(DeepJson, ParseRefusesNestingBeyondTheLimit) {
    struct Case {
        const char* name;
        std::string text;
        bool valid;
    };
    const int limit = QFrame::Json::kMaxDepth;
    const std::vector<Case> cases = {
        {"objects at the limit", Nested(limit), true},
        {"arrays at the limit", Nested(limit, true), true},
        {"objects one past", Nested(limit + 1), false},
        {"arrays one past", Nested(limit + 1, true), false},
        {"deep", Nested(kDeep), false},
        {"deep arrays", Nested(kDeep, true), false},
        {"brackets inside strings do not count", "{\"a\":\"" + std::string(1000, '[') + "\\\"{{{\"}", true},
        {"siblings do not add up", Siblings(1000), true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(!QFrame::Json::ParseOrDiscarded(k.text).is_discarded(), k.valid);
        if (k.valid) {
            EXPECT_NO_THROW(QFrame::Json::Parse(k.text));
        } else {
            EXPECT_THROW(QFrame::Json::Parse(k.text), nlohmann::json::parse_error);
            EXPECT_THROW(QFrame::Json::ToStringMap(k.text), nlohmann::json::exception);
        }
    }
}

class DeepJsonInput : public testhost::HelpFixture {};

// A Character.json nested deep reads as a profile file that is not JSON: the defaults of the sex.
TEST_F(DeepJsonInput, DeepCharacterJsonReadsAsTheDefaults) {
    for (const std::string& text : {"{\"femalehaircut\":" + Nested(kDeep) + "}", Nested(kDeep, true)}) {
        Touch("user/Character.json", text);
        EXPECT_EQ(Help::JsonSelfCheck(), Help::getDefaultFemaleDict());
        Help::Dictionary read;
        Help::JsonToDictionary(read);
        EXPECT_TRUE(read.empty());
        EXPECT_EQ(Help::GetOtherJsonWithPath(UserJson()), "");
    }
}

// A deep API reply is a malformed reply: the failure callback, once.
TEST_F(DeepJsonInput, DeepApiReplyIsAFailure) {
    auto fake = std::make_shared<platform::FakeHttpTransport>();
    platform::HttpClient::SetTransport(fake);
    NetworkService::Reset();
    host.answers["_getRootUrl"] = "http://api.test/";
    fake->Answer("http://api.test/v1/get_body_list_info",
                 platform::FakeHttpAnswer::Ok("{\"code\":200,\"data\":" + Nested(kDeep) + "}"));
    int successes = 0;
    std::vector<std::string> errors;
    QFrame::StringMap fields{{"type", "haircut"}};
    NetworkService::PostHttpRequest(
        TavimoInterface::GET_BODY_LIST_INFO, &fields, [&](const SuccessMap&) { ++successes; },
        [&](const FailMap& m) { errors.push_back(m.at(TavimoInterface::ERRORMESSAGE)); });
    for (int i = 0; i < 5000 && errors.empty() && successes == 0; ++i) fake->Pump();
    EXPECT_EQ(successes, 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Malformed reply", 0), 0u) << errors[0];
    platform::HttpClient::SetTransport(nullptr);
    NetworkService::Reset();
}
