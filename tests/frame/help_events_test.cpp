/*
 * Checks what Help reports to the host app and the rules it applies to versions, hair and network
 * state. Most tests share HelpFixture: they put list files under data/ or replies in host.answers
 * first, call Help, then read the recorded call back with host.CallsOf. The digest and
 * reachability test has no fixture; it changes facts in platform::App and resets them before its
 * last check.
 */
#include <gtest/gtest.h>

#include "frame/Help.h"
#include "platform/App.h"
#include "platform/Settings.h"
#include "tests/support/HelpFixture.h"

namespace {

using HelpEvents = testhost::HelpFixture;
using Tavimo::Resources::AssetType;

TEST_F(HelpEvents, TapEventJson) {
    platform::Settings::SetString("CurrentUserSex", "male");
    Help::UnityTapResEvent(AssetType::haircut, "id-7", "b_hair_a030", "");
    auto calls = host.CallsOf("_unityFeatureItemTapEvent");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].texts[0],
              "{\n  \"assetType\": \"male_haircut\",\n  \"assetId\": \"id-7\",\n  \"resName\": \"b_hair_a030\",\n  \"suitType\": \"\"\n}");
    // With no stored sex the prefix becomes female_, so the key must be gone before the next call.
    platform::Settings::DeleteKey("CurrentUserSex");
    EXPECT_EQ(Help::TapEventJson("suit", "1", "q\"\n中", "skirt"),
              "{\n  \"assetType\": \"female_suit\",\n  \"assetId\": \"1\",\n  \"resName\": \"q\\\"\\n中\",\n  \"suitType\": \"skirt\"\n}");
}

TEST_F(HelpEvents, ChangeEventJson) {
    Touch("data/femalehaircutjsonData.json",
          R"({"info":[{"res_name":"g_hair_a090","parent_name":"first"},{"res_name":"other"},)"
          R"({"res_name":"g_hair_a090","parent_name":"long"}]})");
    Touch("data/femalesuitjsonData.json", R"({"info":[{"res_name":"g_a200"}]})");
    Touch("data/femaleglassjsonData.json", "not json");
    // The x delimiter is needed: the bracket closing RGBA(0, 0, 0, 1) and the quote after it would
    // end a plain raw string.
    const std::string old = R"x({"femalehaircut":"g_hair_a082","femalehaircutcolor":"RGBA(0, 0, 0, 1)","femalesuit":"g_a114"})x";
    struct Case {
        std::string newJson, expected;
    };
    // Entries keep the key order of the new text: femalesuit stands before femaleglass, which
    // sorting would reverse. A key that old lacks, such as femalemouth, counts as changed.
    const std::vector<Case> cases = {
        // colours only: an empty text, not an empty array
        {R"x({"femalehaircut":"g_hair_a082","femalehaircutcolor":"RGBA(1, 1, 1, 1)","femalesuit":"g_a114"})x", ""},
        {old, ""},
        // two URLs and a name: the name; the last matching entry's parent_name
        {R"({"femalehaircut":"http://i/x,http://a/x,g_hair_a090","femalesuit":"g_a114"})",
         "[\n  {\n    \"res_key\": \"femalehaircut\",\n    \"res_value\": \"g_hair_a090\",\n    \"suit_type\": \"long\"\n  }\n]"},
        // second change has a list entry without parent_name; third has a damaged list; fourth no list
        {R"({"femalehaircut":"g_hair_a090","femalesuit":"g_a200","femaleglass":"g_glasses_a001","femalemouth":"m"})",
         "[\n  {\n    \"res_key\": \"femalehaircut\",\n    \"res_value\": \"g_hair_a090\",\n    \"suit_type\": \"long\"\n  },\n"
         "  {\n    \"res_key\": \"femalesuit\",\n    \"res_value\": \"g_a200\",\n    \"suit_type\": \"\"\n  },\n"
         "  {\n    \"res_key\": \"femaleglass\",\n    \"res_value\": \"g_glasses_a001\",\n    \"suit_type\": \"\"\n  },\n"
         "  {\n    \"res_key\": \"femalemouth\",\n    \"res_value\": \"m\",\n    \"suit_type\": \"\"\n  }\n]"},
    };
    for (const auto& c : cases) {
        // Recorded calls pile up; without this the second case would find two events and fail the
        // size check.
        host.calls.clear();
        Help::UnityCheckChangeJson(old, c.newJson);
        auto calls = host.CallsOf("_unityFeatureChangeEvent");
        // One event goes out even when nothing but a colour changed; only its text is empty.
        ASSERT_EQ(calls.size(), 1u) << c.newJson;
        EXPECT_EQ(calls[0].texts[0], c.expected) << c.newJson;
    }
    // A profile text that is not a JSON object: nothing is sent.
    host.calls.clear();
    Help::UnityCheckChangeJson(old, "[1]");
    Help::UnityCheckChangeJson("{", old);
    EXPECT_TRUE(host.CallsOf("_unityFeatureChangeEvent").empty());
    // The builder throws on such text, while UnityCheckChangeJson turns the same kind of input
    // into sending nothing.
    EXPECT_THROW(Help::ChangeEventJson(old, "nope"), std::exception);
}

TEST_F(HelpEvents, VersionCheckComparesNumbers) {
    struct Case {
        std::string item, app;
        int result;
    };
    // A missing part counts as 0, so 2.0 equals 2.0.0 but is older than 2.0.1, and leading zeros
    // change nothing. The 20-digit part does not fit in 64 bits and must still rank above 1.
    const std::vector<Case> cases = {
        {"1.10.0", "1.9.0", 1},  // as text this would be older
        {"1.9.0", "1.10.0", -1}, {"2.0", "2.0", 0},   {"2.0", "2.0.0", 0},     {"2.0.1", "2.0", 1},
        {"1.2.3", "1.2.10", -1}, {"01.2", "1.2", 0},   {"1.2.b", "1.2.a", 1},   {"1.2.a", "1.2.3", 1},
        {"", "1.0", -1},         {"99999999999999999999", "1", 1},
    };
    for (const auto& c : cases) {
        host.calls.clear();
        host.answers["_getAppCurrentVersion"] = c.app;
        EXPECT_EQ(Help::ShowResVersionNotMatch(c.item), c.result) << c.item << " vs " << c.app;
        // The host is told only when the item is newer than the app; an equal or older item sends
        // nothing.
        EXPECT_EQ(host.CallsOf("_unityFeatureInvariant").size(), c.result == 1 ? 1u : 0u) << c.item;
    }
}

TEST_F(HelpEvents, HairRule) {
    Touch("data/femalesuitjsonData.json",
          R"({"info":[{"res_name":"s1","extra_info":"hidehair"},{"res_name":"s2","extra_info":"HideHair"},)"
          R"({"res_name":"s3","extra_info":"hidehair"},{"res_name":"s3","extra_info":"none"},{"res_name":"s4"}]})");
    Touch("data/malesuitjsonData.json", R"({"info":[{"res_name":"m1","extra_info":"hidehair"}]})");
    struct Case {
        Help::Dictionary profile;
        bool hide;
    };
    // The haircut key picks which suit is looked up: the last row names s1, which hides hair, yet
    // gives false because malesuit is read and is absent. A value with URLs is looked up by its
    // last part.
    const std::vector<Case> cases = {
        {{{"femalehaircut", "h"}, {"femalesuit", "s1"}}, true},
        {{{"femalehaircut", "h"}, {"femalesuit", "http://a,http://b,s1"}}, true},
        {{{"femalehaircut", "h"}, {"femalesuit", "s2"}}, false},  // exact, case-sensitive
        {{{"femalehaircut", "h"}, {"femalesuit", "s3"}}, false},  // the last entry decides
        {{{"femalehaircut", "h"}, {"femalesuit", "s4"}}, false},
        {{{"femalehaircut", "h"}}, false},
        {{{"malesuit", "m1"}}, true},
        {{{"femalesuit", "s1"}}, false},  // no female haircut: the male key is asked
    };
    for (const auto& c : cases) EXPECT_EQ(Help::shouldHideHair(c.profile), c.hide) << Help::ProfileToJson(c.profile);
    // A profile key cannot lead the list reader out of its folder.
    EXPECT_FALSE(Help::ReadJsonDataWithName("../data/femalesuit"));
    // This plain name finds the list, so the refusal above is due to the path in the name:
    // ../data/femalesuit would lead to this very file.
    EXPECT_TRUE(Help::ReadJsonDataWithName("femalesuit"));
    EXPECT_FALSE(Help::ReadJsonDataWithName("absent"));
    EXPECT_TRUE(log.Contains("checkjson myDateDicName file not exit"));
}

TEST(HelpServices, DigestTimeAndReachability) {
    struct Case {
        std::string in, md5;
    };
    for (const auto& c : std::vector<Case>{{"", "d41d8cd98f00b204e9800998ecf8427e"},
                                           {"abc", "900150983cd24fb0d6963f7d28e17f72"},
                                           {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
                                           {"\xE4\xB8\xAD", "aed1dfbc31703955e64806b799b67645"}})
        EXPECT_EQ(Help::GetMD5(c.in), c.md5) << c.in;
    // The clock moves, so only the shape is checked: 14 characters, all digits.
    std::string t = Help::GetCurrTime();
    ASSERT_EQ(t.size(), 14u);
    EXPECT_TRUE(std::all_of(t.begin(), t.end(), ::isdigit));
    for (auto [reach, expected] : std::vector<std::pair<platform::NetworkReachability, bool>>{
             {platform::NetworkReachability::NotReachable, false},
             {platform::NetworkReachability::ReachableViaCarrierDataNetwork, true},
             {platform::NetworkReachability::ReachableViaLocalAreaNetwork, true}}) {
        platform::App::SetInternetReachability(reach);
        EXPECT_EQ(Help::checkNetworkReachability(), expected);
    }
    // Reachability set in the loop would outlast this test; the reset also comes before the
    // version is read.
    platform::App::ResetFacts();
    EXPECT_EQ(Help::GetclientVersion(), "1.0");
}

}  // namespace
