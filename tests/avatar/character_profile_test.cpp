/*
 * Checks the texts of the asset types, the reading and writing of character records as JSON, and
 * the life of the one shared character profile. That profile is loaded on first use, from its file
 * or from the defaults of a sex. It is edited between StartModification and either Save, which
 * keeps the edits, or CancelModification, which brings the earlier copy back. Instance, copy,
 * change stamp and events are static, so the order of calls within a test matters. The last test
 * reaches the same profile through the hooks in FrameServices.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "avatar/AvatarRecords.h"
#include "avatar/CharacterProfile.h"
#include "frame/FileUtility.h"
#include "frame/Json.h"
#include "tests/support/HelpFixture.h"

namespace fs = std::filesystem;
using namespace Tavimo::Resources;

namespace {

// The texts must match letter for letter, because other strings are joined from them, as
// "femaleeyeshape" shows, and because parsing has to turn each text back into its type.
TEST(AssetTypes, TextsAreExact) {
    EXPECT_EQ(ToString(AssetType::eyeshape), "eyeshape");
    EXPECT_EQ(ToString(AssetType::skincolor), "skincolor");
    EXPECT_EQ(ToString(AssetType::multiscenario), "multiscenario");
    EXPECT_EQ(ToString(Sex::female) + ToString(AssetType::eyeshape), "femaleeyeshape");
    // Every entry of kAllAssetTypes has to stand at the index equal to its enum value, so a type
    // added to one and not to the other breaks this loop.
    for (int i = 0; i < kAssetTypeCount; ++i) {
        auto t = static_cast<AssetType>(i);
        EXPECT_EQ(static_cast<int>(kAllAssetTypes[static_cast<std::size_t>(i)]), i);
        EXPECT_EQ(ParseAssetType(ToString(t)), t);
    }
    // Parsing is exact: another case, a trailing blank or a number written as text gives no value
    // and not a nearest match.
    for (const char* bad : {"Head", "HEAD", "head ", "", "eye_shape", "18"}) EXPECT_FALSE(ParseAssetType(bad)) << bad;
    EXPECT_EQ(ParseSex("male"), Sex::male);
    EXPECT_FALSE(ParseSex("Male"));
}

TEST(CharacterDataRecord, ReadAndMap) {
    // The record holds a null entry, two entries of type 103 and a key the type does not know. The
    // null keeps its place, so feature has four entries, and missing texts are read as empty.
    auto d = QFrame::Json::ToObject<Tavimo::Characters::CharacterData>(
        R"({"gender":2,"custom":7,"feature":[{"type":103,"name":"A"},null,{"type":103,"name":"B"},{"type":302,"name":"C","path":"p"}],"extra":1})");
    EXPECT_FALSE(d.isMale());
    EXPECT_EQ(d.custom, 7);
    ASSERT_EQ(d.feature.size(), 4u);
    EXPECT_FALSE(d.feature[1]);
    EXPECT_EQ(d.feature[0]->path, "");
    EXPECT_EQ(d.feature[0]->color, "");
    // The map leaves out the null entry and keeps the first entry of a repeated type. Four entries
    // become two: 103 with "A", not "B", and 302 with "C".
    auto map = d.ToMap();
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at(103).name, "A");
    EXPECT_EQ(map.at(302).name, "C");
    EXPECT_TRUE(QFrame::Json::ToObject<Tavimo::Characters::CharacterData>(R"({"gender":1})").isMale());
    // Writing keeps the order, the duplicate and the null, fills in the empty texts and drops the
    // unknown key "extra".
    EXPECT_EQ(QFrame::Json::ToJson(d), R"({"gender":2,"custom":7,"feature":[{"type":103,"name":"A","path":"","color":""},null,)"
                                       R"({"type":103,"name":"B","path":"","color":""},{"type":302,"name":"C","path":"p","color":""}]})");
}

class CharacterProfileTest : public testhost::HelpFixture {};

// Merely asking for the instance loads it. With no file present it takes the female defaults,
// which hold no beard, so GetSelectedFeature returns null for that type and callers have to check
// for it.
TEST_F(CharacterProfileTest, FirstUseLoadsDefaultsOfTheSelectedSex) {
    auto& p = CharacterProfile::instance();
    EXPECT_EQ(p.sex, Sex::female);
    EXPECT_FALSE(p.hasSavedProfile());
    ASSERT_NE(p.GetSelectedFeature(AssetType::haircut), nullptr);
    EXPECT_EQ(p.GetSelectedFeature(AssetType::haircut)->assetID, "assets/female/haircut/g_hair_a082");
    EXPECT_EQ(p.GetSelectedFeature(AssetType::haircut)->color, (platform::Color32{100, 69, 48, 255}));
    EXPECT_EQ(p.GetSelectedFeature(AssetType::beard), nullptr);
    EXPECT_TRUE(log.Contains("CharacterProfile doesn't exist"));
}

TEST_F(CharacterProfileTest, SaveStampsTimeWritesFileAndRaises) {
    // The clock is replaced to make the stamp predictable. The time is one day and 30 seconds
    // after the start of 2018, so the stamp is 86400 + 30 = 86430 seconds.
    CharacterProfile::utcNow = [] { return QFrame::DateTime::FromParts(2018, 1, 2, 0, 0, 30); };
    int saves = 0;
    CharacterProfile::onProfileSave.Subscribe([&] { ++saves; });
    CharacterProfile::instance().Save();
    EXPECT_EQ(CharacterProfile::instance().lastUpdateTime, 86430);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(CharacterProfile::modifiedStamp(), 1);
    EXPECT_TRUE(log.Contains("Character profile saved."));
    std::string text = Utils::FileUtility::ReadText(CharacterProfile::FilePath());
    auto j = QFrame::Json::Parse(text);
    // The order of the keys in the file is checked as well, with "sex" first. Colours are written
    // as whole numbers from 0 to 255.
    EXPECT_EQ(j.begin().key(), "sex");
    EXPECT_EQ(j["lastUpdateTime"], 86430);
    EXPECT_EQ(j["selectedFeatures"][0]["color"].dump(), R"({"r":92,"g":155,"b":219,"a":255})");

    // The next first use reads the file back.
    auto before = CharacterProfile::instance().ToJson();
    CharacterProfile::Reset();  // deletes the file: write it again to load
    Utils::FileUtility::WriteText(CharacterProfile::FilePath(), before);
    EXPECT_EQ(CharacterProfile::instance().ToJson(), before);
    EXPECT_TRUE(CharacterProfile::instance().hasSavedProfile());
}

TEST_F(CharacterProfileTest, ValidateResetsAProfileHoldingTheOtherSexParts) {
    CharacterProfile::StartModification();
    auto& p = CharacterProfile::instance();
    // A male asset path is put into a female profile. Saving notices this, logs one error and
    // loads the defaults, which the test then reads through the reference it took before the save.
    p.UpdateSelectedFeature(AssetType::haircut, "assets/male/haircut/b_hair_a022");
    p.Save();
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "Feature error, load default!"), 1);
    EXPECT_EQ(p.GetSelectedFeature(AssetType::haircut)->assetID, "assets/female/haircut/g_hair_a082");
    // "assets/female..." in a female profile is fine.
    log.Clear();
    CharacterProfile::StartModification();
    // The path "assets/female" contains the letters "male", so a plain search for "male" would
    // wrongly reset every female profile.
    p.UpdateSelectedFeature(AssetType::haircut, "assets/female/haircut/g_hair_a090");
    p.Save();
    EXPECT_EQ(log.Count("Feature error"), 0);
    EXPECT_EQ(p.GetSelectedFeature(AssetType::haircut)->assetID, "assets/female/haircut/g_hair_a090");
}

TEST_F(CharacterProfileTest, EditsOnlyWhileModifyingAndCancelRestores) {
    auto& p = CharacterProfile::instance();
    std::vector<std::pair<AssetType, std::string>> updates;
    CharacterProfile::onAssetUpdate.Subscribe([&](AssetType t, std::string id) { updates.emplace_back(t, id); });
    // No modification has been started, so both calls must leave the profile alone and raise no
    // event.
    p.UpdateSelectedFeature(AssetType::mouth, "assets/female/mouth/x");
    p.UpdateSelectedFeature(AssetType::mouth, platform::Color{1, 0, 0, 1});
    EXPECT_TRUE(updates.empty());
    EXPECT_EQ(p.GetSelectedFeature(AssetType::mouth)->assetID, "assets/female/mouth/g_mouth_a000");

    CharacterProfile::StartModification();
    CharacterProfile::instance().UpdateSelectedFeature(AssetType::mouth, "assets/female/mouth/x");
    CharacterProfile::instance().UpdateSelectedFeature(AssetType::mouth, platform::Color{1, 0.5f, 0, 1});
    // Two edits but one event: changing the asset raises onAssetUpdate, changing the colour does
    // not.
    EXPECT_EQ(updates.size(), 1u);
    // The green value 0.5 becomes 0.5 * 255 = 127.5 and is rounded up to 128, not cut to 127.
    EXPECT_EQ(CharacterProfile::instance().GetSelectedFeature(AssetType::mouth)->color, (platform::Color32{255, 128, 0, 255}));
    EXPECT_TRUE(CharacterProfile::instance().IsModified());
    CharacterProfile::CancelModification();
    EXPECT_FALSE(CharacterProfile::isModifying());
    EXPECT_EQ(CharacterProfile::instance().GetSelectedFeature(AssetType::mouth)->assetID, "assets/female/mouth/g_mouth_a000");

    // A second UpdateSex keeps the first saved copy.
    CharacterProfile::UpdateSex(Sex::male);
    EXPECT_EQ(CharacterProfile::instance().GetSelectedFeature(AssetType::beard)->assetID, "assets/male/beard/b_beard_a000");
    CharacterProfile::UpdateSex(Sex::female);
    CharacterProfile::UpdateSex(Sex::male);
    CharacterProfile::CancelModification();
    EXPECT_EQ(CharacterProfile::instance().sex, Sex::female);
    EXPECT_EQ(CharacterProfile::instance().GetSelectedFeature(AssetType::beard), nullptr);

    // Saving ends the modification and forgets the copy.
    CharacterProfile::StartModification();
    CharacterProfile::instance().UpdateSelectedFeature(AssetType::glass, "assets/female/glass/g2");
    CharacterProfile::instance().Save();
    // Nothing is left to restore after a save, so this call must not undo the saved glasses.
    CharacterProfile::CancelModification();
    EXPECT_EQ(CharacterProfile::instance().GetSelectedFeature(AssetType::glass)->assetID, "assets/female/glass/g2");
}

TEST_F(CharacterProfileTest, UpdateSexRaisesAndKeepsFeaturesOfTheSameSex) {
    // The profile is already male and holds a custom haircut. Choosing male again still raises the
    // event but must not reload the defaults, which would lose the haircut.
    CharacterProfile::LoadDefault(Sex::male);
    CharacterProfile::StartModification();
    CharacterProfile::instance().UpdateSelectedFeature(AssetType::haircut, "assets/male/haircut/custom");
    std::vector<Sex> raised;
    CharacterProfile::onSexUpdate.Subscribe([&](Sex s) { raised.push_back(s); });
    CharacterProfile::UpdateSex(Sex::male);
    EXPECT_EQ(raised, std::vector<Sex>{Sex::male});
    EXPECT_EQ(CharacterProfile::instance().GetSelectedFeature(AssetType::haircut)->assetID, "assets/male/haircut/custom");
    EXPECT_EQ(CharacterProfile::selectedSex(), Sex::male);
}

TEST_F(CharacterProfileTest, ResetAndDamagedFiles) {
    CharacterProfile::UpdateSex(Sex::male);
    CharacterProfile::instance().Save();
    ASSERT_TRUE(fs::exists(CharacterProfile::FilePath()));
    CharacterProfile::Reset();
    EXPECT_FALSE(fs::exists(CharacterProfile::FilePath()));
    // After Reset the next use starts again from the female defaults, although the last saved
    // profile was male.
    EXPECT_EQ(CharacterProfile::instance().sex, Sex::female);
    EXPECT_EQ(CharacterProfile::modifiedStamp(), 0);

    // A damaged file is taken as missing.
    CharacterProfile::Reset();
    Utils::FileUtility::WriteText(CharacterProfile::FilePath(), "{\"sex\":1,\"selectedFeatures\":[");
    EXPECT_EQ(CharacterProfile::instance().sex, Sex::female);
    EXPECT_FALSE(CharacterProfile::instance().hasSavedProfile());
    EXPECT_GE(log.Count(platform::LogLevel::Error, "unreadable"), 1);

    // LoadFromJson takes the text and saves it; a bad text changes nothing.
    CharacterProfile::LoadFromJson(R"({"sex":1,"lastUpdateTime":5,"selectedFeatures":[{"part":9,"assetID":"assets/male/beard/z","color":{"r":300,"g":-4,"b":7.6,"a":255}}]})");
    EXPECT_EQ(CharacterProfile::instance().sex, Sex::male);
    EXPECT_EQ(CharacterProfile::instance().GetSelectedFeature(AssetType::beard)->color, (platform::Color32{255, 0, 8, 255}));
    EXPECT_TRUE(fs::exists(CharacterProfile::FilePath()));
    // Text that cannot be parsed must leave the male profile in place and not fall back to the
    // defaults, unlike a damaged file on first use.
    CharacterProfile::LoadFromJson("garbage");
    EXPECT_EQ(CharacterProfile::instance().sex, Sex::male);
}

TEST_F(CharacterProfileTest, CloneIsDeep) {
    auto& p = CharacterProfile::instance();
    auto copy = p.Clone();
    ASSERT_FALSE(copy.selectedFeatures.empty());
    // Changing the copy's feature list must not reach the shared instance, because edits are
    // undone by going back to such a copy.
    copy.selectedFeatures[0].assetID = "changed";
    EXPECT_NE(p.selectedFeatures[0].assetID, "changed");
    EXPECT_EQ(copy.sex, p.sex);
    // Without a saved copy there is nothing to compare with, and the answer is then true. It does
    // not by itself mean that something has been edited.
    EXPECT_TRUE(p.IsModified());  // no saved copy
}

}  // namespace

#include "frame/ActivityComponents.h"
#include "frame/FrameServices.h"

namespace {

TEST_F(CharacterProfileTest, FrameServicesReachTheProfileAndTheBundleFolder) {
    // Fills the function hooks in FrameServices, through which the profile is reached with plain
    // numbers: 1 stands for male and 0 for female.
    HelperLayer::InstallServices();
    FrameServices::updateSex(1);
    EXPECT_EQ(CharacterProfile::instance().sex, Sex::male);
    FrameServices::updateSex(0);
    EXPECT_EQ(CharacterProfile::instance().sex, Sex::female);
    EXPECT_EQ(FrameServices::bodyBundleSaveFolder(), Bundle());
    // The hooks are static and would stay set for tests that run later in the same process, so
    // they are emptied here.
    FrameServices::updateSex = nullptr;
    FrameServices::bodyBundleSaveFolder = nullptr;
}

}  // namespace
