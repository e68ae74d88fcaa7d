// The photo booth's offscreen renders end to end with the sample avatar and content: picture sizes, the
// whole booth against its reference image, one answer per request, and the requests that cannot be built.
//
// Regenerate the reference (only after a deliberate change of the look) with:
//   TAVIMO_UPDATE_GOLDEN=1 build/tests/tavimo_tests --gtest_filter='PhotoBoothRender.TheWholeBoothMatchesItsReference'
#include "tests/media/PhotoBoothFixture.h"

#include <chrono>

#include "frame/FileUtility.h"
#include "frame/InitPhotoBooCamereRect.h"
#include "platform/assets/ImageCodec.h"
#include "tests/render/RenderFixture.h"

namespace {

using namespace boothtest;
using platform::DecodedImage;

// The reference test uses this bound twice: the finished booth may differ from its reference by at
// most 2.0, and the booth lacking a sticker must differ by more than a quarter of it, 0.5. Raising
// it loosens the first check and tightens the second.
constexpr double kTolerance = 2.0;  // mean per-channel difference, 0..255

class PhotoBoothRender : public BoothTest {
protected:
    // The assertions here are fatal, and gtest skips the test body when SetUp fails fatally, so
    // the tests can use renderer_ and its booth template without checking them again.
    void SetUp() override {
        BoothTest::SetUp();
        ASSERT_TRUE(platform::RenderDevice::Acquire()) << platform::RenderDevice::failureReason();
        SampleUser();
        GameObject* go = GameObject::Create("RenderNeedTexture");
        renderer_ = go->AddComponent<RenderNeedTexture>();
        renderer_->PhotoBoothGameObject = platform::Resources::LoadTemplate("Prefabs/PhotoBooth/PhotoBooth");
        ASSERT_TRUE(renderer_->PhotoBoothGameObject);
        Engine::Step();
    }
    // All four members are text, renderType included, which lets a test send a type such as "two".
    // Despite its name renderJson carries a path: the booth file for type "1", an expression or
    // pose pack for "2" and "3".
    static std::string Request(const std::string& save, const std::string& type, const std::string& json, const std::string& other = "") {
        return nlohmann::json{{"imageSavePath", save}, {"renderType", type}, {"renderJson", json}, {"otherJsonPath", other}}.dump();
    }
    std::string Out(const std::string& name) const { return (root / "data" / name).string(); }
    // Steps until the host has `count` render results (or stop answers), at most `seconds` of wall time.
    bool RunUntilAnswers(size_t count, double seconds = 20) {
        // The limit is wall time and not a number of steps, and steady_clock keeps it from moving
        // when the system clock is set.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            // The host's calls add up over a whole test, so `count` is a running total and not the
            // number of new answers; a second request waits for 2. The check comes before the
            // step, so an answer that is already there costs no further frame.
            if (Calls("_unityRenderResult").size() + Calls("_unityStopPhotoBoothRenderSucces").size() >= count) return true;
            Engine::Step();
        }
        return false;
    }
    // A whole booth file as the editor writes it and the host fills it: the avatar turned, an expression and a
    // pose, the sunset, a star to the upper left and a mirrored heart to the lower right.
    std::string BoothFile(const std::string& stickerStar = BoothContent("sticker/sticker_star.png")) {
        // Positions are saved in thousandths: "100.00000,360.00000" puts the avatar root at x 0.1
        // and y 0.36. character_sca is the root's depth and not a size, here z -1.99.
        PhotoBoothData d;
        d.character_rot = "20.00000";
        d.character_pos = "100.00000,360.00000";
        d.character_sca = "-1990.00000";
        d.character_bg_url = BoothContent("background/bg_sunset.png");
        d.charater_config.emplace();
        // The action "1" marks an expression and "2" a pose. These are not the render types of a
        // request, where "2" asks for an expression icon and "3" for a pose icon.
        d.charater_config->push_back(CharacterConfig{"e", BoothContent("emoji/female_emoji_photobooth_001"), "1"});
        d.charater_config->push_back(CharacterConfig{"p", BoothContent("pose/pose_photobooth_001"), "2"});
        d.sticker_config.emplace();
        d.sticker_config->push_back(StickerData{"star", stickerStar, "-250.00000,250.00000", "4.00000", "0.00000", "False"});
        // A saved 250 is a quarter of the picture's width. At 1024 pixels that is 256 from the
        // centre at 512, so the heart's centre falls on column 768, row 768, the pixel the
        // reference test reads.
        d.sticker_config->push_back(StickerData{"heart", BoothContent("sticker/sticker_heart.png"), "250.00000,-250.00000",
                                                "3.00000", "0.00000", "true"});
        const std::string path = Out("booth.json");
        // This has to be an EXPECT, because gtest's ASSERT macros return without a value and do
        // not compile in a function that returns a string.
        EXPECT_TRUE(Utils::FileUtility::WriteText(path, ToFileText(d)));
        // Each call writes the same booth.json over the one before, so a test should let an
        // earlier request finish or stop before it calls this again.
        return path;
    }
    // Copies of the booth alive now (the editable one is not made here).
    int Copies() const {
        // Inactive booths are searched too, and those already marked destroyed are left out. The
        // template held by the renderer must not be among the objects found, or the tests'
        // expected 0 could not be reached.
        int n = 0;
        for (auto* b : platform::FindObjectsOfType<PhotoBoothComponent>(true))
            if (!b->gameObject()->IsDestroyed()) ++n;
        return n;
    }
    RenderNeedTexture* renderer_ = nullptr;
};

TEST_F(PhotoBoothRender, IconsAre200SquareOnANarrowScreenAndTheBoothIs1024) {
    // The icon cases prove something only on a screen narrower than 200 pixels: a picture limited
    // to the screen's width would then come out smaller than the 200 the cases ask for.
    ASSERT_LT(kW, 200);
    struct Case {
        std::string type, json, other;
        int side;
    };
    // The second expression case sends a text in otherJsonPath that names no file made here; it
    // must leave the icon's size at 200.
    for (const Case& c : {Case{"2", BoothContent("emoji/male_emoji_photobooth_001"), "", 200},
                          Case{"2", BoothContent("emoji/female_emoji_photobooth_002"), "x", 200},
                          Case{"3", BoothContent("pose/pose_photobooth_002"), "", 200}, Case{"1", BoothFile(), "", 1024}}) {
        SCOPED_TRACE(c.type + " " + c.json);
        const size_t before = Calls("_unityRenderResult").size();
        const std::string png = Out("render_" + c.type + ".png");
        renderer_->NativeRenderTextue(Request(png, c.type, c.json, c.other));
        ASSERT_TRUE(RunUntilAnswers(before + 1));
        EXPECT_EQ(Calls("_unityRenderResult").back().texts, (std::vector<std::string>{png, c.type}));
        DecodedImage img;
        ASSERT_TRUE(platform::DecodeImage(rendertest::ReadFile(png), img));
        EXPECT_EQ(img.width, c.side);
        EXPECT_EQ(img.height, c.side);
        // The copy may outlive the answer by a moment, so two steps pass before the copies are
        // counted.
        Engine::StepFrames(2);
        EXPECT_EQ(Copies(), 0);  // a finished render ends its copy
    }
    EXPECT_EQ(Calls("_unityRenderResult").size(), 4u);
}

TEST_F(PhotoBoothRender, TheWholeBoothMatchesItsReference) {
    const std::string png = Out("booth.png");
    renderer_->NativeRenderTextue(Request(png, "1", BoothFile()));
    ASSERT_TRUE(RunUntilAnswers(1));
    // A failed render answers with two empty texts, so this stops the test before it tries to
    // decode a picture that was not written.
    ASSERT_EQ(Calls("_unityRenderResult")[0].texts, (std::vector<std::string>{png, "1"}));
    const std::string golden = TAVIMO_SOURCE_DIR "/tests/render/golden/photo_booth_1024.png";
    // With the variable set the new picture becomes the reference and the test ends without
    // comparing anything. Only a second run without the variable checks the picture.
    if (std::getenv("TAVIMO_UPDATE_GOLDEN")) {
        fs::copy_file(png, golden, fs::copy_options::overwrite_existing);
        return;
    }
    DecodedImage got, ref;
    ASSERT_TRUE(platform::DecodeImage(rendertest::ReadFile(png), got));
    ASSERT_TRUE(platform::DecodeImage(rendertest::ReadFile(golden), ref)) << "missing reference " << golden;
    // The two pixel buffers must be equally long before their mean difference means anything.
    ASSERT_EQ(got.rgba.size(), ref.rgba.size());
    EXPECT_LE(rendertest::MeanDiff(got.rgba, ref.rgba), kTolerance);

    // Sensitivity: the same booth without its first sticker's picture is told apart, and the second sticker
    // still stands where it was saved.
    renderer_->NativeRenderTextue(Request(Out("booth_less.png"), "1", BoothFile(Out("no_such_sticker.png"))));
    // The total is 2 because the first render's answer still counts. A sticker whose picture is
    // missing is left out and the rest of the booth is still rendered, so this request also yields
    // a picture to decode.
    ASSERT_TRUE(RunUntilAnswers(2));
    DecodedImage less;
    ASSERT_TRUE(platform::DecodeImage(rendertest::ReadFile(Out("booth_less.png")), less));
    // One sticker covers a small part of the picture and the difference is averaged over all of
    // it, hence the lower threshold of 0.5.
    EXPECT_GT(rendertest::MeanDiff(less.rgba, ref.rgba), kTolerance / 4);
    // The heart's centre: the picture's lower right quarter, in both.
    const size_t at = (static_cast<size_t>(768) * 1024 + 768) * 4;
    // The index skips 768 rows of 1024 pixels, then 768 pixels, at four bytes each. at is the red
    // byte and at + 1 the green one. Equal red in both pictures shows that the missing star did
    // not shift the heart.
    EXPECT_EQ(less.rgba[at], got.rgba[at]);
    EXPECT_GT(got.rgba[at], 150);  // red
    EXPECT_LT(got.rgba[at + 1], 120);
}

TEST_F(PhotoBoothRender, ExpressionIconsFrameTheRootByTheOtherText) {
    struct Case {
        int type;
        std::string other;
        Vector3 root;
    };
    // The root is moved to {0, -0.1, 0.9} for an expression with an empty other text. Any text
    // there, or a pose, is expected to leave it at the origin.
    for (const Case& c : {Case{2, "", {0, -0.1f, 0.9f}}, Case{2, "friend.json", {0, 0, 0}}, Case{3, "", {0, 0, 0}}}) {
        SCOPED_TRACE(c.type);
        PhotoBoothComponent* booth = Booth();
        ASSERT_TRUE(booth);
        // The optional tells a callback that has not come yet from one that reported failure; a
        // plain bool would mix the two up in the wait below.
        std::optional<bool> result;
        const std::string pack = c.type == 2 ? BoothContent("emoji/female_emoji_photobooth_001") : BoothContent("pose/pose_photobooth_001");
        booth->ReBuildPhotoBooth(pack, c.other, c.type, [&](bool ok) { result = ok; });
        for (int i = 0; i < 300 && !result; ++i) Engine::Step();
        ASSERT_TRUE(result);
        EXPECT_TRUE(*result);
        EXPECT_EQ(booth->characterRoot->transform().localPosition(), c.root);
        ASSERT_TRUE(booth->_selfCharacter);
        EXPECT_EQ(booth->_selfCharacter->transform()->parent(), &booth->characterRoot->transform());
        // The booth goes at once, so the next case builds on a fresh one and not beside this one.
        platform::DestroyImmediate(booth->gameObject());
    }
}

TEST_F(PhotoBoothRender, TheCameraFitterCoversTheScreenUnlessTheWholeBoothIsRendered) {
    GameObject* go = GameObject::Create("Fitted");
    auto* cam = go->AddComponent<platform::Camera>();
    // The rectangle starts well away from the full screen, so the check after the step can pass
    // only if the fitter changed it.
    cam->rect = {0.1f, 0.2f, 0.5f, 0.5f};
    go->AddComponent<InitPhotoBooCamereRect>()->_3DCamera = cam;
    Engine::Step();
    EXPECT_EQ(cam->rect, (platform::Rect{0, 0, 1, 1}));
    // The whole booth's render switches its copy's fitter off before it sizes the avatar view.
    PhotoBoothComponent* booth = Booth();
    ASSERT_TRUE(booth);
    Engine::Step();
    auto* render = booth->GetComponentInChildren<RenderPhotoBoothTexture>(true);
    auto* fitter = booth->GetComponentInChildren<InitPhotoBooCamereRect>(true);
    ASSERT_TRUE(render && fitter);
    EXPECT_TRUE(fitter->enabled());
    render->renderType = "1";
    render->getPhotoBoothTexture();
    EXPECT_FALSE(fitter->enabled());
    EXPECT_EQ(render->renderWidth, kW);
    // The area is a square as wide as the screen is high, centred on the middle of the screen's
    // top square. On a 180 by 320 screen, for example, it starts at -70, 70 with side 320, so its
    // centre is 90, 230.
    EXPECT_EQ(render->RenderCamera->canvasArea, (platform::Rect{kW / 2.0f - kH / 2.0f, kH / 2.0f - kW / 2.0f, kH, kH}));
}

TEST_F(PhotoBoothRender, ARequestThatCannotBeBuiltEndsItsCopyAndAnswersEmpty) {
    Touch("data/broken.json", "{ not json");
    // This file is well-formed and its members are text, so unlike broken.json it can be read;
    // what fails is the use of its values.
    Touch("data/wrong.json", R"({"character_pos": "1,2,3", "character_rot": "x", "character_sca": "0"})");
    PhotoBoothData unusable;
    // Neither entry can be applied: the first has no path, the second has an action other than the
    // "1" and "2" of expressions and poses.
    unusable.charater_config.emplace();
    unusable.charater_config->push_back(CharacterConfig{"e", "", "1"});
    unusable.charater_config->push_back(CharacterConfig{"e", BoothContent("emoji/female_emoji_photobooth_001"), "7"});
    ASSERT_TRUE(Utils::FileUtility::WriteText(Out("unusable.json"), ToFileText(unusable)));
    fs::create_directories(root / "data" / "taken.png");  // a folder where the picture should go
    struct Case {
        const char* what;
        std::string request;
    };
    const std::string png = Out("x.png");
    // The cases fail at ever later stages, from reading the request to writing the picture. The
    // first lacks otherJsonPath, which must be present even where an empty text would do.
    const std::vector<Case> cases = {
        {"a member missing", R"({"imageSavePath": "/tmp/a.png", "renderType": "2", "renderJson": "x"})"},
        {"not JSON", "render please"},
        {"a type that is not an integer", Request(png, "two", BoothContent("emoji/female_emoji_photobooth_001"))},
        {"an unknown type", Request(png, "4", BoothContent("emoji/female_emoji_photobooth_001"))},
        {"no booth file", Request(png, "1", Out("missing.json"))},
        {"a broken booth file", Request(png, "1", Out("broken.json"))},
        {"numbers that do not parse", Request(png, "1", Out("wrong.json"))},
        {"nothing applicable", Request(png, "1", Out("unusable.json"))},
        {"an empty expression path", Request(png, "2", "")},
        {"a pack that is not there", Request(png, "3", Out("no_pose_pack"))},
        {"a picture that cannot be written", Request(Out("taken.png"), "3", BoothContent("pose/pose_photobooth_001"))},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        renderer_->NativeRenderTextue(cases[i].request);
        ASSERT_TRUE(RunUntilAnswers(i + 1));
        // A failure answers with neither the path nor the type of its request, so the host can
        // tell it only by the empty texts.
        EXPECT_EQ(Calls("_unityRenderResult").back().texts, (std::vector<std::string>{"", ""}));
        Engine::StepFrames(2);
        EXPECT_EQ(Copies(), 0);
        EXPECT_FALSE(renderer_->go);
    }
    // Ten more steps give a late second answer the chance to show up before the total is compared
    // with one per case.
    Engine::StepFrames(10);
    EXPECT_EQ(Calls("_unityRenderResult").size(), cases.size());
}

TEST_F(PhotoBoothRender, AStopMidRenderAnswersTheStopOnly) {
    // The copy is looked up anew on each call, since it does not exist at first and is gone again
    // after a stop.
    auto booth = [this]() -> PhotoBoothComponent* {
        GameObject* copy = renderer_->go.get();
        return copy ? copy->GetComponent<PhotoBoothComponent>() : nullptr;
    };
    struct Phase {
        const char* when;
        std::function<bool()> reached;
    };
    // The first phase is reached without any step, so that stop comes before the engine has run
    // once after the request. The other two wait until the copy, then its avatar, exists.
    for (const Phase& p : {Phase{"while waiting to build", [] { return true; }},
                           Phase{"once the copy stands", [&] { return booth() != nullptr; }},
                           Phase{"once its avatar stands", [&] { return booth() && booth()->_selfCharacter; }}}) {
        SCOPED_TRACE(p.when);
        const size_t stops = Calls("_unityStopPhotoBoothRenderSucces").size();
        renderer_->NativeRenderTextue(Request(Out("stopped.png"), "1", BoothFile()));
        for (int i = 0; i < 300 && !p.reached(); ++i) Engine::Step();
        ASSERT_TRUE(p.reached());
        ASSERT_TRUE(Calls("_unityRenderResult").empty());
        renderer_->StopPhotoBoothTextueRender();
        // No step lies between the stop and this check: the stop has to be answered within the
        // call itself.
        EXPECT_EQ(Calls("_unityStopPhotoBoothRenderSucces").size(), stops + 1);
        // The thirty steps are there for a render that went on regardless; it would show as a
        // result, a copy or a written file.
        Engine::StepFrames(30);
        EXPECT_TRUE(Calls("_unityRenderResult").empty());
        EXPECT_EQ(Copies(), 0);
        EXPECT_FALSE(fs::exists(Out("stopped.png")));
    }
}

TEST_F(PhotoBoothRender, ANewerRequestWithinATenthReplacesTheFirst) {
    renderer_->NativeRenderTextue(Request(Out("first.png"), "3", BoothContent("pose/pose_photobooth_001")));
    Engine::Step();  // well within 0.1 s
    renderer_->NativeRenderTextue(Request(Out("second.png"), "2", BoothContent("emoji/female_emoji_photobooth_001")));
    // Copies are counted after each step and the highest count is kept, so a copy made for the
    // first request would be noticed beside the second's even if it were gone by the end.
    int mostCopies = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Calls("_unityRenderResult").empty() && std::chrono::steady_clock::now() < end) {
        Engine::Step();
        mostCopies = std::max(mostCopies, Copies());
    }
    Engine::StepFrames(30);
    ASSERT_EQ(Calls("_unityRenderResult").size(), 1u);
    EXPECT_EQ(Calls("_unityRenderResult")[0].texts, (std::vector<std::string>{Out("second.png"), "2"}));
    EXPECT_EQ(mostCopies, 1);
    EXPECT_FALSE(fs::exists(Out("first.png")));
}

}  // namespace

TEST_F(PhotoBoothRender, DeveloperStillsTakeTheScreensTopSquareAndTheBoothCamerasPicture) {
    GameObject* go = GameObject::Create("Stills");
    auto* r = go->AddComponent<RenderPhotoBoothTexture>();
    auto* cam = GameObject::Create("Booth camera")->AddComponent<platform::Camera>();
    cam->clearFlags = platform::CameraClearFlags::SolidColor;
    // Nothing else is placed in the scene, so a plain green picture shows that it came from this
    // camera and its background.
    cam->backgroundColor = {0, 1, 0, 1};
    r->RenderCamera = cam;
    r->View3DCamera = GameObject::Create("View camera")->AddComponent<platform::Camera>();
    r->TextureSavePath = Out("screen_still.png");
    Engine::Step();

    // Both stills are started before the steps, so they run side by side and have three frames to
    // write their files.
    r->StartCoroutine(r->StartRenderTexture());
    r->StartCoroutine(r->GetPhotoImage());
    Engine::StepFrames(3);

    DecodedImage still;
    ASSERT_TRUE(platform::DecodeImage(rendertest::ReadFile(r->TextureSavePath), still));
    EXPECT_EQ(still.width, kW);
    EXPECT_EQ(still.height, kW) << "the square as wide as the screen";
    DecodedImage booth;
    ASSERT_TRUE(platform::DecodeImage(
        rendertest::ReadFile(platform::App::persistentDataPath() + "/Backup/PhotoBooth/0001.png"), booth));
    ASSERT_EQ(booth.width, 512);
    ASSERT_EQ(booth.height, 512);
    // Bytes 0 to 3 are the first pixel's red, green, blue and alpha, so index 1 is green.
    EXPECT_EQ(booth.rgba[1], 255) << "the booth camera's green";
    EXPECT_EQ(booth.rgba[0], 0);
}
