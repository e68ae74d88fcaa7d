// The old profile migration: bare default names without a request, the request text and the suit triple,
// the colour form, three attempts that keep the old file, incomplete replies, files that end the migration
// untouched, and a Character.json that is never overwritten.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assets/DownLoadOtherCharaterBundles.h"
#include "assets/NetworkService.h"
#include "avatar/CharacterProfile.h"
#include "avatar/InitCharacer.h"
#include "avatar/OldJsonToNewJson.h"
#include "frame/FileUtility.h"
#include "frame/NetWorkCheck.h"
#include "platform/App.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/net/HttpClient.h"
#include "tests/avatar/AvatarFixture.h"

using namespace avatartest;
using platform::Engine;
using platform::Settings;
using QFrame::OrderedJson;
using Tavimo::NetWork::NetworkService;
namespace fs = std::filesystem;

namespace {

// The root address that SetUp has the host answer, trailing slash included, followed by the API
// path. The two must change together, or SentTexts and AnswerApi no longer match the migration's
// requests.
constexpr const char* kApi = "http://api.test/v1/get_old2new_data";

// Same three-field form as a migrated profile value: two addresses and the bare name, separated by
// commas. The migration is expected to copy this text whole into the new profile.
std::string Value(const std::string& name) { return "http://ios.test/" + name + ",http://cdn.test/" + name + "," + name; }

// One entry of an old record. Channels run from 0 to 255, and the default colour is for tests that
// don't look at it. The asset name is the last of four path segments, as in
// assets/female/haircut/g_hair_a083.
OrderedJson Feature(int part, const std::string& assetID, int r = 10, int g = 20, int b = 30, int a = 255) {
    return {{"part", part}, {"assetID", assetID}, {"color", {{"r", r}, {"g", g}, {"b", b}, {"a", a}}}};
}

// The order of the features is kept in the array, and it matters: the names in the request text
// follow it.
OrderedJson Record(int sex, std::vector<OrderedJson> features) {
    return {{"sex", sex}, {"lastUpdateTime", 1000}, {"selectedFeatures", OrderedJson(std::move(features))}};
}

// Runs the migration against scripted HTTP replies and a recording host. A test writes the old
// file, calls MyOldJsonToNewJson, usually pumps with Settle, then checks four outcomes: the new
// file, whether the old one is still there, what was asked and what the host heard.
class OldProfileMigrationTest : public AvatarTest {
protected:
    void SetUp() override {
        AvatarTest::SetUp();
        // The migration's request address is built on this root, so it has to be answered before a
        // migration runs.
        host.answers["_getRootUrl"] = "http://api.test/";
        NetworkService::Reset();
        NetworkService::blockingWait = [](int) {};
        platform::HttpClient::SetTransport(fake);
        // Reports a connection, so the failures tested here come from the replies and not from a
        // missing network.
        platform::App::SetInternetReachability(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
        DownLoadOtherCharaterBundles::Forget();
    }
    // Takes back the static state that SetUp changed, base class last, so no reply, queue or
    // listener reaches the next test.
    void TearDown() override {
        DownLoadOtherCharaterBundles::Forget();
        platform::HttpClient::SetTransport(nullptr);
        NetworkService::Reset();
        NetworkService::blockingWait = nullptr;
        NetWorkCheck::netWorkCheckDelegate.Clear();
        AvatarTest::TearDown();
    }
    // The migration on an object of its own, bound to an InitCharacer.
    OldJsonToNewJson* Make() {
        auto* init = GameObject::Create("InitCharacer")->AddComponent<InitCharacer>();
        auto* m = GameObject::Create("OldJsonToNewJson")->AddComponent<OldJsonToNewJson>();
        // Bound before the step, so the migration already has its InitCharacer when the starts
        // run. That same step seeds the default settings, which is why tests that need other
        // values store them after Make or count on the fallback to replace them.
        m->initInitCharacer = init;
        Engine::Step();
        return m;
    }
    // The old file lies under data and has a space in its name; the migrated profile goes to the
    // separate path UserJson().
    std::string OldPath() const { return (root / "data" / "Character Profile.json").string(); }
    // Binary mode writes the bytes as given, which matters for the cases with broken or empty
    // text.
    void WriteOld(const std::string& text) { std::ofstream(OldPath(), std::ios::binary) << text; }
    void WriteRecord(const OrderedJson& record) { WriteOld(record.dump()); }
    Help::Dictionary NewProfile() const { return Help::JsonToDictionaryWithPath(UserJson()); }
    std::vector<std::string> Statuses() const {
        std::vector<std::string> out;
        for (const auto& c : host.CallsOf("_unityDownloadDataStatus")) out.push_back(c.texts.at(0));
        return out;
    }
    // Collects the res_name field of each request to the API and ignores requests to other
    // addresses. Its size is thus the number of attempts, whatever bundles are fetched as well.
    std::vector<std::string> SentTexts() const {
        std::vector<std::string> out;
        for (const auto& r : fake->Requests())
            if (r.url == kApi)
                for (const auto& [k, v] : r.form)
                    if (k == "res_name") out.push_back(v);
        return out;
    }
    // Wraps the data in the reply's envelope. The answer stands for repeated requests, so a bad
    // reply set once here meets all three attempts.
    void AnswerApi(const OrderedJson& data) {
        fake->Answer(kApi, platform::FakeHttpAnswer::Ok(OrderedJson{{"code", 200}, {"data", data}, {"err_msg", ""}}.dump()));
    }
    // Alternates transport and engine, since a reply may lead to work in a later step and that
    // work to another request. The count is fixed, so it is also enough for the three attempts of
    // a failing migration.
    void Settle() {
        for (int i = 0; i < 50; ++i) {
            fake->Pump();
            Engine::Step();
        }
    }
    // An absent key yields the fallback text and so fails the comparison, just as a changed value
    // does.
    static bool SettingsHoldDefaults() {
        for (const auto& d : {Help::getDefaultFemaleDict(), Help::getDefaultMaleDict()})
            for (const auto& [key, value] : d)
                if (Settings::GetString(key, "<absent>") != value) return false;
        return true;
    }
    std::shared_ptr<platform::FakeHttpTransport> fake = std::make_shared<platform::FakeHttpTransport>();
};

// Parts that ship with the app keep their bare names; no request; the old file goes and the host hears "true".
TEST_F(OldProfileMigrationTest, AllDefaultsNeedNoRequest) {
    // The sex is held as JSON and not as a number because old records may carry it as text, as the
    // third case does.
    struct Case {
        const char* name;
        OrderedJson sex;
        std::string sexStr, head, hair;
    };
    const Case cases[] = {
        {"female (0)", 0, "female", "g_head_a", "g_hair_a082"},
        {"male (1)", 1, "male", "b_head_a", "b_hair_a022"},
        {"male as text", "1", "male", "b_head_a", "b_hair_a022"},
        {"anything else is female", 7, "female", "g_head_a", "g_hair_a082"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The previous case wrote a Character.json, and an existing one stops the migration before
        // it does anything.
        fs::remove(UserJson());
        host.calls.clear();
        fake->ClearRequests();
        OrderedJson record = Record(0, {Feature(3, "assets/" + k.sexStr + "/head/" + k.head, 252, 209, 211),
                                        Feature(4, "assets/" + k.sexStr + "/haircut/" + k.hair, 100, 69, 48)});
        // Replaces the 0 given to Record, which takes only an integer and could not hold the text
        // "1".
        record["sex"] = k.sex;
        WriteRecord(record);
        OldJsonToNewJson* m = Make();
        m->MyOldJsonToNewJson();
        Settle();
        EXPECT_TRUE(SentTexts().empty());
        // Channels are divided by 255 and written with three decimals: 252 gives 0.988, 209 gives
        // 0.820 and 211 gives 0.827. The alpha of 255 becomes 1.000.
        const Help::Dictionary want = {{k.sexStr + "headcolor", "RGBA(0.988, 0.820, 0.827, 1.000)"},
                                       {k.sexStr + "head", k.head},
                                       {k.sexStr + "haircutcolor", "RGBA(0.392, 0.271, 0.188, 1.000)"},
                                       {k.sexStr + "haircut", k.hair}};
        EXPECT_EQ(NewProfile(), want);
        EXPECT_FALSE(fs::exists(OldPath()));
        ASSERT_FALSE(Statuses().empty());
        // Only the last status is compared, as the point is what the host is left with.
        EXPECT_EQ(Statuses().back(), "true");
        EXPECT_EQ(Settings::GetString(k.sexStr + "haircut"), k.hair) << "the new profile is the current one";
        platform::Destroy(m->gameObject());
        Engine::Step();
    }
}

// The request text: top#bottom#shoe (each empty when absent), then ",name" per other part in profile order.
TEST_F(OldProfileMigrationTest, RequestText) {
    struct Case {
        const char* name;
        std::vector<OrderedJson> features;
        std::string text;
    };
    // Parts 0, 1 and 2 fill the three places before the first comma wherever they stand in the
    // record: in the first case the haircut comes second there but last in the text. Identifiers
    // with fewer than four segments add nothing, so assets/female/g_hair_a083 is dropped while the
    // glasses after it are still asked for.
    const std::vector<Case> cases = {
        {"garments and a haircut",
         {Feature(0, "assets/female/top/g_a115_tops"), Feature(4, "assets/female/haircut/g_hair_a083"),
          Feature(1, "assets/female/bottom/g_a115_bottoms"), Feature(2, "assets/female/shoe/g_a115_shoes_highheel")},
         "g_a115_tops#g_a115_bottoms#g_a115_shoes_highheel,g_hair_a083"},
        {"no garments", {Feature(4, "assets/female/haircut/g_hair_a083"), Feature(9, "assets/female/mouth/g_mouth_a001")},
         "##,g_hair_a083,g_mouth_a001"},
        {"shoes only, defaults not asked",
         {Feature(3, "assets/female/head/g_head_a"), Feature(2, "assets/female/shoe/g_shoes_x")}, "##g_shoes_x"},
        {"short identifiers skipped",
         {Feature(4, "assets/female/g_hair_a083"), Feature(4, "g_hair_a084"), Feature(7, "assets/female/glass/g_glasses_a001")},
         "##,g_glasses_a001"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fake->ClearRequests();
        WriteRecord(Record(0, k.features));
        OldJsonToNewJson* m = Make();
        m->MyOldJsonToNewJson();
        // Checked without Settle: the first request goes out within the call itself. Pumping would
        // let it fail and add the repeat attempts to the list. As no reply arrives, no
        // Character.json is written that could stop the next case.
        ASSERT_EQ(SentTexts().size(), 1u);
        EXPECT_EQ(SentTexts()[0], k.text);
        platform::Destroy(m->gameObject());
        Engine::Step();
    }
}

// The asked triple becomes the suit; other names take their value; another suit's triple in the reply is not taken.
TEST_F(OldProfileMigrationTest, SuitFromTheAskedTriple) {
    WriteRecord(Record(0, {Feature(0, "assets/female/top/g_a115_tops"), Feature(1, "assets/female/bottom/g_a115_bottoms"),
                        Feature(2, "assets/female/shoe/g_a115_shoes_highheel"), Feature(4, "assets/female/haircut/g_hair_a083"),
                        Feature(3, "assets/female/head/g_head_a")}));
    // Two of the four entries were asked for. The male triple and g_hair_a084 were not, and must
    // leave no trace in the profile.
    AnswerApi(OrderedJson::array({
        {{"res_name", "g_a115_tops#g_a115_bottoms#g_a115_shoes_highheel"}, {"download_url_all", Value("g_a115")}},
        {{"res_name", "b_a330_tops#b_a330_bottoms#b_a330_shoes"}, {"download_url_all", Value("b_a330")}},
        {{"res_name", "g_hair_a083"}, {"download_url_all", Value("g_hair_a083")}},
        {{"res_name", "g_hair_a084"}, {"download_url_all", Value("g_hair_a084")}},
    }));
    OldJsonToNewJson* m = Make();
    m->MyOldJsonToNewJson();
    Settle();
    const Help::Dictionary profile = NewProfile();
    EXPECT_EQ(profile.get("femalesuit"), Value("g_a115"));
    EXPECT_EQ(profile.get("femalehaircut"), Value("g_hair_a083"));
    EXPECT_EQ(profile.get("femalehead"), "g_head_a");
    // The one suit entry takes the place of the three garments. Their colours are separate entries
    // and stay, as the next check shows for the top.
    for (const char* k : {"femaletop", "femalebottom", "femaleshoe"}) EXPECT_FALSE(profile.contains(k)) << k;
    EXPECT_TRUE(profile.contains("femaletopcolor"));
    EXPECT_FALSE(fs::exists(OldPath()));
    EXPECT_EQ(SentTexts().size(), 1u);
    // Three garments and the haircut. The head ships with the app and is not among the names to
    // ask for.
    EXPECT_EQ(m->needRequesDictionary.size(), 4u);
}

// 243 of the old record is written in the profile file's colour form, which the editor reads back.
TEST_F(OldProfileMigrationTest, ColoursInTheProfileForm) {
    // By the same division, 243 becomes 0.953, 203 becomes 0.796 and 202 becomes 0.792. The second
    // feature has an alpha of 0, which must come out as 0.000 and not be taken for a missing
    // colour.
    WriteRecord(Record(0, {Feature(3, "assets/female/head/g_head_a", 243, 203, 202, 255),
                        Feature(10, "assets/female/eyemakeup/none", 0, 0, 0, 0)}));
    // No Settle is needed: neither part has to be asked for, so the profile is written before the
    // call returns.
    Make()->MyOldJsonToNewJson();
    const Help::Dictionary profile = NewProfile();
    EXPECT_EQ(profile.get("femaleheadcolor"), "RGBA(0.953, 0.796, 0.792, 1.000)");
    EXPECT_EQ(profile.get("femaleeyemakeupcolor"), "RGBA(0.000, 0.000, 0.000, 0.000)");
    const platform::Color c = Help::StringTOColol(profile.get("femaleheadcolor"));
    // Three decimals are enough for the way back only if the reader rounds: 0.796 times 255 is
    // 202.98, which has to give 203, while cutting it off would give 202.
    EXPECT_EQ(platform::Color32::FromColor(c), (platform::Color32{243, 203, 202, 255}));

    // The single-channel conversion keeps the shortest float text.
    const std::pair<const char*, const char*> channels[] = {{"243", "0.9529412"}, {"255", "1"}, {"0", "0"}, {"202", "0.7921569"}, {"x", "0"}};
    // 243 / 255 is 0.95294117..., for which 0.9529412 is the shortest text that reads back as the
    // same float. Text that is no number counts as 0.
    for (const auto& [in, out] : channels) EXPECT_EQ(OldJsonToNewJson::RGBChangeToNewRGB(in), out) << in;
}

// A failing API: three attempts from the old file with empty maps, then the defaults; the old file stays and
// the next start tries again.
TEST_F(OldProfileMigrationTest, ThreeFailuresKeepTheOldFile) {
    WriteRecord(Record(1, {Feature(4, "assets/male/haircut/b_hair_a023"), Feature(3, "assets/male/head/b_head_a")}));
    // A value that is not a default, so the return to the defaults after the last attempt can be
    // seen.
    Settings::SetString("malehaircut", "b_hair_a555");
    OldJsonToNewJson* m = Make();
    m->MyOldJsonToNewJson();
    Settle();
    // Three identical texts show that each attempt starts afresh from the file, with no names left
    // over from the one before. The head ships with the app, so only the haircut appears.
    EXPECT_EQ(SentTexts(), (std::vector<std::string>{"##,b_hair_a023", "##,b_hair_a023", "##,b_hair_a023"}));
    EXPECT_EQ(m->needRequesDictionary.size(), 1u);
    EXPECT_TRUE(fs::exists(OldPath()));
    EXPECT_FALSE(fs::exists(UserJson()));
    // The host hears of the failure once, after the last attempt, and not once per attempt.
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"false"}));
    EXPECT_TRUE(SettingsHoldDefaults());

    platform::Destroy(m->gameObject());
    Engine::Step();
    // From here on the API answers. The old file was kept, so a new component can migrate it
    // without the test writing it again.
    AnswerApi(OrderedJson::array({{{"res_name", "b_hair_a023"}, {"download_url_all", Value("b_hair_a023")}}}));
    Make()->MyOldJsonToNewJson();
    Settle();
    // Three failed requests and one that succeeded; the list was not cleared in between.
    EXPECT_EQ(SentTexts().size(), 4u);
    EXPECT_EQ(NewProfile().get("malehaircut"), Value("b_hair_a023"));
    EXPECT_FALSE(fs::exists(OldPath()));
}

// A reply that leaves an asked name without a value writes nothing: it counts as a failed attempt.
TEST_F(OldProfileMigrationTest, IncompleteRepliesWriteNothing) {
    struct Case {
        const char* name;
        OrderedJson data;
    };
    // Each reply fails to cover the triple, the haircut and the mouth that are asked for. In the
    // third, two of three have a value, and that still isn't enough. In the fourth, the triple of
    // g_a116 may not stand for that of g_a115. In the last, an empty text and the number 5 don't
    // count as values, and the stray "x" must be passed over without harm.
    const std::vector<Case> cases = {
        {"empty array", OrderedJson::array()},
        {"not an array", {{"res_name", "g_hair_a083"}}},
        {"the mouth is missing", OrderedJson::array({{{"res_name", "g_hair_a083"}, {"download_url_all", Value("g_hair_a083")}},
                                                     {{"res_name", "g_a115_tops#g_a115_bottoms#g_a115_shoes"},
                                                      {"download_url_all", Value("g_a115")}}})},
        {"another suit's triple", OrderedJson::array({{{"res_name", "g_hair_a083"}, {"download_url_all", Value("g_hair_a083")}},
                                                      {{"res_name", "g_mouth_a001"}, {"download_url_all", Value("g_mouth_a001")}},
                                                      {{"res_name", "g_a116_tops#g_a116_bottoms#g_a116_shoes"},
                                                       {"download_url_all", Value("g_a116")}}})},
        {"empty and odd values", OrderedJson::array({{{"res_name", "g_hair_a083"}, {"download_url_all", ""}},
                                                     {{"res_name", "g_mouth_a001"}, {"download_url_all", 5}},
                                                     {{"res_name", "g_a115_tops#g_a115_bottoms#g_a115_shoes"},
                                                      {"download_url_all", Value("g_a115")}},
                                                     "x"})},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        host.calls.clear();
        fake->ClearRequests();
        WriteRecord(Record(0, {Feature(0, "assets/female/top/g_a115_tops"), Feature(1, "assets/female/bottom/g_a115_bottoms"),
                            Feature(2, "assets/female/shoe/g_a115_shoes"), Feature(4, "assets/female/haircut/g_hair_a083"),
                            Feature(9, "assets/female/mouth/g_mouth_a001")}));
        AnswerApi(k.data);
        OldJsonToNewJson* m = Make();
        m->MyOldJsonToNewJson();
        Settle();
        // An incomplete reply arrives with code 200 and still uses up one of the three attempts,
        // like a failed request.
        EXPECT_EQ(SentTexts().size(), 3u);
        EXPECT_TRUE(fs::exists(OldPath()));
        // Nothing is written even when some values did arrive: a partial Character.json would stop
        // later migrations and the missing parts would be lost.
        EXPECT_FALSE(fs::exists(UserJson()));
        EXPECT_EQ(Statuses(), (std::vector<std::string>{"false"}));
        platform::Destroy(m->gameObject());
        Engine::Step();
    }

    // A complete reply on the second attempt is written.
    host.calls.clear();
    fake->ClearRequests();
    // The one-time answer is used up by the first attempt, and the standing answer set next serves
    // the second. The old file is the one the last case above left in place.
    fake->AnswerOnce(kApi, platform::FakeHttpAnswer::Ok(OrderedJson{{"code", 200}, {"data", OrderedJson::array()}, {"err_msg", ""}}.dump()));
    AnswerApi(OrderedJson::array({{{"res_name", "g_hair_a083"}, {"download_url_all", Value("g_hair_a083")}},
                                  {{"res_name", "g_mouth_a001"}, {"download_url_all", Value("g_mouth_a001")}},
                                  {{"res_name", "g_a115_tops#g_a115_bottoms#g_a115_shoes"}, {"download_url_all", Value("g_a115")}}}));
    Make()->MyOldJsonToNewJson();
    Settle();
    // One request per attempt, and none after the complete reply.
    EXPECT_EQ(SentTexts().size(), 2u);
    EXPECT_EQ(NewProfile().get("femalemouth"), Value("g_mouth_a001"));
    EXPECT_EQ(NewProfile().get("femalesuit"), Value("g_a115"));
    EXPECT_FALSE(fs::exists(OldPath()));
}

// Old files that end the migration with nothing written, deleted, asked or told.
TEST_F(OldProfileMigrationTest, UnusableOldFilesEndTheMigrationUntouched) {
    // Brackets and braces balance, so the text is faulty only in its depth of 100,000 arrays.
    std::string deep = "{\"sex\":";
    for (int i = 0; i < 100000; ++i) deep += "[";
    deep += std::string(100000, ']') + "}";
    const std::pair<const char*, std::string> cases[] = {
        {"empty object", "{}"}, {"an array", "[1,2]"}, {"not JSON", "{\"sex\":"}, {"nested too deep", deep}, {"empty file", ""}};
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        host.calls.clear();
        WriteOld(text);
        OldJsonToNewJson* m = Make();
        // Stored after Make, because the InitCharacer's start would have replaced it with the
        // default.
        Settings::SetString("femalehaircut", "g_hair_a555");
        // Cleared again so that anything the host was told during Make does not count against the
        // migration.
        host.calls.clear();
        m->MyOldJsonToNewJson();
        Settle();
        EXPECT_TRUE(fs::exists(OldPath()));
        EXPECT_FALSE(fs::exists(UserJson()));
        // Not even "false" is sent here, unlike the case of a missing old file in the next test.
        EXPECT_TRUE(Statuses().empty());
        EXPECT_TRUE(fake->Requests().empty());
        EXPECT_EQ(Settings::GetString("femalehaircut"), "g_hair_a555");
        platform::Destroy(m->gameObject());
        Engine::Step();
    }
}

// Without an old file the host hears "false" and the settings of a user migrated before stay as they are.
TEST_F(OldProfileMigrationTest, NoOldFileLeavesTheSettings) {
    Help::DictionaryToJson({{"femalehaircut", "g_hair_a084"}});
    // The raw text is kept and not the parsed profile, so a rewrite with the same content in
    // another layout would show as well.
    const std::string before = Utils::FileUtility::ReadText(UserJson());
    OldJsonToNewJson* m = Make();  // after the InitCharacer's own start
    // Neither value is a default, so a fallback of either sex would be noticed.
    Settings::SetString("femalehaircut", "g_hair_a084");
    Settings::SetString("malehaircut", "b_hair_a024");
    m->MyOldJsonToNewJson();
    Settle();
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"false"}));
    EXPECT_EQ(Settings::GetString("femalehaircut"), "g_hair_a084");
    EXPECT_EQ(Settings::GetString("malehaircut"), "b_hair_a024");
    EXPECT_EQ(Utils::FileUtility::ReadText(UserJson()), before);
    EXPECT_TRUE(fake->Requests().empty());
}

// A Character.json already there, or one written while the request runs, is never overwritten.
TEST_F(OldProfileMigrationTest, ExistingCharacterJsonIsNeverOverwritten) {
    const OrderedJson record = Record(0, {Feature(4, "assets/female/haircut/g_hair_a083"), Feature(3, "assets/female/head/g_head_a")});
    // A complete answer is ready in both passes. Whatever keeps the file from being replaced is
    // therefore the migration's own check and not a failed request.
    AnswerApi(OrderedJson::array({{{"res_name", "g_hair_a083"}, {"download_url_all", Value("g_hair_a083")}}}));
    for (bool duringRequest : {false, true}) {
        SCOPED_TRACE(duringRequest ? "written during the request" : "there before");
        host.calls.clear();
        fake->ClearRequests();
        // Clears away the file of the first pass, so the second one really begins without a
        // Character.json.
        fs::remove(UserJson());
        WriteRecord(record);
        if (!duringRequest) Help::DictionaryToJson({{"femalehaircut", "g_hair_a084"}});
        OldJsonToNewJson* m = Make();
        m->MyOldJsonToNewJson();
        // The request is already out, but its reply is delivered only when Settle pumps. The file
        // thus appears between the two, and a check made only before asking would miss it.
        if (duringRequest) Help::DictionaryToJson({{"femalehaircut", "g_hair_a084"}});
        Settle();
        // A file there from the start prevents the request altogether. One that appears later is
        // found when the reply comes in, after a single request, and does not lead to another
        // attempt.
        EXPECT_EQ(SentTexts().size(), duringRequest ? 1u : 0u);
        EXPECT_EQ(NewProfile(), (Help::Dictionary{{"femalehaircut", "g_hair_a084"}}));
        EXPECT_TRUE(fs::exists(OldPath()));
        EXPECT_EQ(Statuses(), (std::vector<std::string>{"false"}));
        platform::Destroy(m->gameObject());
        Engine::Step();
    }
}

// The first of a repeated top-level key wins.
TEST_F(OldProfileMigrationTest, FirstOccurrenceOfAKeyWins) {
    // Written as raw text because a JSON object built in code would not keep both keys. If the
    // last one won, the record would be female and without features, and neither expected entry
    // would appear.
    WriteOld(R"({"sex":1,"sex":0,"selectedFeatures":[{"part":3,"assetID":"assets/male/head/b_head_a","color":{"r":0,"g":0,"b":0,"a":255}}],"selectedFeatures":[]})");
    Make()->MyOldJsonToNewJson();
    EXPECT_EQ(NewProfile(), (Help::Dictionary{{"maleheadcolor", "RGBA(0.000, 0.000, 0.000, 1.000)"}, {"malehead", "b_head_a"}}));
}

// The sample old profile migrates completely through the content server's reply.
TEST_F(OldProfileMigrationTest, SampleOldProfileMigratesWithTheContentReply) {
    const fs::path content = fs::path(TAVIMO_DATA_DIR) / "content";
    // The reply file holds the bare array of records; AnswerApi adds the envelope around it.
    const OrderedJson reply = QFrame::Json::Parse(Utils::FileUtility::ReadText((content / "api" / "v1" / "get_old2new_data.json").string()));
    AnswerApi(reply);
    // copy_file without options refuses to replace an existing file, so the old path must still be
    // free at this point.
    fs::copy_file(content / "profiles" / "old" / "Character Profile.json", OldPath());
    Make()->MyOldJsonToNewJson();
    Settle();
    // The expected suit value is looked up in the reply itself, so the addresses in the content
    // data can change without touching this test.
    std::string suit;
    for (const auto& e : reply)
        if (e["res_name"] == "g_a115_tops#g_a115_bottoms#g_a115_shoes_highheel") suit = e["download_url_all"];
    // Stops here if the triple is not in the content data, since comparing with an empty text
    // would prove nothing.
    ASSERT_FALSE(suit.empty());
    const Help::Dictionary profile = NewProfile();
    EXPECT_EQ(profile.get("femalesuit"), suit);
    // The downloaded parts are compared by bundle name only, taken out of the longer value with
    // the helper. The head below has no addresses and is compared as it stands.
    EXPECT_EQ(Help::GetCurrentAssetBunldeName(profile.get("femalehaircut")), "g_hair_a083");
    EXPECT_EQ(Help::GetCurrentAssetBunldeName(profile.get("femaleeyeball")), "g_eyes_a001");
    EXPECT_EQ(profile.get("femalehead"), "g_head_a");
    EXPECT_EQ(profile.get("femaleheadcolor"), "RGBA(0.953, 0.796, 0.792, 1.000)");
    EXPECT_FALSE(fs::exists(OldPath()));
    ASSERT_EQ(SentTexts().size(), 1u);
    // The head is missing from the text because it ships with the app, and the three garments
    // count as one leading entry.
    EXPECT_EQ(SentTexts()[0], "g_a115_tops#g_a115_bottoms#g_a115_shoes_highheel,g_hair_a083,g_eyes_a001");
}

}  // namespace
