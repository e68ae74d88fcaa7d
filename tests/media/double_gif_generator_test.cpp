// The two-avatar GIF generator and its movie maker: the user beside a friend built from the friend's profile
// file, in the left template chosen by the user's sex, with the friend's clips from the right template.
#include "tests/media/MovieFixture.h"

#include "avatar/AssembleDoubleCharacter.h"
#include "frame/Singletons.h"
#include "media/DoubleGifGenerator.h"
#include "media/DoubleMovieGenerator.h"
#include "platform/Input.h"
#include "platform/Settings.h"
#include "support/MediaProbe.h"

namespace {

using namespace movietest;
using Tavimo::GIF::DoubleGifGenerator;
using Tavimo::GIF::DoubleMovieGenerator;
using platform::Engine;
using platform::GameObject;

class DoubleGifGeneratorTest : public MovieTest {
protected:
    void SetUp() override {
        MovieTest::SetUp();
        // One pack for each side and sex, so every pairing of user and friend finds both halves.
        // File and template share a name, such as l_female_hug_001.
        for (const char* side : {"l_female_", "l_male_", "r_female_", "r_male_"})
            WritePack("hug_001/" + std::string(side) + "hug_001", std::string(side) + "hug_001", 0.4f);
        host.answers["_getCurrentGifBundlePath"] = Packs() + "/hug_001";
        gen = GameObject::Create("DoubleGifGenerator")->AddComponent<DoubleGifGenerator>();
        gen->doubleCharacterPre = platform::Resources::LoadTemplate("Characters/AssembleDoubleCharacter");
        gen->mp4MakerPrefab = platform::Resources::LoadTemplate("Movies/DoubleMovieMaker");
        ASSERT_TRUE(gen->doubleCharacterPre && gen->mp4MakerPrefab);
        Engine::Step();
    }
    std::string Friend(const std::string& sex) const { return (content / "profiles" / (sex + ".json")).string(); }
    // Overwrites the user's saved profile in the temporary tree, which the base fixture fills with
    // the female one. Friend profiles are read straight from the sample content.
    void UseProfile(const std::string& sex) {
        std::ifstream in(content / "profiles" / (sex + ".json"));
        std::ofstream(root / "user" / "Character.json") << in.rdbuf();
    }
    // The last index is included: Frames(4) is the five names 0.png to 4.png.
    static std::set<std::string> Frames(int last) {
        std::set<std::string> out;
        for (int i = 0; i <= last; ++i) out.insert(std::to_string(i) + ".png");
        return out;
    }
    // Null until the generator has a movie maker, so waits test the pointer before its recording
    // flag. It is looked up afresh on each call and never kept across frames.
    DoubleMovieGenerator* Maker() const {
        return gen->mMp4Maker ? gen->mMp4Maker->GetComponentInChildren<DoubleMovieGenerator>(true) : nullptr;
    }

    DoubleGifGenerator* gen = nullptr;
};

TEST_F(DoubleGifGeneratorTest, TemplatesAreNamedByTheUsersAndTheFriendsSexes) {
    struct Case {
        std::string user, buddy, left, right;
    };
    const Case cases[] = {{"female", "male", "l_female_hug_001", "r_male_hug_001"}, {"male", "female", "l_male_hug_001", "r_female_hug_001"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user + " user, " + c.buddy + " friend");
        // Without this the second case would find the first one's reload, stop waiting at once and
        // see both protocols joined.
        host.calls.clear();
        UseProfile(c.user);
        // Drops the rig kept from the case before, which was made with the other user profile.
        gen->ClearDoubleCharater();
        gen->MargeDoubleGifFromNative(Friend(c.buddy));
        ASSERT_TRUE(AwaitReload());
        EXPECT_EQ(Protocol(), (std::vector<std::string>{"_margeDoubleGifFromNativeReceived(" + Packs() + "/hug_001)", "_unityReloadData(" + Out() + ")"}));
        EXPECT_EQ(gen->currGifName, "hug_001");
        EXPECT_EQ(gen->selfGifName, c.left);
        EXPECT_EQ(gen->otherGifName, c.right);
        // 0.4 s: six steps, four kept, files 0 to 4.
        EXPECT_EQ(FilesIn(Out()), Frames(4));
        ASSERT_TRUE(gen->doubleCharater);
        EXPECT_FALSE(gen->doubleCharater->activeSelf()) << "the rig waits, hidden, for the next render";
        EXPECT_EQ(gen->doubleCharater->transform().parent(), nullptr);
        EXPECT_FALSE(gen->mGifIsGeneratoring);
    }
}

TEST_F(DoubleGifGeneratorTest, AMissingSidePackFailsWithTheBundleText) {
    // Only the friend's half goes; the user's l_female pack is still there, so one missing side is
    // enough to fail the request. The closing reload is still sent, with an empty text, after the
    // error.
    fs::remove(root / "packs" / "hug_001" / "r_male_hug_001");
    gen->MargeDoubleGifFromNative(Friend("male"));
    ASSERT_TRUE(AwaitReload());
    EXPECT_EQ(Protocol(), (std::vector<std::string>{"_margeDoubleGifFromNativeReceived(" + Packs() + "/hug_001)",
                                                    "_margeGifFromNativeError(MargeDoubleGifFromNative selfBundle==null||otherBundle==null)",
                                                    "_unityReloadData()"}));
    EXPECT_FALSE(gen->mGifIsGeneratoring);
}

TEST_F(DoubleGifGeneratorTest, ASecondSequenceWhileOneRendersIsRefusedAndTheFirstGoesOn) {
    gen->MargeDoubleGifFromNative(Friend("male"));
    Engine::Step();
    gen->MargeDoubleGifFromNative(Friend("male"));
    // No frame has run since the second request, so the refusal comes from within the call itself.
    EXPECT_EQ(Texts("_margeGifFromNativeError"), (std::vector<std::string>{"MargeDoubleGifFromNative gif rending now.."}));
    EXPECT_EQ(Texts("_margeDoubleGifFromNativeReceived").size(), 2u) << "both are acknowledged first";
    ASSERT_TRUE(AwaitReload());
    // A single reload: the refused request gets an error but no reload of its own.
    EXPECT_EQ(Texts("_unityReloadData"), (std::vector<std::string>{Out()}));
    EXPECT_EQ(FilesIn(Out()), Frames(4));
}

// The kept rig shows the friend it was built for.
TEST_F(DoubleGifGeneratorTest, TheRigIsKeptForTheSameFriendAndRebuiltForAnotherOrAfterAChange) {
    gen->MargeDoubleGifFromNative(Friend("male"));
    ASSERT_TRUE(AwaitReload(1));
    GameObject* first = gen->doubleCharater.get();
    EXPECT_EQ(gen->otherGifName, "r_male_hug_001");
    struct Step {
        std::string buddy;
        bool changed;  // "characterIsChange" set before the request
        bool rebuilt;
        std::string right;
    };
    // The first render, above, built a rig for the male friend. The steps then keep it for the
    // same friend, replace it for the female one, and replace it again for that same friend
    // because the change flag is set.
    const Step steps[] = {{"male", false, false, "r_male_hug_001"},
                          {"female", false, true, "r_female_hug_001"},
                          {"female", true, true, "r_female_hug_001"}};
    // Host calls are not cleared in this test, so the awaited total grows to 2, 3 and 4.
    size_t reloads = 1;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.buddy + (s.changed ? " after a change" : ""));
        if (s.changed) platform::Settings::SetInt(Help::CHARATER_IS_CHANGE, 1);
        gen->MargeDoubleGifFromNative(Friend(s.buddy));
        ASSERT_TRUE(AwaitReload(++reloads));
        EXPECT_EQ(gen->doubleCharater.get() != first, s.rebuilt);
        EXPECT_EQ(gen->otherGifName, s.right);
        // Each step is compared with the rig of the step before it, not with the very first.
        first = gen->doubleCharater.get();
    }
}

TEST_F(DoubleGifGeneratorTest, ACancelDuringTheAssemblyStartsNoRender) {
    gen->MargeDoubleGifFromNative(Friend("male"));
    Engine::Step();
    gen->StopRecording();
    // Nothing is expected to arrive, so there is no event to wait for; 60 frames give a render
    // that was wrongly started time to show itself.
    Engine::StepFrames(60);
    EXPECT_TRUE(host.CallsOf("_unityReloadData").empty());
    EXPECT_TRUE(FilesIn(Out()).empty());
    EXPECT_FALSE(gen->mGifIsGeneratoring);
}

TEST_F(DoubleGifGeneratorTest, ARunningMovieDoesNotRefuseASequenceWhichCancelsIt) {
    gen->MargeDouble1_1MP4FromNative(Friend("male"));
    // Waits for recording to have begun, so that the requests below meet a running movie and not
    // one still being prepared.
    ASSERT_TRUE(StepUntil([&] { return Maker() && Maker()->mBStartRecordingVideoNow; }, 30));
    gen->MargeDouble1_1GIFFromNative(Friend("male"));
    EXPECT_EQ(Texts("_margeGifFromNativeError"), (std::vector<std::string>{"MargeDouble1_1MP4FromNative MP4 Rending now .."}))
        << "a square GIF while a movie renders is refused";
    gen->MargeDoubleGifFromNative(Friend("male"));
    // The count is still the one error of the square GIF.
    EXPECT_EQ(Texts("_margeGifFromNativeError").size(), 1u) << "the sequence is not refused";
    // Checked before another frame runs: the movie is cancelled inside the request, not on a later
    // update.
    EXPECT_FALSE(gen->mBRenderMP4Now) << "it cancelled the movie";
    EXPECT_FALSE(Singleton::GetInstance()->mDoubleCharator) << "the movie's rig went with it";
    ASSERT_TRUE(AwaitReload());
    // The encoder works on its own thread, so a late result of the cancelled movie could arrive
    // after the sequence's reload. Waiting for the workers and stepping on gives it the chance to
    // appear before the checks.
    SettleRecordings();
    EXPECT_EQ(Texts("_unityReloadData"), (std::vector<std::string>{Out()})) << "no result of the cancelled movie";
    EXPECT_TRUE(FilesIn(Recordings()).empty());
    EXPECT_FALSE(fs::exists(Out() + "/share.mp4"));
}

TEST_F(DoubleGifGeneratorTest, LosingFocusStopsTheMovieFreesTheGeneratorAndTheNextRequestBuildsANewRig) {
    gen->MargeDouble1_1MP4FromNative(Friend("male"));
    ASSERT_TRUE(StepUntil([&] { return Maker() && Maker()->mBStartRecordingVideoNow; }, 30));
    // A few frames are recorded first, so there is a partial movie to throw away.
    Engine::StepFrames(3);
    Engine::SendApplicationFocus(false);
    EXPECT_EQ(Texts("_unityReloadData"), (std::vector<std::string>{""})) << "the request ends empty";
    EXPECT_FALSE(gen->mBRenderMP4Now) << "the generator takes the next request";
    // With this flag set the next request does not reuse an old rig.
    EXPECT_EQ(platform::Settings::GetInt(Help::CHARATER_IS_CHANGE), 1);
    SettleRecordings();
    EXPECT_TRUE(FilesIn(Recordings()).empty());
    EXPECT_FALSE(fs::exists(Out() + "/share.mp4"));
    Engine::SendApplicationFocus(true);
    gen->MargeDouble1_1MP4FromNative(Friend("male"));
    // The empty reload sent on losing focus was the first, so the new movie's is the second.
    ASSERT_TRUE(AwaitReload(2));
    EXPECT_EQ(Texts("_unityReloadData").back(), Out() + "/share.mp4");
}

TEST_F(DoubleGifGeneratorTest, DeveloperKeysStartASequenceWithTheirTestNames) {
    using platform::Input;
    using platform::KeyCode;
    struct Case {
        KeyCode key;
        bool onRelease;
        std::string name;
    };
    const Case cases[] = {{KeyCode::Escape, false, "scene_double_kiss_001_prop"}, {KeyCode::F, true, "blabla_001"}, {KeyCode::A, true, "scene_double_gunshot_001"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Acknowledgements pile up over the cases, so each one counts from its own start. Escape
        // gives one on the press and none on the release; F and A give none on the press and one
        // on the release.
        const size_t acks = host.CallsOf("_margeDoubleGifFromNativeReceived").size();
        Input::SetKey(c.key, true);
        Engine::Step();
        EXPECT_EQ(host.CallsOf("_margeDoubleGifFromNativeReceived").size(), acks + (c.onRelease ? 0 : 1)) << "on the press";
        Input::SetKey(c.key, false);
        Engine::Step();
        EXPECT_EQ(host.CallsOf("_margeDoubleGifFromNativeReceived").size(), acks + 1);
        EXPECT_EQ(gen->currGifName, c.name);
        EXPECT_TRUE(gen->mGifIsGeneratoring);
        // Ends the sequence so that the next key finds the generator free.
        gen->StopRecording();
        Engine::Step();
    }
}

TEST_F(DoubleGifGeneratorTest, TheTwoAvatarMovieIsA16By9Mp4OfBoth) {
    gen->MargeDouble16_9MP4FromNative(Friend("male"));
    ASSERT_TRUE(AwaitReload());
    const std::string file = Out() + "/share.mp4";
    EXPECT_EQ(Protocol(), (std::vector<std::string>{"_margeDoubleGifFromNativeReceived(" + Packs() + "/hug_001)", "_unityReloadData(" + file + ")"}));
    EXPECT_FALSE(gen->mBRenderMP4Now);
    // The flag makes the following request assemble the pair again.
    EXPECT_EQ(platform::Settings::GetInt(Help::CHARATER_IS_CHANGE), 1) << "the movie's rig is gone: the next render builds one";
    const auto probe = mediaprobe::Streams(file);
    const auto* video = mediaprobe::Stream(probe, "video");
    ASSERT_TRUE(video);
    // The picture is upright, 720 wide and 1280 high. It does not take the 64 by 64 that the
    // fixture's host answers for GIF frames, while the rate below equals the host's answer of 15.
    EXPECT_EQ((*video)["width"], 720);
    EXPECT_EQ((*video)["height"], 1280);
    EXPECT_EQ((*video)["r_frame_rate"], "15/1");
    EXPECT_EQ(mediaprobe::Stream(probe, "audio"), nullptr);
}

}  // namespace
