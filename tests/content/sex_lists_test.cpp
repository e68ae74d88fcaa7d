// The editor's lists answer per sex: the content holds one file per list and sex (the API client's "sex"
// field is "2" for female, "1" for male) with only that sex's items, and the local server picks it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

nlohmann::json Read(const fs::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in, nullptr, false);
}

}  // namespace

TEST(SampleContentLists, EachSexHasItsOwnListWithOnlyItsItems) {
    const fs::path api = fs::path(TAVIMO_DATA_DIR) / "content/api/v1";
    struct Case {
        const char* call;
        const char* part;
    };
    for (Case k : {Case{"get_body_list_info", "haircut"}, Case{"get_body_list_info", "top"}, Case{"get_body_list_info", "glass"},
                   Case{"get_suit_list_info", "suit_new"}}) {
        for (auto [field, sex] : {std::pair<const char*, const char*>{"2", "female"}, {"1", "male"}}) {
            SCOPED_TRACE(std::string(k.call) + " " + k.part + " " + sex);
            const fs::path file = api / k.call / (std::string("type_") + k.part) / (std::string("sex_") + field + ".json");
            auto reply = Read(file);
            ASSERT_TRUE(reply.is_object()) << file;
            ASSERT_TRUE(reply["info"].is_array());
            ASSERT_FALSE(reply["info"].empty());
            // Suit categories are label entries (no download URL), each listed before its suits; other one-sex
            // lists hold no title entries.
            const bool suits = std::string(k.part) == "suit_new";
            std::set<std::string> categories;
            int suitCount = 0;
            for (auto& e : reply["info"]) {
                const std::string icon = e.value("icon_url", "");
                EXPECT_NE(icon.find(std::string("/") + sex + "/"), std::string::npos) << e.value("res_name", "");
                const bool label = e.value("download_url_all", "").empty();
                if (!suits) {
                    EXPECT_FALSE(label) << "no title entries in a one-sex list";
                } else if (label) {
                    categories.insert(e.value("parent_name", ""));
                } else {
                    ++suitCount;
                    EXPECT_TRUE(categories.count(e.value("parent_name", ""))) << e.value("res_name", "") << ": category after its suits";
                }
            }
            if (suits) {
                EXPECT_GE(categories.size(), 2u);
                EXPECT_GE(suitCount, 2);
            }
        }
    }
}
