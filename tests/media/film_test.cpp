// The film scene on the sample film: default roles by their sex, the loop, casts and the all-cast notice,
// costumes, the timeline's resynchronisation, stopping and replaying, recordings from start to end or stopped
// early, and the film folder's untrusted names and role keys.
#include "tests/media/FilmFixture.h"

#include <cmath>

#include "assets/NetworkService.h"
#include "avatar/CharacterAnimationPlayer.h"
#include "media/Scenario.h"
#include "platform/Input.h"
#include "platform/audio/AudioSource.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/net/HttpClient.h"
#include "tests/support/MediaProbe.h"

namespace {

using namespace filmtest;
using platform::Engine;
using Tavimo::Resources::Sex;

// The sample film's role list with one record changed.
std::string RolesWith(const std::string& role1, const std::string& role2 = R"({"default_aim": "dance", "default_sex": "0"})") {
    // The role texts are spliced in as they stand, so each argument must itself be valid JSON.
    // Unless it is given, role 2 dances and is female by default.
    return "{\"1\": " + role1 + ", \"2\": " + role2 + "}";
}

// Uses the error code forms of the directory calls, so a missing folder gives an empty list
// instead of an exception, and an error on the way ends the walk with what was found so far.
std::vector<fs::path> Mp4sUnder(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".mp4") out.push_back(it->path());
    return out;
}

TEST_F(FilmTest, DefaultSexChoosesTheRolePacksAndTheFilmLoopsOnceAllArePlaced) {
    FilmComponent* f = Load();
    ASSERT_TRUE(f);
    EXPECT_EQ(platform::Engine::targetFrameRate(), 24);
    ASSERT_TRUE(f->_loadingUIObj);
    // Roles load over several frames, so the test steps the engine until both are placed and the
    // loop runs. The log text in the message shows how far loading came.
    ASSERT_TRUE(RunUntil([&] { return Ready(f, 2); }, 5)) << "both default roles placed and the film playing\n" << LogText();
    EXPECT_FALSE(f->_loadingUIObj->activeSelf());
    struct Case {
        int role;
        Sex sex;
        const char* copy;
    };
    // The name of an animation copy is put together from role number, sex and default_aim: role 1,
    // male and "dance" give "1_male_dance".
    for (const Case& c : {Case{1, Sex::male, "1_male_dance"}, Case{2, Sex::female, "2_female_dance"}}) {
        SCOPED_TRACE(c.copy);
        Character* a = RoleAvatar(f, c.role);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->CharacterSex, c.sex);
        EXPECT_EQ(CopyOf(a), c.copy);
        // The origin marks a placed avatar: one whose pack has not been placed stands at (1000,
        // 1000, 1000).
        EXPECT_EQ(a->transform()->localPosition(), platform::Vector3(0, 0, 0));
        EXPECT_TRUE(a->gameObject()->activeInHierarchy());
    }
    EXPECT_EQ(f->_filmRoleAnimLst.size(), 2u);
    EXPECT_EQ(AllCast(), 0) << "default roles are not casts";
    // The cameras filmed: the film's own, then the interface camera last.
    ASSERT_EQ(f->mycameras.size(), 2u);
    EXPECT_EQ(f->mycameras[0]->gameObject()->name(), "FilmCamera");
    EXPECT_FALSE(f->mycameras[0]->usePhysicalProperties);
    EXPECT_EQ(f->mycameras[1].get(), f->uiCamera.get());
    ASSERT_TRUE(f->_filmAudio);
    EXPECT_TRUE(f->_filmAudio->isPlaying());

    // At the end of its clip the film starts again.
    Run(12.3);
    // The clip lasts 12 seconds, so after 12.3 more the time has wrapped round to a small value.
    // The bound of 1 second leaves room for the frames spent before the wait above returned.
    ASSERT_TRUE(Looping(f));
    EXPECT_LT(f->_filmAnim->GetState("film_dance")->time, 1.0f);
    EXPECT_GE(log.Count("OnAnimationEnd"), 1);
}

TEST_F(FilmTest, AMissingRolePackKeepsTheFilmFromLooping) {
    fs::remove(film / "2_female_dance");
    FilmComponent* f = Load();
    // Ready cannot be used here, since the film never starts to loop. The wait ends once role 1
    // has its copy and role 2 has at least its avatar.
    ASSERT_TRUE(RunUntil([&] { return RoleAvatar(f, 1) && !CopyOf(RoleAvatar(f, 1)).empty() && RoleAvatar(f, 2); }, 5));
    // A further second gives a wrongly started loop the time to show itself.
    Run(1);
    EXPECT_FALSE(Looping(f));
    Character* unplaced = RoleAvatar(f, 2);
    ASSERT_TRUE(unplaced);
    EXPECT_EQ(CopyOf(unplaced), "") << "the avatar stays at its far position";
    EXPECT_EQ(unplaced->transform()->localPosition(), platform::Vector3(1000, 1000, 1000));
    // Only role 1 was counted as loaded. The count stays below the two roles of the list, and the
    // film does not loop.
    EXPECT_EQ(f->_loadDefaultCount, 1);
    EXPECT_EQ(log.Count("FilmComponent::LoadRoleAnimComplete role pack is missing => " + (film / "2_female_dance").string()), 1);
}

TEST_F(FilmTest, TheHostHearsOnceEveryRoleIsCastAndAgainOnEachLaterCast) {
    FilmComponent* f = Load();
    ASSERT_TRUE(RunUntil([&] { return Ready(f, 2); }, 5));
    const std::string female = Profile("her.json", Help::ProfileToJson(Help::getDefaultFemaleDict()));
    const std::string male = Profile("him.json", Help::ProfileToJson(Help::getDefaultMaleDict()));
    Character* defaultOne = RoleAvatar(f, 1);
    // A Ref turns false once its object is destroyed, which the raw pointer cannot show. It is
    // taken before the cast replaces the avatar.
    platform::Ref<Character> before(defaultOne);

    f->addCharaterWithIndex(Cast(1, female));
    // The role's flag turns true when its cast has finished loading, not when the message is
    // taken.
    ASSERT_TRUE(RunUntil([&] { return f->_friendFinishDic[1]; }, 5));
    Run(0.5);
    EXPECT_EQ(AllCast(), 0) << "role 2 still plays its default avatar";
    EXPECT_FALSE(before) << "the default avatar of role 1 is gone";
    Character* cast1 = RoleAvatar(f, 1);
    ASSERT_TRUE(cast1);
    EXPECT_EQ(cast1->CharacterSex, Sex::female);
    // The cast changes the sex in the name but not the dance, which still comes from the role
    // list: "1_male_dance" gives way to "1_female_dance".
    EXPECT_EQ(CopyOf(cast1), "1_female_dance");
    EXPECT_TRUE(cast1->gameObject()->activeSelf()) << "shown again when the film replays";
    EXPECT_TRUE(Looping(f));

    f->addCharaterWithIndex(Cast(2, male));
    // Role 2 is the last role without a cast, so this cast completes the set and brings the first
    // notice.
    ASSERT_TRUE(RunUntil([&] { return AllCast() == 1; }, 5));
    EXPECT_EQ(CopyOf(RoleAvatar(f, 2)), "2_male_dance");
    f->addCharaterWithIndex(Cast(1, male));
    ASSERT_TRUE(RunUntil([&] { return AllCast() == 2; }, 5)) << "the flags stay: every later cast tells the host again";
    EXPECT_EQ(CopyOf(RoleAvatar(f, 1)), "1_male_dance");
    EXPECT_EQ(f->_filmRoleLst.size(), 2u);
    // Two roles times two sexes give four copies. The last cast returns role 1 to male and uses
    // the "1_male_dance" copy from the start again instead of adding a fifth.
    EXPECT_EQ(f->_filmRoleAnimLst.size(), 4u) << "one copy per role and sex, kept";
    EXPECT_EQ(platform::FindObjectsOfType<Character>(true).size(), 2u) << "replaced avatars are destroyed";

    // Casts that are ignored: no role of that number, no profile file, not a cast message.
    for (const std::string& ignored : {Cast(3, male), Cast(2, (root / "user" / "absent.json").string()), std::string("{\"r\": \"1\"}"),
                                       std::string("nonsense"), std::string()}) {
        SCOPED_TRACE(ignored);
        f->addCharaterWithIndex(ignored);
        // A cast that is accepted clears its role's flag as soon as it begins, so flags that are
        // still true right after the call show that none was started.
        EXPECT_TRUE(f->_friendFinishDic[1] && f->_friendFinishDic[2]);
    }
    // The notice arrives some frames after a cast, so time must pass before the unchanged count of
    // 2 means anything.
    Run(1);
    EXPECT_EQ(AllCast(), 2);
}

TEST_F(FilmTest, TheCastAvatarIsFemaleWhenItsProfileTextNamesFemaleAfterItsFirstCharacter) {
    FilmComponent* f = Load();
    ASSERT_TRUE(RunUntil([&] { return Ready(f, 2); }, 5));
    struct Case {
        const char* text;
        Sex sex;
    };
    // The sex comes from a search for "female" in the raw text, not from the parsed keys. In the
    // first case the word is found at position 2, behind the brace and the quote. In the last it
    // stands at position 0, which does not count as found, so the avatar is male.
    const Case cases[] = {
        {R"({"femalehead": "g_head_a"})", Sex::female},
        {R"({"malehead": "b_head_a", "nick": "my female friend"})", Sex::female},  // the rule is about the text
        {R"({"malehead": "b_head_a"})", Sex::male},
        {"female", Sex::male},  // only at the first character
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string p = Profile("cast" + std::to_string(n++) + ".json", c.text);
        // The flag is still true from the case before. It is cleared so that the wait below can
        // end only through this cast.
        f->_friendFinishDic[2] = false;
        f->addCharaterWithIndex(Cast(2, p));
        ASSERT_TRUE(RunUntil([&] { return f->_friendFinishDic[2]; }, 5));
        ASSERT_TRUE(RoleAvatar(f, 2));
        EXPECT_EQ(RoleAvatar(f, 2)->CharacterSex, c.sex);
    }
}

// What a costume changes shows in the profile the avatar is assembled from (the loader logs it whole).
TEST_F(FilmTest, ACostumeAppliesOnlyItsColourAndSuitEntries) {
    FilmComponent* f = Load();
    ASSERT_TRUE(RunUntil([&] { return Ready(f, 2); }, 5));
    QFrame::StringMap male = Help::getDefaultMaleDict();
    // White differs from the blue that the costume of role 1 brings, so the assembled profile
    // shows which of the two won.
    male["malehaircutcolor"] = "RGBA(1.000, 1.000, 1.000, 1.000)";
    const std::string him = Profile("him.json", Help::ProfileToJson(male));
    struct Case {
        int role;
        const char* haircutColour;
    };
    // The same profile is cast into both roles: role 1 has a costume that recolours the hair,
    // while in role 2 the white of the profile stays.
    for (const Case& c : {Case{1, "RGBA(0.150, 0.300, 0.850, 1.000)"}, Case{2, "RGBA(1.000, 1.000, 1.000, 1.000)"}}) {
        SCOPED_TRACE(c.role);
        log.Clear();
        f->addCharaterWithIndex(Cast(c.role, him));
        ASSERT_TRUE(RunUntil([&] { return log.Count("AssetmbleCharacter::Start => ") > 0; }, 5));
        std::string assembled;
        // Keeps the last line that starts with the prefix, which is the most recent assembly.
        for (const auto& line : log.Lines())
            if (line.text.rfind("AssetmbleCharacter::Start => ", 0) == 0) assembled = line.text;
        // The " |" that closes an entry is part of the search, so the whole value must match and
        // not only its beginning.
        EXPECT_NE(assembled.find(std::string("malehaircutcolor-") + c.haircutColour + " |"), std::string::npos) << assembled;
        EXPECT_NE(assembled.find("malehead-b_head_a |"), std::string::npos) << "a head entry of the costume is not taken";
        // This skin colour is the costume's second change. It must be there for role 1 and absent
        // for role 2.
        const bool skin = assembled.find("maleskincolor-RGBA(0.870, 0.700, 0.560, 1.000)") != std::string::npos;
        EXPECT_EQ(skin, c.role == 1);
        // Lets the cast finish before the next case clears the log, so that no late lines of this
        // one are counted there.
        ASSERT_TRUE(RunUntil([&] { return f->_friendFinishDic[c.role]; }, 5));
    }
}

TEST_F(FilmTest, TheResyncPutsTheTimelineOnItsSecondFrame) {
    FilmComponent* f = Load();
    ASSERT_TRUE(RunUntil([&] { return Ready(f, 2); }, 5));
    Run(1);
    auto* state = f->_filmAnim->GetState("film_dance");
    ASSERT_TRUE(state);
    ASSERT_EQ(state, f->_filmAnimationState);
    EXPECT_FLOAT_EQ(state->length(), 12.0f);
    EXPECT_FLOAT_EQ(state->frameRate(), 24.0f);
    // Frozen, so that only the resync moves it.
    state->speed = 0;
    // "1" replays the film, which rewinds the timeline at once and sets the delayed resync going.
    f->StopFilm("1");
    EXPECT_FLOAT_EQ(state->normalizedTime(), 0.0f);
    // 0.05 seconds is short of the delay of 1/12, about 0.083. The next run brings the total to
    // 0.15, which is past it.
    Run(0.05);
    EXPECT_FLOAT_EQ(state->normalizedTime(), 0.0f) << "not before 1/12 s";
    Run(0.1);
    // 12 seconds at 24 frames make 288 frames, so the second frame lies at 2/288 of the clip. That
    // is 1/12 of a second in, just as long as the delay, so the timeline ends up where it would be
    // had it run on from the replay.
    EXPECT_FLOAT_EQ(state->normalizedTime(), 2.0f / 288);
}

TEST_F(FilmTest, StopFilmZeroFreezesAndAnyOtherTextReplaysFromTheStart) {
    FilmComponent* f = Load();
    ASSERT_TRUE(RunUntil([&] { return Ready(f, 2); }, 5));
    Run(3);
    // Counts the roles whose body animation is playing. An avatar without a player or without a
    // body animation is not counted, so 2 means that both roles move.
    auto bodyPlaying = [&] {
        int n = 0;
        for (auto& r : f->_filmRoleLst)
            if (auto* p = r.Character->animationPlayer.get(); p && p->mBodyAnimation && p->mBodyAnimation->isPlaying()) ++n;
        return n;
    };
    EXPECT_EQ(bodyPlaying(), 2);
    f->StopFilm("0");
    EXPECT_FALSE(Looping(f));
    EXPECT_FALSE(f->_filmAudio->isPlaying());
    EXPECT_EQ(bodyPlaying(), 0);
    // The film's camera serves as a witness: if the film were still running, its position could
    // change within the next second.
    const platform::Vector3 camera = f->mycameras[0]->transform()->localPosition();
    Run(1);
    EXPECT_EQ(f->mycameras[0]->transform()->localPosition(), camera) << "frozen";
    EXPECT_FALSE(Looping(f));

    // Only "0" stops the film, so the empty text and an unknown word replay it just as "1" does.
    for (const char* status : {"1", "", "replay"}) {
        SCOPED_TRACE(status);
        // In the first round the film is still frozen well past its start, in the later ones it
        // plays on for two seconds. Either way a time near zero below can only come from the
        // replay.
        Run(2);
        f->StopFilm(status);
        EXPECT_TRUE(Looping(f));
        EXPECT_TRUE(f->_filmAudio->isPlaying());
        EXPECT_LT(f->_filmAudio->time(), 0.01f) << "the music from its start";
        EXPECT_EQ(bodyPlaying(), 2);
        Engine::Step();
        EXPECT_LT(f->_filmAnim->GetState("film_dance")->time, 0.1f) << "the timeline from its start";
    }
}

TEST_F(FilmTest, ARecordingRunsFromTheStartToTheEndOfTheClipWithTheFilmsMusic) {
    FilmComponent* f = Load();
    ASSERT_TRUE(RunUntil([&] { return Ready(f, 2); }, 5));
    // Moves the film away from its start, so that the small time checked once recording begins
    // shows a rewind.
    Run(2);
    const double start = platform::Time::time();
    f->startRecordVrFilm();
    EXPECT_TRUE(f->_logoImage->activeSelf()) << "the watermark answer \"0\" shows it";
    // Recording may begin some frames after the call, so the test waits for it. The end is awaited
    // in the same way, with 14 seconds to cover the 12 of the clip.
    ASSERT_TRUE(RunUntil([&] { return f->_filmRePlayCam->IsRecording(); }, 1));
    EXPECT_LT(f->_filmAnim->GetState("film_dance")->time, 0.1f) << "recorded from the film's start";
    EXPECT_EQ(f->_filmRePlayCam->videoWidth, 96);
    EXPECT_EQ(f->_filmRePlayCam->videoHeight, 160);
    ASSERT_TRUE(RunUntil([&] { return !f->_filmRePlayCam->IsRecording(); }, 14));
    const double stoppedAfter = platform::Time::time() - start;
    // Recording has to cover the whole clip of 12 seconds. The 0.3 on top allows for the frames at
    // the start and the end.
    EXPECT_GT(stoppedAfter, 12.0);
    EXPECT_LT(stoppedAfter, 12.3);
    EXPECT_FALSE(f->_logoImage->activeSelf());
    // The file is still being written by worker threads after IsRecording turns false. Only when
    // they are done can the end be passed on, and that takes further frames, hence the second
    // wait.
    ASSERT_TRUE(platform::recording::MP4Recorder::WaitForWorkers(30));
    ASSERT_TRUE(RunUntil([&] { return !RecordDone().empty(); }, 1));
    ASSERT_EQ(RecordDone().size(), 1u);
    const std::string path = RecordDone()[0];
    ASSERT_TRUE(fs::exists(path)) << path;
    const auto probe = mediaprobe::Streams(path);
    const auto* video = mediaprobe::Stream(probe, "video");
    const auto* audio = mediaprobe::Stream(probe, "audio");
    ASSERT_TRUE(video && audio) << probe.dump();
    EXPECT_EQ((*video)["codec_name"], "h264");
    EXPECT_EQ((*video)["width"], 96);
    EXPECT_EQ((*video)["height"], 160);
    EXPECT_EQ((*audio)["codec_name"], "aac");
    // The probe gives the duration as text in seconds, so it is converted before it is compared.
    EXPECT_NEAR(std::stod((*video)["duration"].get<std::string>()), 12.0, 0.3);
    // The recorded end is where the film rests until the host replays it.
    Run(1);
    EXPECT_FALSE(Looping(f));
    f->StopFilm("1");
    EXPECT_TRUE(Looping(f));
    // Longer than one clip, so the film passes its end once more. It must go on looping there,
    // because the stop at the end belongs to the recording alone.
    Run(12.5);
    EXPECT_TRUE(Looping(f)) << "looping again";
    // Passing the end without a recording sends no second notice.
    EXPECT_EQ(RecordDone().size(), 1u);
}

TEST_F(FilmTest, AStopByTheHostDeletesTheFileAndSendsNothing) {
    FilmComponent* f = Load();
    ASSERT_TRUE(RunUntil([&] { return Ready(f, 2); }, 5));
    host.answers["_getWaterMaskStatus"] = "1";
    // A stop without a recording must leave the discard flag unset. Otherwise it would still be
    // set when the next recording ends, and that file would be deleted.
    f->stopRecordVrFilm();
    EXPECT_FALSE(f->_bReturnBackgroud) << "no recording: nothing to stop";
    f->startRecordVrFilm();
    EXPECT_FALSE(f->_logoImage->activeSelf()) << "the watermark answer \"1\" hides it";
    // Well inside the clip of 12 seconds, so that it is the host's stop and not the end of the
    // film that ends the recording.
    Run(5);
    ASSERT_TRUE(f->_filmRePlayCam->IsRecording());
    f->stopRecordVrFilm();
    EXPECT_FALSE(f->_filmRePlayCam->IsRecording());
    ASSERT_TRUE(platform::recording::MP4Recorder::WaitForWorkers(30));
    ASSERT_TRUE(RunUntil([&] { return !RecordDone().empty(); }, 1));
    // The host does get one message about the end, but with an empty text in place of a path.
    EXPECT_EQ(RecordDone(), std::vector<std::string>{""});
    // The message names no file, so the whole tree under root is searched for one.
    EXPECT_TRUE(Mp4sUnder(root).empty()) << "the partial file is deleted";
    EXPECT_FALSE(f->_bReturnBackgroud);
    // The film goes on looping, it is not stopped at the end of the clip.
    Run(8);
    EXPECT_TRUE(Looping(f));
}

// A host stop whose file could not be written ends with "": the discard must not outlive it and take the
// next, good recording.
TEST_F(FilmTest, AnEndWithoutAFileClearsTheDiscard) {
    FilmComponent* f = Load();
    ASSERT_TRUE(f);
    Engine::Step();
    // The flag is set and the end event raised by hand, which reproduces a stop whose file failed
    // without recording anything.
    f->_bReturnBackgroud = true;
    f->_filmRePlayCam->handleEndRecording.Invoke("");
    EXPECT_FALSE(f->_bReturnBackgroud);
    const std::string kept = (root / "data" / "kept.mp4").string();
    std::ofstream(kept) << "video";
    // Were the flag still set, this file would be deleted and reported as an empty text. Instead
    // its path is sent on and the file stays.
    f->_filmRePlayCam->handleEndRecording.Invoke(kept);
    EXPECT_EQ(RecordDone(), (std::vector<std::string>{"", kept}));
    EXPECT_TRUE(fs::exists(kept));
}

// ---- the film folder's untrusted names and role keys

TEST_F(FilmTest, NamesThatLeaveTheFilmFolderAreSkipped) {
    // A costume outside the folder, and an animation name that climbs out of it.
    std::ofstream(root / "films" / "outside.json") << R"j({"male": {"malehaircutcolor": "RGBA(0.000, 1.000, 0.000, 1.000)"}})j";
    // A real pack stands two levels above the film folder, so a missing file cannot be the reason
    // why the name is refused.
    fs::copy_file(film / "1_male_dance", root / "1_male_dance");
    RoleList(RolesWith(R"({"default_aim": "dance", "default_sex": "1", "configure_json": "../outside.json"})",
                       R"({"default_aim": "../../1_male_dance", "default_sex": "0"})"));
    FilmComponent* f = Load();
    // Only role 1 is asked for an animation copy, since role 2 gets an avatar but never a copy.
    ASSERT_TRUE(RunUntil([&] { return RoleAvatar(f, 1) && RoleAvatar(f, 2) && !CopyOf(RoleAvatar(f, 1)).empty(); }, 5));
    Run(1);
    EXPECT_EQ(f->_filmConfig->GetCharacterInfoConfig(1), nullptr) << "the outside costume is not read";
    EXPECT_EQ(log.Count("RGBA(0.000, 1.000, 0.000, 1.000)"), 0);
    EXPECT_EQ(log.Count("configure_json '../outside.json' of role 1 is not a plain file name"), 1);
    // The check is made on the complete pack name, with role number and sex already in front of
    // default_aim.
    EXPECT_EQ(log.Count("animation name '2_female_../../1_male_dance' is not a plain file name"), 1);
    EXPECT_EQ(CopyOf(RoleAvatar(f, 2)), "") << "role 2 has no animation copy";
    EXPECT_EQ(f->_filmRoleAnimLst.size(), 1u);
    EXPECT_FALSE(Looping(f));
}

TEST_F(FilmTest, ADefaultSexThatIsNoIntegerIsFemale) {
    // Role 1 is male in the sample film, so the female avatar below comes from the unreadable text
    // and not from the sample's own value.
    RoleList(RolesWith(R"({"default_aim": "dance", "default_sex": "man"})"));
    FilmComponent* f = Load();
    ASSERT_TRUE(RunUntil([&] { return Ready(f, 2); }, 5));
    EXPECT_EQ(RoleAvatar(f, 1)->CharacterSex, Sex::female);
    EXPECT_EQ(CopyOf(RoleAvatar(f, 1)), "1_female_dance");
    EXPECT_EQ(log.Count("default_sex 'man' of role 1 is not an integer"), 1);
}

TEST_F(FilmTest, OnlyRoleNumbersFromOneToTheCountAreKeptAndCounted) {
    const std::string role = R"({"default_aim": "dance", "default_sex": "0"})";
    // Two entries allow the numbers 1 and 2, so "3" is dropped and role 1 is left alone.
    RoleList("{\"1\": " + role + ", \"3\": " + role + "}");
    FilmComponent* f = Load();
    ASSERT_TRUE(RunUntil([&] { return Ready(f, 1); }, 5)) << "the one kept role starts the loop";
    EXPECT_EQ(f->_filmConfig->FilmRoleCount(), 1);
    // There is one flag for each kept role, and it starts as false. A flag for the dropped role 3
    // could never turn true and would hold back the all-cast notice for good.
    EXPECT_EQ((std::map<int, bool>(f->_friendFinishDic)), (std::map<int, bool>{{1, false}}));
    EXPECT_EQ(log.Count("role '3' skipped"), 1);
    const std::string her = Profile("her.json", Help::ProfileToJson(Help::getDefaultFemaleDict()));
    // The profile file is valid, so only the role number can be the reason why this cast is
    // ignored.
    f->addCharaterWithIndex(Cast(3, her));
    Run(1);
    EXPECT_EQ(AllCast(), 0) << "role 3 is not a role";
    f->addCharaterWithIndex(Cast(1, her));
    ASSERT_TRUE(RunUntil([&] { return AllCast() == 1; }, 5)) << "every kept role is cast";
}

TEST_F(FilmTest, SelectingAnotherFolderSwitchesAndTheSameFolderReloads) {
    // The second film has a single role, male by default, so its role count and avatar cannot be
    // mistaken for those of the first.
    const fs::path other = CopyFilm(root / "other", R"({"1": {"default_aim": "dance", "default_sex": "1"}})");
    FilmComponent* f = Load();
    // Still loading the first film: its role updates are under way.
    ASSERT_TRUE(RunUntil([&] { return platform::FindObjectsOfType<Character>(true).size() == 2; }, 2));
    ASSERT_TRUE(f->_filmRoleLst.empty());
    f->NativeSelectFilm(other.string());
    ASSERT_TRUE(RunUntil([&] { return Ready(f, 1); }, 5));
    Run(1);
    EXPECT_EQ(f->_filmFoldPath, other.string());
    EXPECT_EQ(f->_filmConfig->FilmRoleCount(), 1);
    EXPECT_EQ(platform::FindObjectsOfType<Character>(true).size(), 1u) << "nothing of the first film stays";
    EXPECT_EQ(RoleAvatar(f, 1)->CharacterSex, Sex::male);
    int films = 0;
    // Each comparison adds 0 or 1, so this counts the children named film_dance. A second one
    // would be a film object left over from the first folder.
    for (int i = 0; i < f->transform()->childCount(); ++i) films += f->transform()->GetChild(i)->gameObject()->name() == "film_dance";
    EXPECT_EQ(films, 1);
    // The new folder takes the place of the old one in the search paths. It is not merely added to
    // them.
    const auto paths = QFrame::AssetUtils::SearchPaths();
    EXPECT_NE(std::find(paths.begin(), paths.end(), other.string() + "/?"), paths.end());
    EXPECT_EQ(std::find(paths.begin(), paths.end(), film.string() + "/?"), paths.end());

    // Watches the present film object: the Ref turns false when the reload destroys it, while a
    // reload that did nothing would leave it set.
    platform::Ref<platform::GameObject> copy(f->_filmGameObject.get());
    f->NativeSelectFilm(other.string());
    ASSERT_TRUE(RunUntil([&] { return Ready(f, 1); }, 5));
    EXPECT_FALSE(copy) << "reloaded: a new copy";
    EXPECT_EQ(platform::FindObjectsOfType<Character>(true).size(), 1u);
    // The loop still ends once per clip: the timeline is not marked twice.
    log.Clear();
    // 12.2 seconds hold exactly one end of the 12 second clip. Had the reload marked the timeline
    // again, the same end would be logged twice.
    Run(12.2);
    EXPECT_EQ(log.Count("OnAnimationEnd"), 1);

    log.Clear();
    f->NativeSelectFilm("");
    EXPECT_EQ(log.Count("FimComponent::NativeSelectFilm param fimFoldPath is empty"), 1);
    EXPECT_TRUE(Looping(f)) << "an empty folder changes nothing";
}

TEST_F(FilmTest, AFolderWithoutItsFilmPackShowsNothing) {
    fs::remove(film / "film_dance");
    FilmComponent* f = Load();
    // Nothing will ever become ready here, so the test lets a fixed time pass instead of waiting
    // for a state.
    Run(2);
    EXPECT_EQ(log.Count("LoadFilmObject is error => " + (film / "film_dance").string()), 1);
    EXPECT_FALSE(f->_filmGameObject);
    EXPECT_TRUE(f->_filmRoleLst.empty());
    // The loading screen goes away only when a film starts, so without a film pack it stays up.
    EXPECT_TRUE(f->_loadingUIObj->activeSelf());
}

}  // namespace

namespace {

using namespace filmtest;
using platform::Engine;
using platform::KeyCode;

// Holds the key for one frame and leaves it up for another, so that pressing the same key again
// counts as a new press.
void Press(KeyCode key) {
    platform::Input::SetKey(key, true);
    Engine::Step();
    platform::Input::SetKey(key, false);
    Engine::Step();
}

TEST_F(FilmTest, DeveloperKeysRecordStopAndCastFromTheBundleFolder) {
    FilmComponent* f = Load();
    ASSERT_TRUE(RunUntil([&] { return Ready(f, 2); }, 5));
    Press(KeyCode::S);
    ASSERT_TRUE(RunUntil([&] { return f->_filmRePlayCam->IsRecording(); }, 1));
    // P stops the recording the way the host does: the result is thrown away and the end is
    // reported with an empty text.
    Press(KeyCode::P);
    EXPECT_FALSE(f->_filmRePlayCam->IsRecording());
    ASSERT_TRUE(platform::recording::MP4Recorder::WaitForWorkers(30));
    ASSERT_TRUE(RunUntil([&] { return !RecordDone().empty(); }, 1));
    EXPECT_EQ(RecordDone(), std::vector<std::string>{""});

    // The casts read profiles from the host's bundle folder.
    host.answers["_getCurrentFeatureSaveBundleFolder"] = (root / "bundle").string();
    struct Case {
        KeyCode key;
        const char* file;
        int role;
    };
    // Z casts into role 2, while X and C both cast into role 1 and differ only in the file they
    // read.
    for (const Case& c : {Case{KeyCode::Z, "Character.json", 2}, Case{KeyCode::X, "Character_2.json", 1},
                          Case{KeyCode::C, "Character2.json", 1}}) {
        SCOPED_TRACE(c.file);
        std::ofstream(root / "bundle" / c.file) << Help::ProfileToJson(Help::getDefaultFemaleDict());
        // Every flag is set first, so that a flag found false after the key press shows which role
        // the cast went to.
        for (auto& [role, done] : f->_friendFinishDic) done = true;
        log.Clear();
        Press(c.key);
        EXPECT_EQ(log.Count("friendConfig CreateCharacter"), 1);
        EXPECT_FALSE(f->_friendFinishDic[c.role]) << "a cast into that role has begun";
        // With roles 1 and 2, 3 minus the role gives the other one, whose flag must not change.
        EXPECT_TRUE(f->_friendFinishDic[3 - c.role]);
        ASSERT_TRUE(RunUntil([&] { return f->_friendFinishDic[c.role]; }, 5));
        // Only the file of the key under test exists at any time, so a key that read another key's
        // file would find nothing.
        fs::remove(root / "bundle" / c.file);
    }
    log.Clear();
    // The file for Z was removed at the end of its case above, so this press finds no profile.
    Press(KeyCode::Z);
    EXPECT_EQ(log.Count("friendConfig CreateCharacter"), 0) << "no profile file: nothing happens";
}

TEST_F(FilmTest, LeavingTheSceneCancelsTheDownloads) {
    using Tavimo::NetWork::NetworkService;
    // The fake transport stands in for the network, and the empty blockingWait keeps the service
    // from really waiting.
    auto fake = std::make_shared<platform::FakeHttpTransport>();
    NetworkService::Reset();
    NetworkService::blockingWait = [](int) {};
    platform::HttpClient::SetTransport(fake);
    FilmComponent* f = Load();
    ASSERT_TRUE(f);
    Engine::Step();
    for (const char* name : {"a_1", "b_1"})
        NetworkService::DownloadFileForAsset(std::string("http://cdn.test/") + name, {}, nullptr, nullptr,
                                             Tavimo::NetWork::ProgessType::fulldose, (root / "bundle").string() + "/", name);
    // Confirms that downloads are under way. Without this, the checks after the scene change would
    // pass even if leaving cancelled nothing.
    EXPECT_TRUE(NetworkService::bRequestNow());
    const auto empty = root / "Empty.json";
    // A scene without objects: loading it takes the film scene down and puts nothing in its place.
    std::ofstream(empty) << R"({"objects": []})";
    platform::SceneManager::RegisterScene("Empty", empty.string());
    ASSERT_TRUE(platform::SceneManager::LoadScene("Empty"));
    // Steps on so that the scene change and the teardown of the film component are over before the
    // state is checked.
    Engine::StepFrames(2);
    EXPECT_EQ(platform::FindObjectOfType<FilmComponent>(true), nullptr);
    EXPECT_FALSE(NetworkService::bRequestNow());
    EXPECT_TRUE(NetworkService::getListForCurrentRequest().empty());
    const auto paths = QFrame::AssetUtils::SearchPaths();
    EXPECT_EQ(std::find(paths.begin(), paths.end(), film.string() + "/?"), paths.end()) << "the film folder is no longer searched";
    // Transport, service and wait function are static and outlive the test, so they are put back
    // for the tests that follow.
    platform::HttpClient::SetTransport(nullptr);
    NetworkService::Reset();
    NetworkService::blockingWait = nullptr;
}

}  // namespace
