// The list core's failure rule, on a grid that adds nothing of its own: whatever the grid, a failure with
// nothing held hides the loading look and offers the retry.
#include <gtest/gtest.h>

#include "tests/editor/EditorFixture.h"

using namespace editortest;

namespace {

// Runs a bare grid through a real request against a faked HTTP answer and checks what it leaves on
// screen. The request raises the loading look and posts, and its callbacks either store the reply
// or hand over to the base class's failure handling. The test then steps frames until the answer
// has arrived and compares the loading object, the retry object and the hook count with the row of
// the case table.
class ProbeListGrid : public ServerListGrid {
public:
    int requests = 0;
    int retryHooks = 0;
    void requestFeatureItemData() override {
        ++requests;
        // Goes up before the post, so the look is there while the answer is pending. The success
        // callback lowers it itself; the failure callback leaves that to ListRequestFailed.
        SetLoadingShown(true);
        PostListRequest("v1/get_body_list_info", QFrame::StringMap{{"type", "probe"}},
                        [this](const Tavimo::NetWork::SuccessMap& r) {
                            SetLoadingShown(false);
                            // A result that is missing or not a JSON object counts as a failure
                            // too: ResultjsonData stays as it was and ShowRetryUnlessHeld decides
                            // about the retry.
                            auto it = r.find("ReqestResult");
                            if (it != r.end() && it->second.is_object()) ResultjsonData = it->second;
                            else ShowRetryUnlessHeld();
                        },
                        [this](const Tavimo::NetWork::FailMap&) { ListRequestFailed(); });
    }
    void OnRetryShown() override { ++retryHooks; }
};

class ServerListGridTest : public EditorTest {};

TEST_F(ServerListGridTest, FailureWithNothingHeldHidesLoadingAndShowsRetry) {
    struct Case {
        const char* name;
        platform::FakeHttpAnswer answer;
        bool online;
        bool held;
        bool retry;
    };
    const Case cases[] = {
        {"HTTP 500, nothing held", platform::FakeHttpAnswer::Status(500, "Internal Server Error", "x"), true, false, true},
        {"code 404, nothing held", platform::FakeHttpAnswer::Ok(R"({"code":404,"data":null,"err_msg":"no"})"), true, false, true},
        {"no response, nothing held", platform::FakeHttpAnswer::NoResponse(), true, false, true},
        {"data not a list, nothing held", platform::FakeHttpAnswer::Ok(R"({"code":200,"data":"x","err_msg":""})"), true, false, true},
        {"HTTP 500, a list held", platform::FakeHttpAnswer::Status(500, "Internal Server Error", "x"), true, true, false},
        {"went offline, a list held", platform::FakeHttpAnswer::Status(500, "Internal Server Error", "x"), false, true, false},
        {"went offline, nothing held", platform::FakeHttpAnswer::Status(500, "Internal Server Error", "x"), false, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The offline rows leave the network unreachable, so each row has to restore it before its
        // request.
        platform::App::SetInternetReachability(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
        fake->Answer(kListUrl, k.answer);
        auto* g = platform::GameObject::Create("Grid");
        auto* loading = platform::GameObject::Create("Loading");
        auto* retry = platform::GameObject::Create("Retry");
        retry->SetActive(false);
        auto* grid = g->AddComponent<ProbeListGrid>();
        grid->ReqestLoadingGameObject = loading;
        grid->TapTORetryBtObj = retry;
        if (k.held) grid->ResultjsonData = QFrame::OrderedJson{{"info", QFrame::OrderedJson::array({1})}};
        grid->requestFeatureItemData();
        ASSERT_TRUE(loading->activeSelf());
        // The network drops after the request went out, so the failure is handled while offline.
        if (!k.online) platform::App::SetInternetReachability(platform::NetworkReachability::NotReachable);
        Frames(8);
        EXPECT_FALSE(loading->activeSelf());
        EXPECT_EQ(retry->activeSelf(), k.retry);
        EXPECT_EQ(grid->retryHooks, k.retry ? 1 : 0);
        for (auto* o : {g, loading, retry}) platform::DestroyImmediate(o);
    }
}

}  // namespace
