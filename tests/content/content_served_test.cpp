// The local content server serves the generated tree: API replies chosen by their request field, and the
// packs and zips the lists point at.
#include <httplib.h>

#include "content/ContentData.h"
#include "host/server/ContentServer.h"

namespace content_test {
namespace {

// The path of a content URL on the local server (its host and port may differ from the server under test).
std::string PathOf(const std::string& url) {
    // The search for the path starts behind the scheme: for "http" the "://" sits at index 4, so
    // it begins at 7 and skips the two slashes there. Without a scheme it begins at 0.
    const auto scheme = url.find("://");
    const auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    // A query string is cut off, and a URL without a path gives "/".
    return slash == std::string::npos ? "/" : url.substr(slash, url.find('?') == std::string::npos ? std::string::npos : url.find('?') - slash);
}

class ContentServed : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system pick a free port, so the client can only be built after Start,
        // from server_.port().
        ASSERT_TRUE(server_.Start(0)) << "cannot bind a loopback port";
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_.port());
        client_->set_read_timeout(5, 0);
    }
    // gtest runs TearDown even after a fatal failure in SetUp, so Stop also follows a failed
    // Start.
    void TearDown() override { server_.Stop(); }

    // Both the HTTP status and the reply's own "code" must be 200. The checks are EXPECT because
    // ASSERT needs a void function; a failed transfer or a reply without "data" gives JSON null.
    json Api(const std::string& name, const httplib::Params& form) {
        auto r = client_->Post(("/v1/" + name).c_str(), form);
        EXPECT_TRUE(r) << name;
        if (!r) return nullptr;
        EXPECT_EQ(r->status, 200) << name;
        json reply = json::parse(r->body, nullptr, false);
        EXPECT_EQ(reply.value("code", 0), 200) << name;
        return reply.contains("data") ? reply["data"] : json(nullptr);
    }
    // Any failure comes back as an empty vector, which is what the tests check for.
    std::vector<uint8_t> Get(const std::string& url) {
        auto r = client_->Get(PathOf(url).c_str());
        if (!r || r->status != 200) return {};
        return {r->body.begin(), r->body.end()};
    }

    tavimo_host::ContentServer server_{ContentDir()};
    std::unique_ptr<httplib::Client> client_;
};

TEST_F(ContentServed, ListsAreChosenByTypeAndTheirPacksDownload) {
    struct Case {
        std::string api, field, value;
    };
    const std::vector<Case> cases = {
        {"get_body_list_info", "type", "haircut"}, {"get_body_list_info", "type", "eyeshape"},
        {"get_body_list_info", "type", "beard"},   {"get_suit_list_info", "type", "suit_new"},
        {"get_gif_animation_info", "type", "gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.api + " " + c.value);
        // The common fields follow the caller's own, as the app's client sends them.
        const json data = Api(c.api, {{c.field, c.value}, {"app_version", "1.0.0"}, {"channel", "android"}, {"sex", "2"}});
        ASSERT_TRUE(data.is_object() && data["info"].is_array()) << c.value;
        int downloads = 0;
        for (const auto& e : data["info"]) {
            const std::string all = e.value("download_url_all", "");
            const auto comma = all.find(',');
            // The field holds two URLs joined by a comma, iOS first. Entries without a comma are
            // skipped and do not count towards the minimum below.
            if (comma == std::string::npos) continue;
            const auto bytes = Get(all.substr(comma + 1));
            ASSERT_FALSE(bytes.empty()) << e.value("res_name", "") << ": not served";
            auto zip = platform::ZipArchive::OpenMemory(bytes);
            ASSERT_TRUE(zip) << e.value("res_name", "");
            // A suit only has to open as a zip; the other packs must also name their item in the
            // first element of index.json.
            if (c.api != "get_suit_list_info") {
                std::string index;
                ASSERT_TRUE(zip->ReadText("index.json", index));
                EXPECT_EQ(json::parse(index)[0].value("name", ""), e.value("res_name", ""));
            }
            // The iOS URL is served too.
            EXPECT_EQ(Get(all.substr(0, comma)), bytes) << e.value("res_name", "");
            EXPECT_FALSE(Get(e.value("icon_url", "")).empty()) << e.value("res_name", "") << ": icon";
            ++downloads;
        }
        // Without this floor a list whose entries all lack a pack would pass.
        EXPECT_GE(downloads, 3) << c.value;
    }
}

TEST_F(ContentServed, TypeListsFollowTheSexAndTheVersionCheckAnswers) {
    auto types = [&](const char* sex) {
        std::set<std::string> out;
        // sex goes out twice, the caller's value first and a fixed "1" after it. types("0") must
        // still give the female list, so the test fails if the server takes the last value.
        const json data = Api("get_body_type_list_info", {{"sex", sex}, {"app_version", "1.0.0"}, {"sex", "1"}});
        for (const auto& t : data["body_type"]) out.insert(t.value("type", ""));
        return out;
    };
    const auto female = types("0"), male = types("1");
    EXPECT_TRUE(female.count("eyelash") && female.count("eyemakeup") && !female.count("beard"));
    EXPECT_TRUE(male.count("beard") && !male.count("eyelash") && !male.count("eyemakeup"));
    const json version = Api("get_version_check", {{"res_version", "0"}});
    EXPECT_TRUE(version["res_version"].is_string() && version["is_change"].is_string());
}

}  // namespace
}  // namespace content_test
