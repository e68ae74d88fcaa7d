// HomeNative against an in-process host: lazy binding, missing exports, text and integer kinds, and the
// release of host texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "frame/HomeNative.h"
#include "platform/NativePlugin.h"

using platform::NativePlugin;

namespace {

// HomeNative's calls end up here: FakeResolve gives out the stub functions below, each stub notes
// its arguments in the current FakeHost, and FakeRelease takes back the texts that stubs handed
// over. They all reach the object through the global fake pointer, which the fixture sets before
// it installs the two hooks and clears afterwards, so the stubs work only while a fixture case is
// running. A test steers the answers through absent, answer, answerNull and intAnswer, then checks
// lookups, calls and handedOut.
struct FakeHost {
    std::map<std::string, int> lookups;
    std::set<std::string> absent;
    struct Call {
        std::string name;
        std::vector<std::string> texts;  // argument bytes as the host saw them
        std::vector<int> ints;
        // Record stores a null argument as an empty string in texts, so this flag is what tells
        // null from "".
        bool sawNullText = false;
    };
    std::vector<Call> calls;
    // Kept only to compare addresses with the caller's own storage; the text itself is copied into
    // calls.
    std::vector<const void*> argumentBuffers;
    std::string answer = "answer";
    bool answerNull = false;
    int intAnswer = 0;
    struct Handed {
        void* buffer;
        bool released;
    };
    std::vector<Handed> handedOut;  // text buffers given to the system, in order (addresses get reused)
    int foreignReleases = 0;        // releases of buffers not handed out, or released already

    void Record(const char* name, std::initializer_list<const char*> texts, std::vector<int> ints = {}) {
        Call call{name, {}, std::move(ints)};
        for (const char* t : texts) {
            argumentBuffers.push_back(t);
            if (!t) call.sawNullText = true;
            call.texts.push_back(t ? t : "");
        }
        calls.push_back(std::move(call));
    }
    // The call is recorded before answerNull is looked at, so a null answer still leaves an entry
    // in calls but none in handedOut. Otherwise the caller owns the buffer and has to give it back
    // through FakeRelease.
    char* Hand(const char* name) {
        Record(name, {});
        if (answerNull) return nullptr;
        // It comes from malloc because FakeRelease ends with free. The extra byte holds the
        // terminator: "answer" takes 7 bytes, and an empty answer still takes 1, so it is a real
        // buffer that must be released.
        char* buffer = static_cast<char*>(std::malloc(answer.size() + 1));
        std::memcpy(buffer, answer.c_str(), answer.size() + 1);
        handedOut.push_back({buffer, false});
        return buffer;
    }
};

FakeHost* fake = nullptr;

// Lets a string literal be a template argument, so each export name gets a stub of its own with
// its own address. N counts the terminator ("_toast" gives 7), which keeps text a valid C string.
template <size_t N>
struct Name {
    char text[N];
    constexpr Name(const char (&v)[N]) { std::copy_n(v, N, text); }
};

template <Name N> void None() { fake->Record(N.text, {}); }
template <Name N> void Text1(const char* a) { fake->Record(N.text, {a}); }
template <Name N> void Text2(const char* a, const char* b) { fake->Record(N.text, {a, b}); }
template <Name N> void Flag(int a) { fake->Record(N.text, {}, {a}); }
template <Name N> char* TextOut() { return fake->Hand(N.text); }
template <Name N> char* TextOutInt(int i) {
    // Hand must run first: it pushes the entry that calls.back() then extends with the index.
    char* out = fake->Hand(N.text);
    fake->calls.back().ints.push_back(i);
    return out;
}
template <Name N> int IntOut() { fake->Record(N.text, {}); return fake->intAnswer; }
template <Name N> void OutParam(int* out) { fake->Record(N.text, {}); *out = fake->intAnswer; }

// The casts to void* drop the signatures, so the compiler can't check them. The stub chosen for a
// name must have the parameters and result that HomeNative calls that name with.
const std::map<std::string, void*>& Exports() {
    static const std::map<std::string, void*> table = {
        {"_loadSceneComplete", reinterpret_cast<void*>(&Text1<"_loadSceneComplete">)},
        {"_toast", reinterpret_cast<void*>(&Text1<"_toast">)},
        {"_setUpComplete", reinterpret_cast<void*>(&Text1<"_setUpComplete">)},
        {"_wantToBack", reinterpret_cast<void*>(&None<"_wantToBack">)},
        {"_unityCallbacFeatureIsChanged", reinterpret_cast<void*>(&Text2<"_unityCallbacFeatureIsChanged">)},
        {"_unityRenderResult", reinterpret_cast<void*>(&Text2<"_unityRenderResult">)},
        {"_unityLoadNewPhotoDone", reinterpret_cast<void*>(&Flag<"_unityLoadNewPhotoDone">)},
        {"_unityCameraFrontNow", reinterpret_cast<void*>(&Flag<"_unityCameraFrontNow">)},
        {"_getRootUrl", reinterpret_cast<void*>(&TextOut<"_getRootUrl">)},
        {"_getDid", reinterpret_cast<void*>(&TextOut<"_getDid">)},
        {"_getAvatarJsonPathWithIndex", reinterpret_cast<void*>(&TextOutInt<"_getAvatarJsonPathWithIndex">)},
        {"_getNetworkStatus", reinterpret_cast<void*>(&IntOut<"_getNetworkStatus">)},
        {"_detectFacebookInstall", reinterpret_cast<void*>(&OutParam<"_detectFacebookInstall">)},
    };
    return table;
}

void* FakeResolve(const char* name) {
    // Counted before the absent check, so failed lookups are counted too; the missing-export test
    // relies on it.
    fake->lookups[name]++;
    if (fake->absent.count(name)) return nullptr;
    auto it = Exports().find(name);
    return it == Exports().end() ? nullptr : it->second;
}

// Scribbles over the buffer before freeing it, so a result read after the release would show.
void FakeRelease(void* text) {
    // Matching the address alone isn't enough: malloc may reuse a freed address, so several
    // entries can hold the same pointer, and only the unreleased one stands for the live buffer.
    auto it = std::find_if(fake->handedOut.begin(), fake->handedOut.end(),
                           [&](const FakeHost::Handed& h) { return h.buffer == text && !h.released; });
    if (it == fake->handedOut.end()) {
        // An unknown or already released pointer is counted and not freed, so a double release
        // shows up as a failed expectation instead of damaging the heap. Null lands here as well,
        // since handedOut holds no null.
        fake->foreignReleases++;
        return;
    }
    it->released = true;
    char* p = static_cast<char*>(text);
    // Only the bytes before the terminator change, so "answer" becomes "XXXXXX" and an empty text
    // stays as it is.
    std::memset(p, 'X', std::strlen(p));
    std::free(text);
}

class HomeNativeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The object has to exist before the hooks are installed, because both dereference fake.
        fake = new FakeHost;
        NativePlugin::Reset();
        NativePlugin::SetResolver(&FakeResolve);
        NativePlugin::SetReleaser(&FakeRelease);
    }
    void TearDown() override {
        // NativePlugin lets go of the hooks while the object they use is still alive.
        NativePlugin::Reset();
        delete fake;
        fake = nullptr;
    }
    // The flags show that each buffer came back, and the zero count rules out a second release;
    // together they mean exactly once.
    static void ExpectEveryBufferReleasedOnce() {
        for (const auto& handed : fake->handedOut) EXPECT_TRUE(handed.released) << "buffer " << handed.buffer;
        EXPECT_EQ(fake->foreignReleases, 0);
    }
};

TEST_F(HomeNativeTest, LooksUpOnFirstCallOnlyAndKeepsTheEntry) {
    EXPECT_TRUE(fake->lookups.empty());
    HomeNative::_loadSceneComplete("Home");
    HomeNative::_loadSceneComplete("Sex Selection");
    HomeNative::_loadSceneComplete("Character Setup");
    HomeNative::_getRootUrl();
    HomeNative::_getRootUrl();

    // Comparing the whole map also catches a lookup of some name that wasn't called.
    EXPECT_EQ(fake->lookups, (std::map<std::string, int>{{"_loadSceneComplete", 1}, {"_getRootUrl", 1}}));
    ASSERT_EQ(fake->calls.size(), 5u);
    EXPECT_EQ(fake->calls[2].name, "_loadSceneComplete");
    EXPECT_EQ(fake->calls[2].texts, std::vector<std::string>{"Character Setup"});

    // A new resolver or an explicit forget makes the entries stale.
    HomeNative::ForgetEntryPoints();
    HomeNative::_loadSceneComplete("Home");
    EXPECT_EQ(fake->lookups["_loadSceneComplete"], 2);
    // Setting the same function again still drops the bound entries: the count goes from 2 to 3 on
    // the next call, and the call after that reuses the entry.
    NativePlugin::SetResolver(&FakeResolve);
    HomeNative::_loadSceneComplete("Home");
    HomeNative::_loadSceneComplete("Home");
    EXPECT_EQ(fake->lookups["_loadSceneComplete"], 3);
}

TEST_F(HomeNativeTest, MissingExportRaisesNamingItAndIsLookedUpAgain) {
    fake->absent = {"_toast", "_getDid"};
    // The second round shows that a miss isn't remembered, as the count follows attempt from 1 to
    // 2.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        try {
            HomeNative::_toast("hello");
            FAIL() << "no error for a missing export";
        } catch (const HostFunctionMissing& e) {
            EXPECT_EQ(e.function, "_toast");
            EXPECT_NE(std::string(e.what()).find("_toast"), std::string::npos);
        }
        EXPECT_EQ(fake->lookups["_toast"], attempt);
    }
    EXPECT_THROW(HomeNative::_getDid(), HostFunctionMissing);
    EXPECT_TRUE(fake->calls.empty());

    // Once the export is there, the next call binds it and goes through.
    fake->absent.clear();
    HomeNative::_toast("now");
    HomeNative::_toast("again");
    // Two misses plus the lookup that succeeded for "now"; "again" uses the bound entry.
    EXPECT_EQ(fake->lookups["_toast"], 3);
    ASSERT_EQ(fake->calls.size(), 2u);
    EXPECT_EQ(fake->calls[0].texts, std::vector<std::string>{"now"});
}

TEST_F(HomeNativeTest, NoResolverAndNoLibraryRaisesForEveryKind) {
    // Drops the fixture's resolver, so lookups fall back to the library path, where no file
    // exists. One function each of the plain, text and integer kinds is then tried.
    NativePlugin::Reset();
    NativePlugin::SetPath("/nonexistent/libTavimoUnityPlugin.so");
    EXPECT_THROW(HomeNative::_wantToBack(), HostFunctionMissing);
    EXPECT_THROW(HomeNative::_getRootUrl(), HostFunctionMissing);
    EXPECT_THROW(HomeNative::_getNetworkStatus(), HostFunctionMissing);
    EXPECT_NE(NativePlugin::LastError().find("/nonexistent/libTavimoUnityPlugin.so"), std::string::npos);
}

TEST_F(HomeNativeTest, TextArgumentsReachTheHostAsFreshUtf8Buffers) {
    const std::vector<std::string> texts = {
        "",
        "Home",
        "Zo\xC3\xAB",                      // ë
        "\xE5\xA4\xB4\xE5\x83\x8F",        // 头像
        "\xF0\x9F\x98\x80 smile",          // U+1F600
        "{\"femalehaircut\":\"h01\",\"q\":\"\\\"\"}",
        std::string(10000, 'a'),
    };
    for (const std::string& text : texts) {
        fake->argumentBuffers.clear();
        HomeNative::_toast(text);
        ASSERT_FALSE(fake->calls.empty());
        EXPECT_EQ(fake->calls.back().texts, std::vector<std::string>{text});
        ASSERT_EQ(fake->argumentBuffers.size(), 1u);
        // A different address from the string's own storage means the host was given a copy.
        EXPECT_NE(fake->argumentBuffers[0], static_cast<const void*>(text.c_str()));
        EXPECT_FALSE(fake->calls.back().sawNullText);
    }
}

TEST_F(HomeNativeTest, TwoTextArgumentsKeepTheirOrder) {
    struct Case {
        std::string a, b;
    };
    // The two texts differ in each pair, and the second function gets them swapped, so an exchange
    // of arguments can't pass unnoticed. The empty ones check that "" keeps its place.
    const std::vector<Case> cases = {{"1", "{\"malehaircut\":\"m02\"}"}, {"0", ""}, {"", "x"}};
    for (const Case& c : cases) {
        HomeNative::_unityCallbacFeatureIsChanged(c.a, c.b);
        EXPECT_EQ(fake->calls.back().texts, (std::vector<std::string>{c.a, c.b}));
        HomeNative::_unityRenderResult(c.b, c.a);
        EXPECT_EQ(fake->calls.back().texts, (std::vector<std::string>{c.b, c.a}));
    }
    for (const char* sex : {"1", "2"}) {
        HomeNative::_setUpComplete(sex);
        EXPECT_EQ(fake->calls.back().name, "_setUpComplete");
        EXPECT_EQ(fake->calls.back().texts, std::vector<std::string>{sex});
    }
}

TEST_F(HomeNativeTest, TextResultsAreCopiedThenReleasedOncePerCall) {
    const std::vector<std::string> answers = {"http://127.0.0.1:8080/", "", "\xE4\xB8\xAD\xE6\x96\x87/x",
                                              std::string(5000, 'z')};
    int calls = 0;
    for (const std::string& answer : answers) {
        fake->answer = answer;
        for (int repeat = 0; repeat < 2; ++repeat) {
            // Since FakeRelease overwrites the text, this equality also proves that the copy was
            // made before the release. Four answers asked for twice give 8 buffers.
            EXPECT_EQ(HomeNative::_getRootUrl(), answer);
            ++calls;
        }
    }
    EXPECT_EQ(static_cast<int>(fake->handedOut.size()), calls);
    ExpectEveryBufferReleasedOnce();
}

TEST_F(HomeNativeTest, NullTextResultReadsAsEmptyAndReleasesNothing) {
    fake->answerNull = true;
    EXPECT_EQ(HomeNative::_getDid(), "");
    EXPECT_EQ(HomeNative::_getAvatarJsonPathWithIndex(3), "");
    EXPECT_TRUE(fake->handedOut.empty());
    // Would be 2 if the releaser were called with the null results.
    EXPECT_EQ(fake->foreignReleases, 0);
}

TEST_F(HomeNativeTest, IntegerFlagAndOutParameterKinds) {
    // Negative and largest 32-bit values go through unchanged; the wrapper does no range check.
    for (int index : {0, 7, -1, 2147483647}) {
        fake->answer = "path" + std::to_string(index);
        EXPECT_EQ(HomeNative::_getAvatarJsonPathWithIndex(index), fake->answer);
        EXPECT_EQ(fake->calls.back().ints, std::vector<int>{index});
    }
    ExpectEveryBufferReleasedOnce();

    HomeNative::_unityLoadNewPhotoDone(true);
    EXPECT_EQ(fake->calls.back().ints, std::vector<int>{1});
    HomeNative::_unityLoadNewPhotoDone(false);
    EXPECT_EQ(fake->calls.back().ints, std::vector<int>{0});
    HomeNative::_unityCameraFrontNow(true);
    EXPECT_EQ(fake->calls.back().ints, std::vector<int>{1});

    for (int value : {0, 1, 2, -5}) {
        fake->intAnswer = value;
        EXPECT_EQ(HomeNative::_getNetworkStatus(), value);
        // This start value is none of the expected ones, so the check passes only if the host's
        // value was written through the pointer.
        int installed = 12345;
        HomeNative::_detectFacebookInstall(&installed);
        EXPECT_EQ(installed, value);
    }
}

TEST(NativePluginPath, ExplicitPathThenEnvironmentThenBesideTheExecutable) {
    NativePlugin::Reset();
    const char* saved = std::getenv(NativePlugin::kEnvironmentVariable);
    // Copied at once, because the pointer from getenv may stop being valid when the environment is
    // changed below. Later on, saved is only tested for null.
    const std::string savedValue = saved ? saved : "";

    unsetenv(NativePlugin::kEnvironmentVariable);
    const std::string fallback = NativePlugin::Path();
    EXPECT_EQ(fallback, NativePlugin::DefaultPath());
    const std::string suffix = "/libTavimoUnityPlugin.so";
    // Keeps the subtraction in the next line from wrapping around on a short path.
    ASSERT_GT(fallback.size(), suffix.size());
    EXPECT_EQ(fallback.substr(fallback.size() - suffix.size()), suffix);
    EXPECT_EQ(fallback[0], '/');

    setenv(NativePlugin::kEnvironmentVariable, "/opt/host/libplugin.so", 1);
    EXPECT_EQ(NativePlugin::Path(), "/opt/host/libplugin.so");
    NativePlugin::SetPath("/explicit/libplugin.so");
    EXPECT_EQ(NativePlugin::Path(), "/explicit/libplugin.so");
    // An empty path withdraws the explicit one, so the environment variable counts again.
    NativePlugin::SetPath("");
    EXPECT_EQ(NativePlugin::Path(), "/opt/host/libplugin.so");

    // A variable that was unset is removed again, not left behind as an empty one.
    if (saved) setenv(NativePlugin::kEnvironmentVariable, savedValue.c_str(), 1);
    else unsetenv(NativePlugin::kEnvironmentVariable);
    NativePlugin::Reset();
}

}  // namespace
