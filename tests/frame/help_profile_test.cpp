#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <filesystem>

#include "frame/FileUtility.h"
#include "frame/Help.h"
#include "platform/Settings.h"
#include "tests/support/HelpFixture.h"

namespace fs = std::filesystem;
using Tavimo::Resources::AssetType;
using Tavimo::Resources::CharacterProfile;
using Tavimo::Resources::Sex;

namespace {

std::vector<std::pair<std::string, std::string>> Items(const Help::Dictionary& d) { return {d.begin(), d.end()}; }

TEST(ProfileWriter, EscapesCharacterByCharacter) {
    struct Case {
        std::string value, written;
    };
    const std::vector<Case> cases = {
        {"plain text 0-9 ~", "plain text 0-9 ~"},
        {"a/b", "a/b"},
        {"q\"b\\", "q\\\"b\\\\"},
        {"\b\t\n\f\r", "\\b\\t\\n\\f\\r"},
        {"\x0B", "\\u000B"},
        {"\x01\x1F\x7F", "\\u0001\\u001F\\u007F"},
        {"\xE4\xB8\xAD", "\\u4E2D"},                   // 中, upper-case hexadecimal
        {"\xC3\xA9", "\\u00E9"},
        {"\xF0\x9F\x98\x80", "\\uD83D\\uDE00"},       // one unit pair per character outside the basic plane
        {"\xFF", "\\uFFFD"},                           // a malformed byte
    };
    for (const auto& c : cases) {
        Help::Dictionary d;
        d["k"] = c.value;
        EXPECT_EQ(Help::ProfileToJson(d), "{\"k\":\"" + c.written + "\"}") << c.written;
    }
    EXPECT_EQ(Help::ProfileToJson({}), "{}");
    Help::Dictionary order;
    order["z"] = "1";
    order["a"] = "2";
    order["m\xE4\xB8\xAD"] = "3";
    EXPECT_EQ(Help::ProfileToJson(order), "{\"z\":\"1\",\"a\":\"2\",\"m\\u4E2D\":\"3\"}");
    // What is written reads back to the same map.
    Help::Dictionary all;
    for (const auto& c : cases) all["k" + std::to_string(all.size())] = c.value;
    all.erase("k9");  // the malformed byte does not survive, by design
    EXPECT_EQ(QFrame::Json::ToStringMap(Help::ProfileToJson(all)), all);
}

TEST(DefaultProfiles, BothSexes) {
    auto f = Help::getDefaultFemaleDict();
    auto m = Help::getDefaultMaleDict();
    ASSERT_EQ(f.size(), 20u);
    ASSERT_EQ(m.size(), 18u);
    EXPECT_EQ(f.begin()->first, "femaleeyeball");
    EXPECT_EQ(m.begin()->first, "malebeard");
    EXPECT_EQ(f.get("femalehaircut"), "g_hair_a082");
    EXPECT_EQ(f.get("femaleeyemakeupcolor"), "RGBA(0.000, 0.000, 0.000, 0.000)");
    EXPECT_EQ(m.get("malemouthcolor"), "RGBA(0.929, 0.596, 0.600, 1.000)");
    EXPECT_FALSE(f.contains("femalebeard"));
    EXPECT_FALSE(m.contains("maleeyelash"));
    EXPECT_FALSE(m.contains("maletop"));
    EXPECT_EQ(Help::FemaleInitDictionary, f);
    EXPECT_EQ(Help::MaleiniDictionary, m);
    // Every plain default value is a default bundle name.
    for (const auto* d : {&f, &m})
        for (const auto& [k, v] : *d)
            if (k.find("color") == std::string::npos) {
                EXPECT_TRUE(Help::IsDefaultBundleName(v)) << k;
            }
}

TEST(Colours, ParseWriteAndLocale) {
    struct Case {
        std::string text;
        bool ok;
        platform::Color c;
    };
    const std::vector<Case> cases = {
        {"RGBA(0.392, 0.271, 0.188, 1.000)", true, {0.392f, 0.271f, 0.188f, 1.0f}},
        {"RGBA(0.9529412,0.7960785,0.7921569,1)", true, {0.9529412f, 0.7960785f, 0.7921569f, 1.0f}},
        {"RGBA( 1 , 0 , 0.5 , 0 )", true, {1, 0, 0.5f, 0}},
        {"0.1, 0.2, 0.3, 0.4", true, {0.1f, 0.2f, 0.3f, 0.4f}},
        {"RGBA(0.1, 0.2, 0.3)", false, {}},
        {"RGBA(0,1;0.2,0.3,0.4)", false, {}},
        {"RGBA(a, b, c, d)", false, {}},
        {"RGBA(nan, 0, 0, 1)", false, {}},
        {"", false, {}},
    };
    // A decimal-comma locale must not change what is read or written (the C locale only when installed).
    struct CommaDecimal : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const char* locale = std::setlocale(LC_ALL, "de_DE.UTF-8");
    for (const auto& c : cases) {
        platform::Color got;
        EXPECT_EQ(Help::TryParseColor(c.text, got), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(got, c.c) << c.text;
        }
        platform::Color viaString = Help::StringTOColol(c.text);
        EXPECT_EQ(viaString, c.ok ? c.c : platform::Color::white()) << c.text;
    }
    EXPECT_EQ(Help::ColorToText({0.392f, 0.2706f, 0.188f, 1.0f}), "RGBA(0.392, 0.271, 0.188, 1.000)");
    EXPECT_EQ(Help::ColorToText({0, 1, 0.5f, 0.0004f}), "RGBA(0.000, 1.000, 0.500, 0.000)");
    if (locale) std::setlocale(LC_ALL, "C");
    std::locale::global(previous);
}

using HelpProfile = testhost::HelpFixture;

TEST_F(HelpProfile, PartColoursFromSettingsThenDefaults) {
    struct Case {
        AssetType part;
        Sex sex;
        std::string setting;  // "" = no setting
        platform::Color expected;
    };
    const platform::Color brown{0.392f, 0.271f, 0.188f, 1.0f};
    const std::vector<Case> cases = {
        {AssetType::beard, Sex::male, "", brown},
        {AssetType::eyelash, Sex::male, "", {1, 1, 1, 1}},
        {AssetType::eyelash, Sex::female, "", {0, 0, 0, 1}},
        {AssetType::haircut, Sex::female, "RGBA(0.1, 0.2, 0.3, 0.4)", {0.1f, 0.2f, 0.3f, 0.4f}},
        {AssetType::haircut, Sex::male, "RGBA(broken)", brown},            // a bad setting takes the default
        {AssetType::top, Sex::female, "RGBA(0.5,0.5,0.5)", {1, 1, 1, 1}},  // no default: white
    };
    for (const auto& c : cases) {
        platform::Settings::DeleteAll();
        std::string key = Tavimo::Resources::ToString(c.sex) + Tavimo::Resources::ToString(c.part) + "color";
        if (!c.setting.empty()) platform::Settings::SetString(key, c.setting);
        EXPECT_EQ(Help::GetTypeColor(c.part, c.sex), c.expected) << key;
        // The second avatar reads only the "_other" key and falls back to the defaults.
        EXPECT_EQ(Help::GetOtherTypeColor(c.part, c.sex), Help::GetDefaultColorWithType(key, c.sex)) << key;
        if (!c.setting.empty()) {
            platform::Settings::SetString(key + "_other", "RGBA(0, 0, 1, 1)");
            EXPECT_EQ(Help::GetOtherTypeColor(c.part, c.sex), (platform::Color{0, 0, 1, 1})) << key;
        }
    }
    EXPECT_EQ(Help::GetDefaultColorWithType("", Sex::female), (platform::Color{1, 1, 1, 1}));
}

TEST_F(HelpProfile, WriteIsDurableAndReportsFailure) {
    Help::Dictionary first;
    first["femalehaircut"] = "g_hair_a082";
    fs::remove_all(root / "user");  // the folder is made when missing
    ASSERT_TRUE(Help::DictionaryToJson(first));
    EXPECT_EQ(Utils::FileUtility::ReadText(UserJson()), R"({"femalehaircut":"g_hair_a082"})");
    EXPECT_TRUE(log.Contains("文件目录不存在，创建目录"));
    EXPECT_TRUE(log.Contains("角色写入成功 => " + UserJson()));

    // Interrupted between the complete temporary file and the rename: the old profile is still there.
    Help::Dictionary second;
    second["malehaircut"] = "b_hair_a022";
    Utils::FileUtility::beforeDurableRename = [](const fs::path&) { throw std::runtime_error("killed"); };
    EXPECT_FALSE(Help::DictionaryToJson(second));
    Utils::FileUtility::beforeDurableRename = nullptr;
    EXPECT_EQ(Help::JsonToDictionaryWithPath(UserJson()), first);
    ASSERT_TRUE(Help::DictionaryToJson(second));
    EXPECT_EQ(Help::JsonToDictionaryWithPath(UserJson()), second);
}

TEST_F(HelpProfile, ReadersTakeAnyObjectAndTreatNonJsonAsMissing) {
    Touch("user/Character.json", R"({"femalehaircut":"http://a,http://b,g_hair_a090","n":5,"f":true})");
    Help::Dictionary d;
    d["pre"] = "kept";
    Help::JsonToDictionary(d);
    EXPECT_EQ(Items(d), (std::vector<std::pair<std::string, std::string>>{
                            {"pre", "kept"}, {"femalehaircut", "http://a,http://b,g_hair_a090"}, {"n", "5"}, {"f", "true"}}));
    EXPECT_EQ(Help::GetCurrentCharacterJsonStr(), R"({"femalehaircut":"g_hair_a090","n":"5","f":"true"})");
    EXPECT_EQ(Help::GetOtherJsonWithPath(UserJson()), R"({"femalehaircut":"http://a,http://b,g_hair_a090","n":"5","f":"true"})");
    EXPECT_EQ(Help::GetOtherJsonWithPath((root / "absent.json").string()), "");
    EXPECT_TRUE(Help::JsonToDictionaryWithPath((root / "absent.json").string()).empty());

    Touch("user/Character.json", "{not json");
    Help::Dictionary e;
    EXPECT_NO_THROW(Help::JsonToDictionary(e));
    EXPECT_TRUE(e.empty());
    EXPECT_EQ(Help::GetOtherJsonWithPath(UserJson()), "");
    EXPECT_EQ(Help::GetCurrentCharacterJsonStr(), "{}");
}

TEST_F(HelpProfile, JsonCheckRepairsBrokenParts) {
    Touch("bundle/g_hair_a999");  // downloaded plain pack present
    Touch("victim");
    const std::string twoUrls = "http://i.example/x,http://a.example/x,g_hair_a090";
    Touch("other.json", std::string("{") +
                            R"("femalehaircut":"g_hair_a001",)"               // pack missing -> default
                            R"x("femalehaircutcolor":"RGBA(1, 0, 0, 1)",)x"      // colours stay
                            R"("femaleeyebrow":"http://a.example/x,g_eyebrow_a001",)"  // two parts -> default
                            R"("femalemouth":")" + twoUrls + R"(",)"           // three parts stay without the pack
                            R"("femaleglass":"g_hair_a999",)"                  // present -> stays
                            R"("femalesuit":"../victim",)"                     // not a plain name -> default
                            R"("femalehead":"http://a,http://b,../../victim",)" // unsafe name in a URL value -> default
                            R"("femaletop":"gone_top",)"                       // broken, no default -> dropped
                            R"("femalebottom":"http://a,http://b,b1",)"        // good value without a default stays
                            R"("malebeard":"b_beard_zzz"})");                  // default of the male table
    auto checked = Help::JsonCheck((root / "other.json").string());
    EXPECT_EQ(Items(checked), (std::vector<std::pair<std::string, std::string>>{
                                  {"femalehaircut", "g_hair_a082"},
                                  {"femalehaircutcolor", "RGBA(1, 0, 0, 1)"},
                                  {"femaleeyebrow", "g_eyebrow_a007"},
                                  {"femalemouth", twoUrls},
                                  {"femaleglass", "g_hair_a999"},
                                  {"femalesuit", "g_a114"},
                                  {"femalehead", "g_head_a"},
                                  {"femalebottom", "http://a,http://b,b1"},
                                  {"malebeard", "b_beard_a000"}}));
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "femaletop"), 1);
    EXPECT_TRUE(log.Contains("newJsonDictionary==9"));
    EXPECT_TRUE(fs::exists(root / "victim"));
}

TEST_F(HelpProfile, JsonCheckFallsBackToTheCurrentSexDefaults) {
    struct Case {
        std::string file;  // "" = no file
        Sex sex;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"", Sex::female, "json check erro -> json path为空 => female"},
        {"", Sex::male, "json check erro -> json path为空 => male"},
        {"{}", Sex::male, "check json erro -> jsonpath 为空"},
        {"not json at all", Sex::female, "check json erro -> jsonpath 为空"},
        {"[1,2]", Sex::male, "check json erro -> jsonpath 为空"},
    };
    for (const auto& c : cases) {
        log.Clear();
        CharacterProfile::Reset();
        CharacterProfile::LoadDefault(c.sex);
        fs::remove(UserJson());
        if (!c.file.empty()) Touch("user/Character.json", c.file);
        auto checked = Help::JsonSelfCheck();
        EXPECT_EQ(checked, c.sex == Sex::male ? Help::getDefaultMaleDict() : Help::getDefaultFemaleDict()) << c.file;
        EXPECT_EQ(log.Count(platform::LogLevel::Error, c.error), 1) << c.file;
        EXPECT_EQ(log.Count(platform::LogLevel::Warning, "current user json:" + UserJson()), 1);
    }
    EXPECT_TRUE(Help::JsonCheck("").size() > 0);
}

TEST_F(HelpProfile, UpdateSelfJsonTakesTheSexFromTheFirstKey) {
    struct Case {
        std::string file;
        Sex sex;
    };
    Touch("bundle/b_x");
    const std::vector<Case> cases = {
        {R"({"malebeard":"b_beard_a000","femalehaircut":"g_hair_a082"})", Sex::male},
        {R"({"femalehaircut":"g_hair_a082","malebeard":"b_beard_a000"})", Sex::female},
        {R"({"somekey":"b_x"})", Sex::male},
    };
    for (const auto& c : cases) {
        platform::Settings::DeleteAll();
        CharacterProfile::Reset();
        Touch("user/Character.json", c.file);
        std::vector<Sex> announced;
        auto token = CharacterProfile::onSexUpdate.Subscribe([&](Sex s) { announced.push_back(s); });
        Help::UpdateSelfJson();
        CharacterProfile::onSexUpdate.Unsubscribe(token);
        EXPECT_EQ(CharacterProfile::instance().sex, c.sex) << c.file;
        EXPECT_EQ(announced, std::vector<Sex>{c.sex}) << c.file;
        for (const auto& [k, v] : QFrame::Json::ToStringMap(c.file))
            EXPECT_EQ(platform::Settings::GetString(k), v) << k;
    }
}

TEST_F(HelpProfile, SettingsAndCombining) {
    Help::SaveInitAssets("g_hair_a082", "female", AssetType::haircut);
    EXPECT_EQ(platform::Settings::GetString("femalehaircut"), "g_hair_a082");
    EXPECT_EQ(Help::GetInitAssetPath("ignored", "female", AssetType::haircut), "g_hair_a082");

    Help::Dictionary d;
    EXPECT_TRUE(Help::setDefaultValueWithKey(d, "malehaircut"));
    EXPECT_TRUE(Help::setDefaultValueWithKey(d, "femalesuit"));
    EXPECT_FALSE(Help::setDefaultValueWithKey(d, "femalebeard"));
    EXPECT_EQ(Items(d), (std::vector<std::pair<std::string, std::string>>{{"malehaircut", "b_hair_a022"}, {"femalesuit", "g_a114"}}));

    Help::Dictionary origin{{"femalehaircut", "h"}, {"femalehaircutcolor", "c1"}, {"femalesuit", "s1"}, {"femaleglass", "g"}};
    Help::Dictionary dest{{"femalehaircut", "H"}, {"femalehaircutcolor", "C2"}, {"femalesuit", ""}, {"extra", "x"}};
    EXPECT_EQ(Items(Help::CombineDictionary(origin, dest)),
              (std::vector<std::pair<std::string, std::string>>{
                  {"femalehaircut", "h"}, {"femalehaircutcolor", "C2"}, {"femalesuit", "s1"}, {"femaleglass", "g"}}));
    EXPECT_EQ(Help::CombineDictionary(origin, {}), origin);
    Help::Dictionary inPlace = origin;
    Help::CombineDictionary(inPlace, dest, {"femalehaircut", "femalesuit", "extra"});
    EXPECT_EQ(inPlace.get("femalehaircut"), "H");
    EXPECT_EQ(inPlace.get("femalesuit"), "s1");
    EXPECT_FALSE(inPlace.contains("extra"));
}

}  // namespace
