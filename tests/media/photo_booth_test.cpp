// The photo booth's data, its sticker widget and its editor: the number form of the booth file (whatever the
// locale), the file's text, the sticker's layout, turn and handles, the sticker limit, the expression packs
// per sex, the sliders and the avatar drag.
#include "tests/media/PhotoBoothFixture.h"

#include <clocale>
#include <locale>
#include <regex>

#include "frame/FileUtility.h"
#include "platform/ui/Graphics.h"

namespace {

using namespace boothtest;

// ---- numbers

TEST(PhotoBoothNumbers, SevenSignificantDigitsThenFiveDecimals) {
    struct Case {
        float value;
        const char* text;
    };
    // The value is cut to seven significant digits first and then written with five decimals:
    // 1.2345678f * 1000 becomes 1234.568 and then "1234.56800", and 123456789 becomes 123456800.
    // Values that round to zero lose their minus sign, and NaN and infinity are written as zero,
    // so the file holds plain numbers only.
    for (const Case& c : {Case{1.2345678f * 1000.0f, "1234.56800"}, Case{0.36f * 1000.0f, "360.00000"},
                          Case{-1.99f * 1000.0f, "-1990.00000"}, Case{30.0f, "30.00000"}, Case{0.0f, "0.00000"},
                          Case{-0.0f, "0.00000"}, Case{-0.000001f, "0.00000"}, Case{540.0f * 1000.0f / 1080.0f, "500.00000"},
                          Case{-270.0f * 1000.0f / 1080.0f, "-250.00000"}, Case{0.3f * 1000.0f / 1080.0f, "0.27778"},
                          Case{123456789.0f, "123456800.00000"}, Case{0.5f, "0.50000"}, Case{-7.25f, "-7.25000"},
                          Case{std::numeric_limits<float>::quiet_NaN(), "0.00000"},
                          Case{std::numeric_limits<float>::infinity(), "0.00000"}})
        EXPECT_EQ(FormatNumber(c.value), c.text) << c.value;
}

TEST(PhotoBoothNumbers, ParsedWithAPointOnly) {
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    // The whole text has to be a number. Trailing letters, a leading space, "inf" and "nan" are
    // refused, though strtof would accept the last three and stop quietly at the x of "12.5x".
    for (const Case& c : {Case{"1234.56800", 1234.568f}, Case{"-250.00000", -250.0f}, Case{"3", 3.0f}, Case{"", std::nullopt},
                          Case{"1,5", std::nullopt}, Case{"abc", std::nullopt}, Case{"12.5x", std::nullopt},
                          Case{"inf", std::nullopt}, Case{"nan", std::nullopt}, Case{" 1", std::nullopt}}) {
        const auto got = ParseNumber(c.text);
        // Presence is compared first and fatally, so the value below is read only when both sides
        // have one.
        ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
        if (got) {
            EXPECT_FLOAT_EQ(*got, *c.value) << c.text;
        }
    }
}

// A locale whose decimal point is a comma, for the C++ library and (when the machine has one) the C library.
struct CommaDecimal : std::numpunct<char> {
    // C++ streams ask this facet for the decimal point, so a number written through a stream with
    // the global locale would get a comma.
    char do_decimal_point() const override { return ','; }
};

TEST(PhotoBoothNumbers, TheSameUnderACommaDecimalLocale) {
    // The new locale owns the facet and deletes it with its last user. It has no name, so it
    // cannot be relied on to switch the C library's locale, which is why setlocale is called
    // separately.
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // The text behind setlocale's pointer may be overwritten by the next call, so it is copied
    // before the loop changes the locale.
    const std::string cBefore = std::setlocale(LC_NUMERIC, nullptr);
    // The first locale the machine knows is taken. Where none is installed the test still runs,
    // with the comma in the C++ library only.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"})
        if (std::setlocale(LC_NUMERIC, name)) break;
    const std::string written = FormatNumber(1.2345678f * 1000.0f);
    const auto read = ParseNumber("-250.50000");
    PhotoBoothData d;
    // The comma also separates x from y here. Written with decimal commas, the pair would turn
    // into four pieces that could not be told apart.
    d.character_pos = FormatNumber(0) + "," + FormatNumber(360.0f);
    const std::string text = ToFileText(d);
    // Both locales are put back before the first check, because a failed ASSERT leaves the test at
    // once and would otherwise hand the comma on to the tests that follow.
    std::setlocale(LC_NUMERIC, cBefore.c_str());
    std::locale::global(before);
    EXPECT_EQ(written, "1234.56800");
    ASSERT_TRUE(read);
    EXPECT_FLOAT_EQ(*read, -250.5f);
    EXPECT_NE(text.find("\"character_pos\": \"0.00000,360.00000\""), std::string::npos) << text;
}

// ---- the file

std::string WithoutDate(std::string text) {
    // The date changes with each run, so it is replaced by a fixed text. A date that is not
    // exactly 13 digits stays as it is and makes the exact comparison fail.
    return std::regex_replace(text, std::regex("\"create_date\": \"[0-9]{13}\""), "\"create_date\": \"<13 digits>\"");
}

class PhotoBoothFile : public BoothTest {};

TEST_F(PhotoBoothFile, AnEmptyBoothWritesItsAvatarPlaceAndNullLists) {
    GameObject* root = GameObject::Create("CharacterRoot");
    // The root's x and y go into character_pos and its z into character_sca, each times 1000: y
    // 0.36 becomes 360.00000 and z -1.99 becomes -1990.00000.
    root->transform().SetLocalPosition({0, 0.36f, -1.99f});
    PhototBoothEntityManager::Instance()->SetCharacterRootEntiy(root);
    const std::string text = WithoutDate(ToFileText(PhototBoothEntityManager::Instance()->GetPhotoConfigData()));
    // The exact text fixes the order and spelling of the members, the indent of two spaces and the
    // missing newline at the end. A list that got no entry is written as null, not as [].
    EXPECT_EQ(text,
              "{\n"
              "  \"is_double\": \"\",\n"
              "  \"gender\": \"\",\n"
              "  \"create_date\": \"<13 digits>\",\n"
              "  \"character_rot\": \"0.00000\",\n"
              "  \"character_pos\": \"0.00000,360.00000\",\n"
              "  \"character_sca\": \"-1990.00000\",\n"
              "  \"character_bg\": \"\",\n"
              "  \"character_bg_url\": \"\",\n"
              "  \"charater_config\": null,\n"
              "  \"sticker_config\": null\n"
              "}");
}

TEST_F(PhotoBoothFile, NoRootLeavesTheAvatarValuesEmpty) {
    GameObject* root = GameObject::Create("CharacterRoot");
    PhototBoothEntityManager::Instance()->SetCharacterRootEntiy(root);
    // The manager still refers to the root when it is destroyed. It has to notice this and leave
    // the three avatar values empty, while the rest of the data, such as the date, is still filled
    // in.
    platform::DestroyImmediate(root);
    const PhotoBoothData d = PhototBoothEntityManager::Instance()->GetPhotoConfigData();
    EXPECT_EQ(d.character_rot, "");
    EXPECT_EQ(d.character_pos, "");
    EXPECT_EQ(d.character_sca, "");
    EXPECT_EQ(d.create_date.size(), 13u);
}

TEST_F(PhotoBoothFile, RootTurnedAndStickersAtTheirSavedUnits) {
    // Sticker values are saved in thousandths of the screen's width, and the height plays no part.
    // With a width of 1080, x 540 becomes 500 and y -270 becomes -250.
    platform::App::SetScreenSize(1080, 1920);
    GameObject* root = GameObject::Create("CharacterRoot");
    root->transform().SetLocalPosition({0, 0.36f, -1.99f});
    root->transform().SetLocalEulerAngles({0, 30, 0});
    auto* mgr = PhototBoothEntityManager::Instance();
    mgr->SetCharacterRootEntiy(root);
    // No engine step runs in this test, so the manager reads the place, scale and flip as they are
    // set here, without a layout by the widget in between.
    auto sticker = [&](const std::string& name, Vector2 pos, float scale, bool flip) {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<platform::ui::RectTransform>()->anchoredPosition = pos;
        auto* w = go->AddComponent<StickerOpreation>();
        w->isStart = true;
        w->isFlip = flip;
        go->transform().SetLocalScale({scale, scale, 1});
        mgr->AddStickerEntity(name, go);
    };
    sticker("star", {540, -270}, 0.3f, false);
    // The negative scale must survive the conversion, -0.54 * 1000 / 1080 = -0.5, because the sign
    // carries a half turn of the sticker.
    sticker("heart", {-108, 54}, -0.54f, true);
    mgr->AddPhotoEntity("female_emoji_a", 1);
    mgr->AddPhotoEntity("pose_a", 2);
    mgr->AddPhotoEntity("female_emoji_b", 1);  // a second expression replaces the first
    mgr->SetBackGroundEntity("bg_sunset");
    const PhotoBoothData d = mgr->GetPhotoConfigData();
    EXPECT_EQ(d.character_rot, "30.00000");
    EXPECT_EQ(d.character_pos, "0.00000,360.00000");
    EXPECT_EQ(d.character_sca, "-1990.00000");
    EXPECT_EQ(d.character_bg, "bg_sunset");
    ASSERT_TRUE(d.charater_config);
    // Three entries were added, but there is one place for each kind. The second expression takes
    // over the first one's place, so it still stands before the pose.
    ASSERT_EQ(d.charater_config->size(), 2u);
    EXPECT_EQ((*d.charater_config)[0]->res, "female_emoji_b");
    EXPECT_EQ((*d.charater_config)[0]->action, "1");
    EXPECT_EQ((*d.charater_config)[1]->res, "pose_a");
    EXPECT_EQ((*d.charater_config)[1]->action, "2");
    ASSERT_TRUE(d.sticker_config);
    ASSERT_EQ(d.sticker_config->size(), 2u);
    const StickerData& star = *(*d.sticker_config)[0];
    EXPECT_EQ(star.pos, "500.00000,-250.00000");
    EXPECT_EQ(star.scale, "0.27778");
    EXPECT_EQ(star.rotation, "0.00000");
    // The flag is text with a capital first letter, not a JSON boolean.
    EXPECT_EQ(star.isFlip, "False");
    const StickerData& heart = *(*d.sticker_config)[1];
    EXPECT_EQ(heart.pos, "-100.00000,50.00000");
    EXPECT_EQ(heart.scale, "-0.50000");
    EXPECT_EQ(heart.isFlip, "True");
}

TEST_F(PhotoBoothFile, ReadBackKeepsMissingMembersAndNullItems) {
    // An unknown member is ignored whatever its type, and a null in a list stays as an empty item,
    // so the entries after it keep their index. Whoever walks the list has to check each item
    // before using it.
    const auto d = FromFileText(R"({"character_pos": "1.0,2.0", "unknown": 3,
        "charater_config": [null, {"res": "a", "res_url": "/p/a", "action": "2"}], "sticker_config": null})");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->character_pos, "1.0,2.0");
    EXPECT_EQ(d->character_rot, "");
    ASSERT_TRUE(d->charater_config);
    ASSERT_EQ(d->charater_config->size(), 2u);
    EXPECT_FALSE((*d->charater_config)[0]);
    EXPECT_EQ((*d->charater_config)[1]->res_url, "/p/a");
    EXPECT_FALSE(d->sticker_config);
    // A known member of the wrong type makes the whole file unreadable, unlike a missing one,
    // which just stays empty. A top level that is not an object is refused too.
    for (const char* bad : {"", "not json", "[1, 2]", R"({"character_pos": 5})", R"({"sticker_config": {"a": 1}})"})
        EXPECT_FALSE(FromFileText(bad)) << bad;
}

// ---- the sticker widget on a booth's sticker layer

class StickerWidget : public BoothTest {
protected:
    // Returns null when the booth cannot be made, so each caller asserts the result first. The
    // step matters: the widget's first layout sets its place, its scale and the corner handle that
    // the tests start from.
    StickerOpreation* Widget() {
        booth_ = Booth();
        if (!booth_) return nullptr;
        StickerOpreation* w = booth_->CreateStickerOpreation();
        Engine::Step();  // started: laid out
        return w;
    }
    static Vector2 Pos(const platform::Ref<platform::ui::Image>& image) {
        return image->GetComponent<platform::ui::RectTransform>()->anchoredPosition;
    }
    // This is the width after all the scaling by parents, unlike the layer units of Pos, so it
    // shows what the user sees.
    static float ScreenSide(const platform::Ref<platform::ui::Image>& image) {
        return image->GetComponent<platform::ui::RectTransform>()->ScreenRect().width;
    }
    PhotoBoothComponent* booth_ = nullptr;
};

TEST_F(StickerWidget, StartsInTheMiddleAtThreeTenthsOfTheScreen) {
    // The size must be set before the widget starts, since its first scale comes from the screen's
    // width: three tenths of 1080 is 324, and over the frame's 100 units that makes 3.24.
    platform::App::SetScreenSize(1080, 1920);
    StickerOpreation* w = Widget();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->frameRect()->anchoredPosition, (Vector2{0, 0}));
    EXPECT_FLOAT_EQ(w->startScale, 3.24f);
    EXPECT_FLOAT_EQ(w->transform()->localScale().x, 3.24f);
    // The handle rests on the lower right corner of the 100 unit frame, half a side from the
    // centre each way.
    EXPECT_EQ(Pos(w->ScaleOrRotionImage), (Vector2{50, -50}));
    EXPECT_FALSE(w->isFlip);
}

TEST_F(StickerWidget, TheCornerHandleTurnsAndScales) {
    struct Case {
        Vector2 handle;  // layer units, the frame at the centre
        float rotation;  // as the engine reports it
        bool halfTurned; // negative scale
    };
    // The turn is measured from the handle's resting direction, 45 degrees below the right. At
    // {80, 0} the sticker has turned by 45, reported as 225 with a negative scale, which is a
    // further half turn. At {-80, 0} the turn is 225 with a positive scale. The scale is negative
    // wherever the handle is not left of the centre.
    for (const Case& c : {Case{{80, 0}, 225, true}, Case{{-56.5685f, 56.5685f}, 180, false}, Case{{56.5685f, -56.5685f}, 180, true},
                          Case{{-80, 0}, 225, false}, Case{{0, -80}, 135, true}, Case{{0, 80}, 315, true}}) {
        SCOPED_TRACE(testing::Message() << c.handle.x << "," << c.handle.y);
        StickerOpreation* w = Widget();
        ASSERT_TRUE(w);
        PointerAtLayer(c.handle);
        w->ScaleOrRotation();
        w->ScaleOrRotation();  // the scale follows the handle's place of the step before
        float rot = w->transform()->localEulerAngles().z;
        // The engine may report the same turn as a negative angle, so it is brought into the range
        // of the table first.
        if (rot < 0) rot += 360;
        EXPECT_NEAR(std::fmod(rot, 360.0f), c.rotation, 0.01f);
        // The handle is 80 from the centre, which is half the frame's diagonal. The side is
        // therefore 80 times the root of 2, about 113.14, and over the 100 unit frame that gives
        // 1.1314. The absolute value is taken because the sign tells only the half turn.
        EXPECT_NEAR(std::fabs(w->l), 80.0f * std::sqrt(2.0f) / 100.0f, 1e-4f);
        EXPECT_EQ(w->transform()->localScale().x < 0, c.halfTurned);
        EXPECT_NEAR(Pos(w->ScaleOrRotionImage).x, c.handle.x, 1e-3f);
        EXPECT_NEAR(Pos(w->ScaleOrRotionImage).y, c.handle.y, 1e-3f);
        platform::DestroyImmediate(booth_->gameObject());
    }
}

TEST_F(StickerWidget, CloseAndFlipHandlesKeepTheirSizeOnScreen) {
    StickerOpreation* w = Widget();
    ASSERT_TRUE(w);
    const float close = ScreenSide(w->CloseImage), flip = ScreenSide(w->FlipImage);
    // The three points lie about 126, 36 and 200 units from the centre, so the sticker grows and
    // shrinks in turn. The two handles must scale against it to stay the same size.
    for (Vector2 p : {Vector2{120, -40}, Vector2{-30, 20}, Vector2{10, -200}}) {
        PointerAtLayer(p);
        w->ScaleOrRotation();
        EXPECT_NEAR(ScreenSide(w->CloseImage), close, 1e-3f);
        EXPECT_NEAR(ScreenSide(w->FlipImage), flip, 1e-3f);
    }
}

TEST_F(StickerWidget, AHandleOnTheCentreChangesNothing) {
    StickerOpreation* w = Widget();
    ASSERT_TRUE(w);
    PointerAtLayer({0, 0});
    w->ScaleOrRotation();  // scales by the handle's old place, then stands on the centre
    const Vector3 scale = w->transform()->localScale();
    const Vector3 closeScale = w->CloseImage->transform()->localScale();
    w->ScaleOrRotation();  // nothing to scale by
    // With the handle on the centre its distance is zero, and so would be the scale. The step has
    // to keep the old scale, because a sticker of size zero could not be seen or grabbed again.
    EXPECT_EQ(w->transform()->localScale(), scale);
    EXPECT_NE(w->transform()->localScale().x, 0.0f);
    EXPECT_EQ(w->CloseImage->transform()->localScale(), closeScale);
    // The close handle's scale undoes the sticker's, so a sticker scale of zero would make it
    // infinite.
    EXPECT_TRUE(std::isfinite(closeScale.x));
    PhototBoothEntityManager::Instance()->AddStickerEntity("s", w->gameObject());
    EXPECT_NE(PhototBoothEntityManager::Instance()->GetPhotoConfigData().sticker_config->at(0)->scale, "0.00000");
}

TEST_F(StickerWidget, ARestoredStickerKeepsItsPlaceWhenStarted) {
    booth_ = Booth();
    ASSERT_TRUE(booth_);
    StickerOpreation* w = booth_->CreateStickerOpreation();
    ASSERT_TRUE(w);
    // The saved state is applied before the first step, so the layout at the start still lies
    // ahead. It must not put the sticker back in the middle at its default size.
    w->InitStickerStatus({40, -20}, 90, 0.5f, true);
    Engine::Step();
    const float a = static_cast<float>(kH) / kW;
    // Place and scale are both stretched by the screen's height over its width. At 180 by 320, for
    // example, the factor is 1.778, so x 40 becomes about 71.1 and a scale of 0.5 about 0.889.
    EXPECT_EQ(w->frameRect()->anchoredPosition, (Vector2{40 * a, -20 * a}));
    EXPECT_FLOAT_EQ(w->transform()->localScale().x, 0.5f * a);
    EXPECT_NEAR(w->transform()->localEulerAngles().z, 90, 1e-3);
    EXPECT_EQ(w->ContenetImage->transform()->localScale().x, -1.0f);
    // Restoring mirrors the picture through its scale and leaves isFlip false, so the flag alone
    // does not tell how a restored sticker looks.
    EXPECT_FALSE(w->isFlip);
}

TEST_F(StickerWidget, FlipMirrorsThePictureBackAndForth) {
    StickerOpreation* w = Widget();
    ASSERT_TRUE(w);
    w->FlipContentImage();
    EXPECT_TRUE(w->isFlip);
    // The mirroring sits on the picture inside the widget and not on the widget itself, whose
    // negative scale already stands for a half turn.
    EXPECT_EQ(w->ContenetImage->transform()->localScale().x, -1.0f);
    w->FlipContentImage();
    EXPECT_FALSE(w->isFlip);
    EXPECT_EQ(w->ContenetImage->transform()->localScale().x, 1.0f);
}

TEST(StickerPinch, ApartNearerOrStill) {
    struct Case {
        float after;
        int result;
    };
    // The fingers start 100 apart, and a change counts only beyond 5. At 106 the answer is 1 for
    // apart, at 94 it is 2 for nearer, while 104 and exactly 95 give 3 for still.
    for (const Case& c : {Case{104, 3}, Case{106, 1}, Case{94, 2}, Case{100, 3}, Case{95, 3}})
        EXPECT_EQ(StickerOpreation::isEnlarge({0, 0}, {100, 0}, {0, 0}, {c.after, 0}), c.result) << c.after;
}

// ---- the editor

class PhotoBoothEditor : public BoothTest {};

TEST_F(PhotoBoothEditor, TheEleventhNamedStickerIsRefused) {
    PhotoBoothComponent* booth = Booth();
    ASSERT_TRUE(booth);
    const std::string star = BoothContent("sticker/sticker_star.png");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(booth->SelectDecoration(star, ""));  // shown, neither counted nor saved
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(booth->SelectDecoration(star, "s" + std::to_string(i))) << i;
    // The refusal comes back as null and the host is told once. The ten stickers already there
    // stay in the saved data.
    EXPECT_FALSE(booth->SelectDecoration(star, "s10"));
    EXPECT_EQ(Calls("_unityCanNotAddSticker").size(), 1u);
    EXPECT_EQ(PhototBoothEntityManager::Instance()->GetPhotoConfigData().sticker_config->size(), 10u);
}

TEST_F(PhotoBoothEditor, OnlyACountedStickerGivesItsPlaceBack) {
    PhotoBoothComponent* booth = Booth();
    ASSERT_TRUE(booth);
    const std::string star = BoothContent("sticker/sticker_star.png");
    std::vector<GameObject*> unnamed;
    for (int i = 0; i < 3; ++i) unnamed.push_back(booth->SelectDecoration(star, "")->gameObject());
    std::vector<StickerOpreation*> named;
    for (int i = 0; i < 10; ++i) named.push_back(booth->SelectDecoration(star, "s" + std::to_string(i)));
    // The unnamed stickers were not counted when they were added, so deleting them must not lower
    // the count. Otherwise three more named ones would fit than the limit of ten allows.
    for (GameObject* go : unnamed) booth->DeleteStickerGo(go);
    EXPECT_EQ(booth->_stickerCount, 10);
    EXPECT_FALSE(booth->SelectDecoration(star, "more"));
    // Through the widget's own close handle: a counted one frees a place.
    named[4]->DelSticker();
    // The count drops within the call, before any step. The step that follows lets the engine
    // finish removing the sticker before a new one is added.
    EXPECT_EQ(booth->_stickerCount, 9);
    Engine::Step();
    EXPECT_TRUE(booth->SelectDecoration(star, "again"));
    // Nine stickers were left and "again" makes ten, so the deleted one must also have gone from
    // the data to be saved.
    EXPECT_EQ(PhototBoothEntityManager::Instance()->GetPhotoConfigData().sticker_config->size(), 10u);
}

TEST_F(PhotoBoothEditor, ExpressionPacksFollowTheAvatarsSexInTheFileNameOnly) {
    using Tavimo::Resources::Sex;
    struct Case {
        const char* path;
        Sex sex;
        const char* pack;
        const char* asset;
    };
    // Only the last part of the path changes, so folders named female or males stay as they are,
    // while each mention within the name is replaced. Since "female" contains "male", putting
    // "female" for each "male" without care would turn a female pack into "fefemale". A name with
    // neither word is kept.
    for (const Case& c : {Case{"/p/female_emoji_1", Sex::male, "/p/male_emoji_1", "male_emoji_1"},
                          Case{"/p/male_emoji_1", Sex::female, "/p/female_emoji_1", "female_emoji_1"},
                          Case{"/p/female_emoji_1", Sex::female, "/p/female_emoji_1", "female_emoji_1"},
                          Case{"/p/male_emoji_1", Sex::male, "/p/male_emoji_1", "male_emoji_1"},
                          Case{"/female/packs/male_emoji_1", Sex::female, "/female/packs/female_emoji_1", "female_emoji_1"},
                          Case{"/males/female_emoji_1", Sex::male, "/males/male_emoji_1", "male_emoji_1"},
                          Case{"/female/female_emoji_1", Sex::female, "/female/female_emoji_1", "female_emoji_1"},
                          Case{"emoji_male_male", Sex::female, "emoji_female_female", "emoji_female_female"},
                          Case{"/p/emoji", Sex::female, "/p/emoji", "emoji"}}) {
        const auto [pack, asset] = PhotoBoothComponent::EmojiPackFor(c.path, c.sex);
        EXPECT_EQ(pack, c.pack) << c.path;
        EXPECT_EQ(asset, c.asset) << c.path;
    }
}

TEST_F(PhotoBoothEditor, SlidersTurnAndPushTheAvatarRoot) {
    PhotoBoothComponent* booth = Booth();
    ASSERT_TRUE(booth);
    platform::Transform* root = &booth->characterRoot->transform();
    booth->ResetCharacter();
    struct Step {
        const char* message;
        const char* value;
        float yaw;    // degrees
        float depth;  // local z
    };
    // The rows run in order on one root, so each also shows that the other slider's value is kept.
    // The yaws fit (0.5 - value) * 360, held at 360: 0.25 gives 90, and -2 would give 900. The
    // depths fit -1.99 + (0.2 - value) * 10, held between -8 and 2: 0.0 gives 0.01, and 1.0 would
    // give -9.99. A value that does not parse changes nothing.
    for (const Step& s : {Step{"rotate", "0.25", 90, -1.99f}, Step{"rotate", "0.5", 0, -1.99f}, Step{"rotate", "0,3", 0, -1.99f},
                          Step{"rotate", "x", 0, -1.99f}, Step{"scale", "1.0", 0, -8}, Step{"scale", "0.2", 0, -1.99f},
                          Step{"scale", "0.0", 0, 0.01f}, Step{"scale", "-0.5", 0, 2}, Step{"rotate", "-2", 360, 2}}) {
        if (std::string(s.message) == "rotate") booth->NativeChangeRotate(s.value);
        else booth->NativeChangeScale(s.value);
        float yaw = root->localEulerAngles().y;
        // Angles are compared within one full turn, so an expected 360 equals a reported 0. Adding
        // 720 keeps fmod from returning a negative rest for a negative yaw.
        EXPECT_NEAR(std::fmod(yaw + 720.0f, 360.0f), std::fmod(s.yaw, 360.0f), 0.05f) << s.message << " " << s.value;
        EXPECT_NEAR(root->localPosition().z, s.depth, 1e-4f) << s.message << " " << s.value;
    }
    booth->NativeResetCharacter();
    EXPECT_EQ(root->localPosition(), (Vector3{0, 0.36f, -1.99f}));
    EXPECT_NEAR(root->localEulerAngles().y, 0, 1e-4);
    booth->NativeChangeScale("1.0");  // the resting slider value counts again from the reset
    EXPECT_NEAR(root->localPosition().z, -8, 1e-4f);
}

TEST_F(PhotoBoothEditor, AChangeWithoutAllThreeMembersChangesNothing) {
    PhotoBoothComponent* booth = Booth();
    ASSERT_TRUE(booth);
    const std::string bg = BoothContent("background/bg_sunset.png");
    // In turn these lack resName, lack type, are not JSON at all, and give type as a number where
    // text is needed.
    for (const std::string& bad : {std::string(R"({"type": "3", "resPath": ")") + bg + "\"}",
                                   std::string(R"({"resPath": ")") + bg + R"(", "resName": "bg"})", std::string("not json"),
                                   std::string(R"({"type": 3, "resPath": ")") + bg + R"(", "resName": "bg"})"}) {
        booth->ChangePhotoBoothWhatWithJson(bad);
        EXPECT_FALSE(booth->backGround->sprite) << bad;
    }
    booth->ChangePhotoBoothWhatWithJson(std::string(R"({"type": "3", "resPath": ")") + bg + R"(", "resName": "bg"})");
    ASSERT_TRUE(booth->backGround->sprite);
    EXPECT_EQ(booth->backGround->sprite->texture->width(), 256);
    // What is saved as the background is the resName of the change, not the path of its picture.
    EXPECT_EQ(PhototBoothEntityManager::Instance()->GetPhotoConfigData().character_bg, "bg");
    // A picture that does not decode changes nothing.
    Touch("data/broken.png", "not a picture");
    EXPECT_FALSE(booth->SelectBackGround((root / "data" / "broken.png").string(), "broken"));
    EXPECT_FALSE(booth->SelectDecoration((root / "data" / "broken.png").string(), "broken"));
    // The failed selection must leave the saved name alone too, or the file would name a
    // background that is not shown.
    EXPECT_EQ(PhototBoothEntityManager::Instance()->GetPhotoConfigData().character_bg, "bg");
}

TEST_F(PhotoBoothEditor, SavingWritesTheFileAndNamesItToTheHost) {
    PhotoBoothComponent* booth = Booth();
    ASSERT_TRUE(booth);
    // This hands the avatar root to the manager. Without a root the avatar values would be saved
    // as empty texts, and the position checked below would be missing.
    booth->SetCharacterRoot();
    booth->NativeSavePhotoData();
    const std::string path = PhotoBoothDefine::savePath();
    EXPECT_EQ(path, (root / "data").string() + "/photoBoothConfig.json");
    ASSERT_EQ(Calls("_unitySenderPhotoBothJsonConfig").size(), 1u);
    EXPECT_EQ(Calls("_unitySenderPhotoBothJsonConfig")[0].texts, std::vector<std::string>{path});
    const auto saved = FromFileText(Utils::FileUtility::ReadText(path));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->character_pos, "0.00000,360.00000");
    // A data folder that cannot hold the file: the host hears of an empty path.
    fs::remove(path);
    // A folder in the file's place makes the write fail. The file saved before has to be removed
    // first, because a folder cannot be made where a file stands.
    fs::create_directories(path);
    booth->NativeSavePhotoData();
    ASSERT_EQ(Calls("_unitySenderPhotoBothJsonConfig").size(), 2u);
    EXPECT_EQ(Calls("_unitySenderPhotoBothJsonConfig")[1].texts, std::vector<std::string>{""});
}

TEST_F(PhotoBoothEditor, APressOverAControlStartsNoAvatarDrag) {
    PhotoBoothComponent* booth = Booth();
    ASSERT_TRUE(booth);
    platform::ui::EventSystem::EnableInputModule();
    auto* control = booth->_characterCtr.get();
    ASSERT_TRUE(control);
    // A control on the screen's lower half, below the booth's picture.
    GameObject* canvas = GameObject::Create("Controls");
    canvas->AddComponent<platform::ui::RectTransform>();
    canvas->AddComponent<platform::ui::Canvas>();
    GameObject* button = GameObject::Create("Slider", &canvas->transform());
    auto* rt = button->AddComponent<platform::ui::RectTransform>();
    // The button lies 110 below the canvas's centre, which puts it under the first case's touch
    // and well away from the second's.
    rt->anchoredPosition = {0, -110};
    rt->sizeDelta = {160, 40};
    button->AddComponent<platform::ui::Image>();
    struct Case {
        Vector2 at;
        bool drags;
    };
    for (const Case& c : {Case{{90, 50}, false}, Case{{20, 300}, true}}) {
        // Each case plays one whole gesture by hand, with a step after each phase. Place and
        // movement are both given, since nothing derives the one from the other here.
        platform::Input::SetTouches({{0, c.at, {}, platform::TouchPhase::Began}});
        Engine::Step();
        EXPECT_EQ(control->_isDown, c.drags) << c.at.x << "," << c.at.y;
        const Vector3 before = control->root()->position();
        platform::Input::SetTouches({{0, {c.at.x + 30, c.at.y}, {30, 0}, platform::TouchPhase::Moved}});
        Engine::Step();
        // A change of x either way counts as a drag, so this checks whether the avatar moved and
        // not in which direction.
        EXPECT_EQ(control->root()->position().x > before.x || control->root()->position().x < before.x, c.drags);
        platform::Input::SetTouches({{0, {c.at.x + 30, c.at.y}, {}, platform::TouchPhase::Ended}});
        Engine::Step();
        // The touch list stays as it was last set, so it is emptied to keep the lifted finger out
        // of the next case.
        platform::Input::SetTouches({});
        Engine::Step();
        EXPECT_FALSE(control->_isDown);
    }
}

TEST_F(PhotoBoothEditor, ATapOnEmptySpaceHidesTheSelectedStickersHandles) {
    PhotoBoothComponent* booth = Booth();
    ASSERT_TRUE(booth);
    platform::ui::EventSystem::EnableInputModule();
    StickerOpreation* w = booth->SelectDecoration(BoothContent("sticker/sticker_star.png"), "star");
    ASSERT_TRUE(w);
    // The widget needs this step to start; only then are its handles laid out and fit to be tapped
    // or hidden.
    Engine::Step();
    ASSERT_TRUE(w->CloseImage->gameObject()->activeSelf());
    // Press and release fall into separate steps, so the engine sees the button go down in one
    // frame and up in a later one.
    auto tap = [](Vector2 at) {
        platform::Input::SetMousePosition(at);
        platform::Input::SetMouseButton(0, true);
        Engine::Step();
        platform::Input::SetMouseButton(0, false);
        Engine::Step();
    };
    // A new sticker sits in the middle of the booth's picture, the square at the top of the
    // screen. On a 180 by 320 screen, for example, that is the point 90, 230, counted from the
    // bottom.
    tap({kW / 2.0f, kH - kW / 2.0f});  // on the sticker itself: it stays selected
    EXPECT_TRUE(w->CloseImage->gameObject()->activeSelf());
    EXPECT_TRUE(w->ItemImage->enabled());
    // The point is 10 pixels from the picture's upper left corner, clear of a sticker that covers
    // three tenths of the width around the middle.
    tap({10, kH - 10});  // empty space of the picture
    EXPECT_FALSE(w->CloseImage->gameObject()->activeSelf());
    EXPECT_FALSE(w->ScaleOrRotionImage->gameObject()->activeSelf());
    // The handles are switched off as whole objects, the frame only as a component. The sticker's
    // own picture has to stay visible, as the last check shows.
    EXPECT_FALSE(w->ItemImage->enabled());
    EXPECT_TRUE(w->ContenetImage->gameObject()->activeInHierarchy());
}

}  // namespace
