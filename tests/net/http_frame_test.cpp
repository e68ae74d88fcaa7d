// The client in the frame loop: the network step pumps it once per frame.
#include "boot/SystemBoot.h"
#include "platform/net/FakeHttpTransport.h"
#include "tests/net/NetTestSupport.h"
#include "tests/platform/EngineFixture.h"

using namespace platform;

// The transport is process-wide, so it is taken out before the engine is torn down and can't reach
// the next test.
class HttpFrame : public EngineTest {
protected:
    void TearDown() override {
        HttpClient::SetTransport(nullptr);
        EngineTest::TearDown();
    }
};

TEST_F(HttpFrame, NetworkStepPumpsOncePerFrame) {
    auto fake = std::make_shared<FakeHttpTransport>();
    HttpClient::SetTransport(fake);
    HttpClient::InstallFrameHook();
    HttpClient::InstallFrameHook();  // replaces, does not add a second pump
    fake->Answer("http://h/a", FakeHttpAnswer::Ok(std::string(10000, 'a')));
    nettest::Collected c;
    HttpRequest r;
    r.url = "http://h/a";
    r.stream = true;
    HttpClient::Send(r, c.Callbacks());
    std::vector<std::size_t> fragmentsPerFrame;
    // 10000 bytes make three fragments, so head, fragments and end fill five frames. With a second
    // pump per frame the first count would be 1 instead of 0.
    for (int frame = 0; frame < 5; ++frame) {
        Engine::Step();
        fragmentsPerFrame.push_back(c.fragmentSizes.size());
    }
    // Frame 1 head, frames 2-4 one fragment each, frame 5 the end.
    EXPECT_EQ(fragmentsPerFrame, (std::vector<std::size_t>{0, 1, 2, 3, 3}));
    EXPECT_TRUE(c.ended);
    EXPECT_EQ(c.result.state, HttpEndState::Finished);
}

TEST_F(HttpFrame, ShutdownDropsTheHook) {
    auto fake = std::make_shared<FakeHttpTransport>();
    HttpClient::SetTransport(fake);
    HttpClient::InstallFrameHook();
    Engine::Shutdown();
    platform::Engine::Boot();
    fake->Answer("http://h/a", FakeHttpAnswer::Ok("x"));
    nettest::Collected c;
    HttpRequest r;
    r.url = "http://h/a";
    HttpClient::Send(r, c.Callbacks());
    // The transport stays set across the reboot; only the hook is gone. Five frames would be
    // plenty for a one-byte answer, so zero heads means that nothing pumped. The request stays
    // queued and ends once the hook is back.
    Engine::StepFrames(5);
    EXPECT_EQ(c.heads, 0) << "no hook after a new boot until the boot installs it";
    HttpClient::InstallFrameHook();
    Engine::StepFrames(5);
    EXPECT_TRUE(c.ended);
}

TEST_F(HttpFrame, BootInstallsTheNetworkStep) {
    auto fake = std::make_shared<FakeHttpTransport>();
    HttpClient::SetTransport(fake);
    // InstallFrameHook isn't called here, so the request can end only if RegisterAll installed the
    // step.
    SystemBoot::RegisterAll();
    fake->Answer("http://h/b", FakeHttpAnswer::Ok("b"));
    nettest::Collected c;
    HttpRequest r;
    r.url = "http://h/b";
    HttpClient::Send(r, c.Callbacks());
    Engine::StepFrames(4);
    EXPECT_TRUE(c.ended);
    EXPECT_EQ(c.result.body, "b");
}
