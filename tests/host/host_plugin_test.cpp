// The desktop host plug-in, opened with dlopen through the system's loader: all host functions under their
// names and kinds, the call record and its lines, configuration, null texts and dropped exports.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "frame/HomeNative.h"
#include "host/plugin/TavimoHostControl.h"
#include "platform/NativePlugin.h"

using nlohmann::json;
using platform::NativePlugin;
namespace fs = std::filesystem;

namespace {

// The control exports, bound through the same loader as HomeNative so both see one plug-in state.
struct Control {
    // The char* results of these exports belong to the caller and are freed through Take. The int
    // passed to calls is the index of the first record wanted.
    int (*configure)(const char*);
    char* (*config)();
    char* (*lastError)();
    char* (*calls)(int);
    int (*callCount)();
    void (*clearCalls)();
    // The second argument comes back as the user pointer of each listener call; the fixture passes
    // its lines vector.
    void (*setListener)(tavimo_host_listener, void*);
    void (*reset)();

    template <typename F>
    static F Get(const char* name) {
        // Resolve yields an untyped address, so F must repeat the export's real signature; nothing
        // checks it. A missing name throws, which means Bind can't return a Control with a null
        // member.
        void* p = NativePlugin::Resolve(name);
        if (!p) throw std::runtime_error(std::string("control export missing: ") + name);
        return reinterpret_cast<F>(p);
    }
    static Control Bind() {
        // The order must follow the fields above. The compiler rejects most mix-ups by type, but
        // config and lastError share one signature, as do clearCalls and reset, so swapping either
        // pair would still build.
        return Control{Get<int (*)(const char*)>("tavimo_host_configure"),
                       Get<char* (*)()>("tavimo_host_config"),
                       Get<char* (*)()>("tavimo_host_last_error"),
                       Get<char* (*)(int)>("tavimo_host_calls"),
                       Get<int (*)()>("tavimo_host_call_count"),
                       Get<void (*)()>("tavimo_host_clear_calls"),
                       Get<void (*)(tavimo_host_listener, void*)>("tavimo_host_set_listener"),
                       Get<void (*)()>("tavimo_host_reset")};
    }
};

// Takes ownership of a text allocated by the plug-in: copies it, then frees it. Null becomes "",
// and freeing null does nothing, so a call without a result needs no special case.
std::string Take(char* text) {
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

// The line is copied into the vector, so it needs to be valid only during the call. The user
// pointer must be the vector given to setListener.
void CollectLine(const char* line, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(line); }

// Each case runs against the real plug-in with a temporary root folder of its own. Calls can be
// observed in two ways: as JSON records fetched with Calls, and as printed lines that the listener
// collects.
class HostPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        NativePlugin::Reset();
        NativePlugin::SetPath(TAVIMO_TEST_PLUGIN);
        control = Control::Bind();
        // Starts the case without configuration or records left by an earlier one, in case the
        // library stayed loaded.
        control.reset();
        // A writable array, because mkdtemp replaces the six X characters in place with the name
        // it chose.
        char pattern[] = "/tmp/tavimo-host-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        control.setListener(&CollectLine, &lines);
    }
    void TearDown() override {
        // Must come before NativePlugin::Reset: the pointers in control lead into the library and
        // are only good while it is open.
        control.reset();
        NativePlugin::Reset();
        std::error_code ec;
        // The error_code form doesn't throw, so a failed removal can't fail the case.
        fs::remove_all(root, ec);
    }
    // The config is taken by value, so the case's root can be added without touching the caller's
    // object; a root given by the caller is overwritten. On refusal the assertion ends only this
    // helper, and the calling test carries on.
    void Configure(json config) {
        config["root"] = root;
        ASSERT_EQ(control.configure(config.dump().c_str()), 1) << Take(control.lastError());
    }
    // Returns the records from index first onwards, so the default gives the whole list.
    json Calls(int first = 0) { return json::parse(Take(control.calls(first))); }

    // The pointers are null until SetUp binds them.
    Control control{};
    std::string root;
    // The plug-in holds the address of this vector while the listener is set.
    std::vector<std::string> lines;
};

TEST_F(HostPluginTest, EveryHostFunctionIsExportedUnderItsNameWithItsKinds) {
    // The values deliberately mix JSON types, since the host takes several forms and answers in
    // the kind of the function: theme true reads as "1", animationPlay 0 as "0", gifFrameRate 24
    // as "24", while gifFrameWidth is already the text "480".
    Configure({{"rootUrl", "http://127.0.0.1:9/api/"},
               {"appVersion", "2.3.1"},
               {"did", "dev-1"},
               {"theme", true},
               {"animationPlay", 0},
               {"waterMask", "1"},
               {"gifFrameRate", 24},
               {"gifFrameWidth", "480"},
               {"gifFrameHeight", 640},
               {"profileCharacterOffset", "0.25"},
               {"photoBoothOtherJson", {{"stickers", json::array()}}},
               {"userCount", "3"},
               {"maxCountOfAvatars", 4},
               {"networkStatus", 1},
               {"avatarJsonPaths", {"a.json", "b.json"}},
               {"arInitWithFrontCamera", "1"},
               {"installed", {{"instagram", 1}, {"snapchat", true}}}});
    const json cfg = json::parse(Take(control.config()));
    // The expected folder texts below are built on this normalised form of root.
    const std::string r = fs::path(root).lexically_normal().string();

    struct Row {
        std::function<json()> call;  // what the system got back (null when nothing)
        std::string name;
        json args;
        json result;  // absent (discarded) when the function answers nothing
    };
    // These four adapters give functions of different kinds one call type, so a single loop can
    // run them all. A function without a result yields a null JSON value.
    auto none = [](std::function<void()> f) { return [f] { f(); return json(); }; };
    auto text = [](std::function<std::string()> f) { return [f] { return json(f()); }; };
    auto number = [](std::function<int()> f) { return [f] { return json(f()); }; };
    // The variable starts at -7, which no row expects, so a function that leaves it untouched
    // fails.
    auto out = [](void (*f)(int*)) { return [f] { int v = -7; f(&v); return json(v); }; };
    const json n;  // no result
    using H = HomeNative;
    // The rows run in order and some depend on earlier ones: _getCurrentInitSenceName answers the
    // name set in the row before it, and _getCurrentRecordVideoPath the "/v.mp4" just set. With
    // two avatar paths configured, index 1 gives "b.json" and index 2, past the end, gives "".
    // Functions without arguments need json::array(), because empty braces would make a null value
    // that doesn't equal the recorded empty list.
    const std::vector<Row> rows = {
        {none([] { H::_loadSceneComplete("Home"); }), "_loadSceneComplete", {"Home"}, n},
        {none([] { H::_loadSceneAssetsComplete("Home"); }), "_loadSceneAssetsComplete", {"Home"}, n},
        {none([] { H::_wantToBack(); }), "_wantToBack", json::array(), n},
        {none([] { H::_setUpComplete("2"); }), "_setUpComplete", {"2"}, n},
        {none([] { H::_unityCallNativeAddPage(); }), "_unityCallNativeAddPage", json::array(), n},
        {none([] { H::_unityCallbacFeatureIsChanged("1", "{\"k\":\"v\"}"); }), "_unityCallbacFeatureIsChanged", {"1", "{\"k\":\"v\"}"}, n},
        {none([] { H::_setCurrentInitSenceName("Sex Selection"); }), "_setCurrentInitSenceName", {"Sex Selection"}, n},
        {text([] { return H::_getCurrentInitSenceName(); }), "_getCurrentInitSenceName", json::array(), "Sex Selection"},
        {none([] { H::_toast("Network disconnected.Check your network."); }), "_toast", {"Network disconnected.Check your network."}, n},
        {none([] { H::_unityDialogCallback("Go2AppStore"); }), "_unityDialogCallback", {"Go2AppStore"}, n},
        {none([] { H::_unityShowReviewPage(); }), "_unityShowReviewPage", json::array(), n},
        {text([] { return H::_getCurrentFeatureSaveBundleFolder(); }), "_getCurrentFeatureSaveBundleFolder", json::array(), r + "/bundles"},
        {text([] { return H::_getCurrentUserInfoFolder(); }), "_getCurrentUserInfoFolder", json::array(), r + "/userinfo"},
        {text([] { return H::_getRootUrl(); }), "_getRootUrl", json::array(), "http://127.0.0.1:9/api/"},
        {text([] { return H::_getAppCurrentVersion(); }), "_getAppCurrentVersion", json::array(), "2.3.1"},
        {text([] { return H::_getDid(); }), "_getDid", json::array(), "dev-1"},
        {number([] { return H::_getNetworkStatus(); }), "_getNetworkStatus", json::array(), 1},
        {text([] { return H::_getThemeStatus(); }), "_getThemeStatus", json::array(), "1"},
        {text([] { return H::_getAnimationPlayStatus(); }), "_getAnimationPlayStatus", json::array(), "0"},
        {text([] { return H::_getWaterMaskStatus(); }), "_getWaterMaskStatus", json::array(), "1"},
        {text([] { return H::_getUserCount(); }), "_getUserCount", json::array(), "3"},
        {number([] { return H::_getMaxCountOfAvatars(); }), "_getMaxCountOfAvatars", json::array(), 4},
        {text([] { return H::_getAvatarJsonPathWithIndex(1); }), "_getAvatarJsonPathWithIndex", {1}, "b.json"},
        {text([] { return H::_getAvatarJsonPathWithIndex(2); }), "_getAvatarJsonPathWithIndex", {2}, ""},
        {text([] { return H::_unityGetProfileCharacterOffset(); }), "_unityGetProfileCharacterOffset", json::array(), "0.25"},
        {text([] { return H::_getHomeActionPath(); }), "_getHomeActionPath", json::array(), r + "/homeaction"},
        {none([] { H::_unityCharacterAnimationStatusCallback("play"); }), "_unityCharacterAnimationStatusCallback", {"play"}, n},
        {none([] { H::_unityDownloadProcess("0.5"); }), "_unityDownloadProcess", {"0.5"}, n},
        {none([] { H::_unityDownloadDataStatus("True"); }), "_unityDownloadDataStatus", {"True"}, n},
        {none([] { H::_unityFeatureInvariant(); }), "_unityFeatureInvariant", json::array(), n},
        {none([] { H::_unityFeatureItemTapEvent("{}"); }), "_unityFeatureItemTapEvent", {"{}"}, n},
        {none([] { H::_unityFeatureChangeEvent("[]"); }), "_unityFeatureChangeEvent", {"[]"}, n},
        {text([] { return H::_getCurrentGifBundlePath(); }), "_getCurrentGifBundlePath", json::array(), r + "/gifpack"},
        {text([] { return H::_getCurrentRenderGifSaveFolder(); }), "_getCurrentRenderGifSaveFolder", json::array(), r + "/gif"},
        {text([] { return H::_getCurrentGifFrameRate(); }), "_getCurrentGifFrameRate", json::array(), "24"},
        {text([] { return H::_getCurrentGifFrameWidth(); }), "_getCurrentGifFrameWidth", json::array(), "480"},
        {text([] { return H::_getCurrentGifFrameHeight(); }), "_getCurrentGifFrameHeight", json::array(), "640"},
        {none([] { H::_margeGifFromNativeReceived("p1"); }), "_margeGifFromNativeReceived", {"p1"}, n},
        {none([] { H::_margeDoubleGifFromNativeReceived("p2"); }), "_margeDoubleGifFromNativeReceived", {"p2"}, n},
        {none([] { H::_margeGifFromNativeError("MargeGifFromNative Gif Rending now .."); }), "_margeGifFromNativeError", {"MargeGifFromNative Gif Rending now .."}, n},
        {none([] { H::_unityReloadData("/f"); }), "_unityReloadData", {"/f"}, n},
        {none([] { H::_unityGifCount("3"); }), "_unityGifCount", {"3"}, n},
        {none([] { H::_unityGifMainfest("{\"m\":1}"); }), "_unityGifMainfest", {"{\"m\":1}"}, n},
        {none([] { H::_unityAvatatPath("/a.png"); }), "_unityAvatatPath", {"/a.png"}, n},
        {none([] { H::_unityTakePhotePath("/b.png"); }), "_unityTakePhotePath", {"/b.png"}, n},
        {none([] { H::_unityMyHomePhotoSaveDone("/c.png"); }), "_unityMyHomePhotoSaveDone", {"/c.png"}, n},
        {none([] { H::_unityMyCharacterPhotoSaveDone("/d.png"); }), "_unityMyCharacterPhotoSaveDone", {"/d.png"}, n},
        {none([] { H::_switchFlashLights("/r.mp4"); }), "_switchFlashLights", {"/r.mp4"}, n},
        {none([] { H::_unityVrFilmRecordDoneCallback(""); }), "_unityVrFilmRecordDoneCallback", {""}, n},
        {text([] { return H::_getFilmPath(); }), "_getFilmPath", json::array(), r + "/film"},
        {none([] { H::_unityFilmAllCharaterLoadDoneCallback(); }), "_unityFilmAllCharaterLoadDoneCallback", json::array(), n},
        {none([] { H::_setCurrentRecordVideoPath("/v.mp4"); }), "_setCurrentRecordVideoPath", {"/v.mp4"}, n},
        {text([] { return H::_getCurrentRecordVideoPath(); }), "_getCurrentRecordVideoPath", json::array(), "/v.mp4"},
        {none([] { H::_unityShareToMusiclly("/s1"); }), "_unityShareToMusiclly", {"/s1"}, n},
        {none([] { H::_unityShareToInstagram("/s2"); }), "_unityShareToInstagram", {"/s2"}, n},
        {none([] { H::_unityShareToSnapchat("/s3"); }), "_unityShareToSnapchat", {"/s3"}, n},
        {none([] { H::_unityShareToFacebook("/s4"); }), "_unityShareToFacebook", {"/s4"}, n},
        {none([] { H::_unityShareToTwitter("/s5"); }), "_unityShareToTwitter", {"/s5"}, n},
        {none([] { H::_unityShareToMore("/s6"); }), "_unityShareToMore", {"/s6"}, n},
        {none([] { H::_unitySaveToAlbum("/s7"); }), "_unitySaveToAlbum", {"/s7"}, n},
        {out(&H::_detectFacebookInstall), "_detectFacebookInstall", json::array(), 0},
        {out(&H::_detectMusicllyInstall), "_detectMusicllyInstall", json::array(), 0},
        {out(&H::_detectInstagramInstall), "_detectInstagramInstall", json::array(), 1},
        {out(&H::_detectSnapchatInstall), "_detectSnapchatInstall", json::array(), 1},
        {none([] { H::_reloadData(); }), "_reloadData", json::array(), n},
        {text([] { return H::_getPhotoBoothOtherJson(); }), "_getPhotoBoothOtherJson", json::array(), "{\"stickers\":[]}"},
        {none([] { H::_unitySenderPhotoBothJsonConfig("/pb.json"); }), "_unitySenderPhotoBothJsonConfig", {"/pb.json"}, n},
        {none([] { H::_unityRenderResult("/img.png", "booth"); }), "_unityRenderResult", {"/img.png", "booth"}, n},
        {none([] { H::_unityCanNotAddSticker(); }), "_unityCanNotAddSticker", json::array(), n},
        {none([] { H::_unityStopPhotoBoothRenderSucces(); }), "_unityStopPhotoBoothRenderSucces", json::array(), n},
        {none([] { H::_unityNewPhotoSaveDone("/np.png"); }), "_unityNewPhotoSaveDone", {"/np.png"}, n},
        {none([] { H::_unityLoadNewPhotoDone(true); }), "_unityLoadNewPhotoDone", {1}, n},
        {none([] { H::_unityScenarioName("dance"); }), "_unityScenarioName", {"dance"}, n},
        {text([] { return H::_getCurrentDoubleLensBundlePath(); }), "_getCurrentDoubleLensBundlePath", json::array(), r + "/lens/"},
        {none([] { H::_hideRecordBtn(); }), "_hideRecordBtn", json::array(), n},
        {none([] { H::_showRecordBtn(); }), "_showRecordBtn", json::array(), n},
        {none([] { H::_unityCameraFrontNow(false); }), "_unityCameraFrontNow", {0}, n},
        {text([] { return H::_unityARInitWithFrontCamera(); }), "_unityARInitWithFrontCamera", json::array(), "1"},
        {none([] { H::_unityActionDetectMoreFaceNow(); }), "_unityActionDetectMoreFaceNow", json::array(), n},
    };
    std::set<std::string> names;
    for (const Row& row : rows) names.insert(row.name);
    // There are 79 rows but 78 names, as _getAvatarJsonPathWithIndex appears twice. A new host
    // function needs a row here and a higher count.
    EXPECT_EQ(names.size(), 78u);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The count before the call is also the index of the record about to be added: after 5
        // calls the next record has index 5, so Calls(5) holds just that one.
        const int before = control.callCount();
        const json got = row.call();
        ASSERT_EQ(control.callCount(), before + 1);
        const json record = Calls(before).at(0);
        EXPECT_EQ(record["name"], row.name);
        EXPECT_EQ(record["args"], row.args);
        if (row.result.is_null()) {
            // A function that answers nothing has no result key at all in its record.
            EXPECT_FALSE(record.contains("result"));
        } else {
            // Checks both ends: what the host recorded as its answer, and what HomeNative handed
            // to the caller.
            EXPECT_EQ(record["result"], row.result);
            EXPECT_EQ(got, row.result);
        }
    }
    // One line per call also means that the control exports and the configuring above printed
    // none.
    EXPECT_EQ(lines.size(), rows.size());
    EXPECT_EQ(cfg["featureBundleFolder"], r + "/bundles");
    // The host creates these folders under root itself; the test doesn't make them.
    for (const char* folder : {"/bundles", "/userinfo", "/gif", "/homeaction", "/film", "/lens"})
        EXPECT_TRUE(fs::is_directory(r + folder)) << folder;
}

TEST_F(HostPluginTest, EachCallPrintsOneLineWithJsonTexts) {
    // A name listed in nullTexts makes that text function answer null, which HomeNative turns into
    // "".
    Configure({{"rootUrl", "http://h/"}, {"nullTexts", {"_getDid"}}});
    HomeNative::_loadSceneComplete("Home");
    // The text holds a backslash followed by u00e9, not the letter itself, and ends in a real
    // newline. Both must come out escaped, or the call would spread over two lines.
    HomeNative::_unityCallbacFeatureIsChanged("1", "{\"femalehaircut\":\"h\\u00e9\"}\n");
    HomeNative::_toast("Zo\xC3\xAB \xF0\x9F\x98\x80");
    HomeNative::_wantToBack();
    EXPECT_EQ(HomeNative::_getRootUrl(), "http://h/");
    EXPECT_EQ(HomeNative::_getDid(), "");
    HomeNative::_unityLoadNewPhotoDone(true);
    EXPECT_EQ(HomeNative::_getAvatarJsonPathWithIndex(-1), "");
    // Snapchat isn't among the configured apps, so the host writes 0 over the 9.
    int installed = 9;
    HomeNative::_detectSnapchatInstall(&installed);
    EXPECT_EQ(installed, 0);

    // The lines tell apart results that look alike to the caller: a null text prints as null, an
    // empty one as a pair of quotes. An out parameter isn't listed as an argument; its value is
    // printed as the result. Non-ASCII characters stay as they are.
    const std::vector<std::string> expected = {
        "host: _loadSceneComplete(\"Home\")",
        "host: _unityCallbacFeatureIsChanged(\"1\", \"{\\\"femalehaircut\\\":\\\"h\\\\u00e9\\\"}\\n\")",
        "host: _toast(\"Zo\xC3\xAB \xF0\x9F\x98\x80\")",
        "host: _wantToBack()",
        "host: _getRootUrl() -> \"http://h/\"",
        "host: _getDid() -> null",
        "host: _unityLoadNewPhotoDone(1)",
        "host: _getAvatarJsonPathWithIndex(-1) -> \"\"",
        "host: _detectSnapchatInstall() -> 0",
    };
    EXPECT_EQ(lines, expected);

    // The record keeps the exact bytes of a non-ASCII text.
    EXPECT_EQ(Calls()[2]["args"][0].get<std::string>(), "Zo\xC3\xAB \xF0\x9F\x98\x80");
    EXPECT_TRUE(Calls()[5]["result"].is_null());

    // A C caller may pass null texts; the host records them as null and keeps going.
    auto toast = Control::Get<void (*)(const char*)>("_toast");
    auto setInitScene = Control::Get<void (*)(const char*)>("_setCurrentInitSenceName");
    toast(nullptr);
    setInitScene(nullptr);
    EXPECT_EQ(lines.back(), "host: _setCurrentInitSenceName(null)");
    EXPECT_EQ(lines[lines.size() - 2], "host: _toast(null)");
    // Setting a null name leaves an empty one, not the earlier or default name.
    EXPECT_EQ(HomeNative::_getCurrentInitSenceName(), "");
    // Cuts off the three lines added since the comparison (two null calls and one read), so the
    // size check below starts from nine again.
    lines.resize(expected.size());

    control.clearCalls();
    EXPECT_EQ(control.callCount(), 0);
    // Without a listener the call is still recorded: the count goes from 0 to 1 while lines keeps
    // its nine entries.
    control.setListener(nullptr, nullptr);
    HomeNative::_wantToBack();
    EXPECT_EQ(lines.size(), expected.size());
    EXPECT_EQ(control.callCount(), 1);
}

TEST_F(HostPluginTest, BadConfigurationIsRefusedAndTheOldOneStays) {
    Configure({{"appVersion", "5.0"}});
    // Each case pairs a bad configuration with a piece of the message it must cause. Where one key
    // is at fault, that piece is the key's name, so the message leads to the entry: an unknown key
    // such as the misspelt "appVerison", an unknown app under installed, a word where a number
    // belongs, or a plain text where a list is expected.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"appVerison\":\"1\"}", "appVerison"},
        {"[1,2]", "JSON object"},
        {"{\"maxCountOfAvatars\":\"four\"}", "maxCountOfAvatars"},
        {"{\"installed\":{\"myspace\":1}}", "myspace"},
        {"{\"nullTexts\":\"_getDid\"}", "nullTexts"},
        {"{\"theme\":[1]}", "theme"},
        {"{not json", "bad host configuration"},
    };
    for (const auto& [text, fragment] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(control.configure(text.c_str()), 0);
        EXPECT_NE(Take(control.lastError()).find(fragment), std::string::npos);
    }
    // Seven refusals later the first configuration still answers, so a bad one isn't applied in
    // part.
    EXPECT_EQ(HomeNative::_getAppCurrentVersion(), "5.0");
}

TEST_F(HostPluginTest, ConfigurationFromAFile) {
    auto configureFile = Control::Get<int (*)(const char*)>("tavimo_host_configure_file");
    const fs::path file = fs::path(root) / "host.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the plug-in reads it.
    std::ofstream(file) << json{{"root", root}, {"gifSaveFolder", "/abs/gif"}, {"gifFrameRate", "12"}}.dump();
    ASSERT_EQ(configureFile(file.c_str()), 1) << Take(control.lastError());
    // A folder given as an absolute path is used as it stands and not placed under root.
    EXPECT_EQ(HomeNative::_getCurrentRenderGifSaveFolder(), "/abs/gif");
    EXPECT_EQ(HomeNative::_getCurrentGifFrameRate(), "12");
    // A file that can't be read is refused like bad text: the error names it, and the frame rate
    // of 12 stays.
    EXPECT_EQ(configureFile((fs::path(root) / "missing.json").c_str()), 0);
    EXPECT_NE(Take(control.lastError()).find("missing.json"), std::string::npos);
    EXPECT_EQ(HomeNative::_getCurrentGifFrameRate(), "12");
}

TEST_F(HostPluginTest, WorksWithoutConfiguration) {
    // Only the reset in SetUp has run, so these are the built-in defaults. The default folder is
    // compared with what the plug-in reports, because its location isn't fixed here; the scene
    // name and the frame rate are.
    const json cfg = json::parse(Take(control.config()));
    EXPECT_EQ(HomeNative::_getCurrentInitSenceName(), "Home");
    EXPECT_EQ(HomeNative::_getCurrentUserInfoFolder(), cfg["userInfoFolder"].get<std::string>());
    EXPECT_TRUE(fs::path(cfg["userInfoFolder"].get<std::string>()).is_absolute());
    EXPECT_EQ(HomeNative::_getCurrentGifFrameRate(), "15");
    EXPECT_FALSE(HomeNative::_getRootUrl().empty());
}

TEST_F(HostPluginTest, DroppedExportRaisesWhileTheOthersStillAnswer) {
    Configure({{"did", "d-42"}});
    // RTLD_NOLOAD loads nothing and gives a handle only if the library is already open. That makes
    // it the same instance HomeNative configured, with "d-42" in it. The handle counts as a
    // further reference, so it keeps the library loaded and needs the dlclose at the end.
    void* handle = dlopen(TAVIMO_TEST_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr) << "the plug-in should already be open";
    // Static, because the resolver below is a plain function pointer: its lambda can't capture
    // anything, yet it has to reach the set and the handle.
    static std::set<std::string> dropped;
    static void* lib = nullptr;
    dropped = {"_getDid", "_toast"};
    lib = handle;
    NativePlugin::SetResolver([](const char* name) -> void* {
        return dropped.count(name) ? nullptr : dlsym(lib, name);
    });
    EXPECT_THROW(HomeNative::_getDid(), HostFunctionMissing);
    EXPECT_THROW(HomeNative::_toast("x"), HostFunctionMissing);
    HomeNative::_loadSceneComplete("Home");
    // Only one record, so the two calls that threw didn't reach the host. Calls still works with
    // the resolver swapped, since control was bound in SetUp.
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0]["name"], "_loadSceneComplete");

    // No reset is needed, because a failed lookup isn't kept and the next call asks the resolver
    // again.
    dropped.erase("_getDid");
    EXPECT_EQ(HomeNative::_getDid(), "d-42");
    // The resolver uses lib, so it is removed before the handle is closed.
    NativePlugin::SetResolver(nullptr);
    dlclose(handle);
}

}  // namespace

namespace {

// A plug-in that is not there yet is looked for again at the next call, without a reset.
TEST(HostPluginLoading, LibraryThatAppearsLaterIsOpenedAtTheNextCall) {
    char pattern[] = "/tmp/tavimo-plugin-late-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path library = fs::path(pattern) / "libTavimoUnityPlugin.so";
    // This case has no fixture, so it clears the state left by earlier tests itself and does so
    // again at the end.
    NativePlugin::Reset();
    // The folder exists but the file doesn't yet, so the first call fails on opening the library
    // and not on finding the name.
    NativePlugin::SetPath(library.string());

    EXPECT_THROW(HomeNative::_wantToBack(), HostFunctionMissing);
    EXPECT_FALSE(NativePlugin::IsOpen());
    // The error names the full path that was tried.
    EXPECT_NE(NativePlugin::LastError().find(library.string()), std::string::npos);

    // The file appears at the path that has just failed, with no other call to NativePlugin in
    // between.
    fs::copy_file(TAVIMO_TEST_PLUGIN, library);
    EXPECT_NO_THROW(HomeNative::_wantToBack());
    EXPECT_TRUE(NativePlugin::IsOpen());
    auto calls = Control::Get<char* (*)(int)>("tavimo_host_calls");
    const json record = json::parse(Take(calls(0)));
    // Exactly one record: the failed attempt left none, and the copied library starts with an
    // empty list.
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0]["name"], "_wantToBack");

    // Lets go of the library before its file is deleted.
    NativePlugin::Reset();
    std::error_code ec;
    fs::remove_all(pattern, ec);
}

}  // namespace
