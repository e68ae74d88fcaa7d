// The film folder's records read from files: which role keys the role list keeps, how a role's default sex
// is read, which costume files are read, and which texts are cast messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "media/FilmConfig.h"
#include "tests/support/HelpFixture.h"

namespace {

namespace fs = std::filesystem;
using TavimoFilm::FilmConfig;
using Tavimo::Resources::Sex;

// Gives each test its own film folder. Write puts a record file into it, FilmConfig then loads
// that file from disk, and Keys lists what was kept.
class FilmConfigTest : public testhost::HelpFixture {
protected:
    void SetUp() override {
        HelpFixture::SetUp();
        // Two levels below root, so that a test can place a file next to the folder, outside it
        // but still under root.
        folder = root / "film" / "f";
        fs::create_directories(folder);
    }
    void Write(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }
    // Returns the keys in the dictionary's own iteration order, so a comparison with a list checks
    // the order as well as the set.
    std::vector<std::string> Keys(const FilmConfig& c) {
        std::vector<std::string> out;
        for (const auto& [k, v] : c._filmCharacterConfigDic) out.push_back(k);
        return out;
    }
    fs::path folder;
};

TEST_F(FilmConfigTest, TheRoleListKeepsRoleNumbersFromOneToItsSize) {
    struct Case {
        const char* text;
        std::vector<std::string> kept;
        int skipped;  // log lines naming a skipped role
    };
    const std::string r = R"({"default_aim": "a", "default_sex": "0"})";
    // The upper bound is the number of entries in the file, skipped ones included: with "1", "x"
    // and "2" there are three entries, so 2 is in range. "+2" among three entries would be in
    // range as a value and is still refused, so the spelling of the key counts too.
    const Case cases[] = {
        {"{\"1\": R, \"2\": R}", {"1", "2"}, 0},
        {"{\"1\": R, \"3\": R}", {"1"}, 1},              // a gap: 3 is past the two entries
        {"{\"1\": R, \"x\": R, \"2\": R}", {"1", "2"}, 1},  // not a number
        {"{\"0\": R, \"1\": R}", {"1"}, 1},
        {"{\"01\": R, \"2\": R}", {"2"}, 1},             // a leading zero would alias role 1
        {"{\"-1\": R, \"+2\": R, \" 1\": R}", {}, 3},
        {"{\"../1\": R, \"1\": R}", {"1"}, 1},
        {"{\"1\": R, \"2\": \"not a record\"}", {"1"}, 1},
        {"{\"10\": R, \"2\": R, \"1\": R, \"3\": R, \"4\": R, \"5\": R, \"6\": R, \"7\": R, \"8\": R, \"9\": R}",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, 0},  // numeric order
        {"{}", {}, 0},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // Each " R" becomes the full record. The search starts from the beginning each time and
        // still ends, because the record itself contains no " R".
        for (std::string::size_type at; (at = text.find(" R")) != std::string::npos;) text.replace(at, 2, " " + r);
        SCOPED_TRACE(text);
        Write("Character_match", text);
        // The log is cleared and a new FilmConfig made for each case, so the counts below belong
        // to this case alone.
        log.Clear();
        FilmConfig config;
        config.LoadFilmCharacterConfig(folder.string());
        // Order matters here: sorted as plain text, "10" would come right after "1" instead of
        // after "9".
        EXPECT_EQ(Keys(config), c.kept);
        // The count is that of the kept roles, not of the file's entries: "1" and "3" are two
        // entries but give a count of 1.
        EXPECT_EQ(config.FilmRoleCount(), static_cast<int>(c.kept.size()));
        EXPECT_EQ(log.Count("FilmConfig::LoadFilmCharacterConfig role '"), c.skipped);
    }
}

TEST_F(FilmConfigTest, AMissingOrBrokenRoleListLeavesNoRoles) {
    FilmConfig config;
    config.LoadFilmCharacterConfig(folder.string());
    EXPECT_EQ(config.FilmRoleCount(), 0);
    EXPECT_EQ(log.Count("FilmConfig::LoadFilmCharacterConfig jsonPath => " + (folder / "Character_match").string() + " not exist"), 1);
    // The array and the quoted "1" are valid JSON but not objects, so parsing alone is not enough
    // to accept a role list.
    for (const char* text : {"not json", "[1, 2]", "\"1\"", ""}) {
        SCOPED_TRACE(text);
        Write("Character_match", text);
        FilmConfig broken;
        broken.LoadFilmCharacterConfig(folder.string());
        EXPECT_EQ(broken.FilmRoleCount(), 0);
    }
    // Nested past the JSON limit: refused like any text that is not JSON, without a crash.
    Write("Character_match", "{\"1\": " + std::string(200, '[') + std::string(200, ']') + "}");
    FilmConfig deep;
    deep.LoadFilmCharacterConfig(folder.string());
    EXPECT_EQ(deep.FilmRoleCount(), 0);
}

TEST_F(FilmConfigTest, RecordFieldsAreReadAsTexts) {
    // Role 2 is an empty object: it is kept as a role with empty texts, unlike an entry that is no
    // object at all, which is skipped. The unknown field "other" does no harm.
    Write("Character_match", R"({"1": {"default_aim": "wave", "default_sex": 1, "configure_json": "c.json", "other": 3},
                                 "2": {}})");
    FilmConfig config;
    config.LoadFilmCharacterConfig(folder.string());
    // GetRole returns null for a key that was not kept, so the pointer is asserted before it is
    // read.
    ASSERT_NE(config.GetRole("1"), nullptr);
    EXPECT_EQ(config.GetRole("1")->default_aim, "wave");
    EXPECT_EQ(config.GetRole("1")->default_sex, "1") << "a number stands for its text";
    EXPECT_EQ(config.GetRole("1")->configure_json, "c.json");
    ASSERT_NE(config.GetRole("2"), nullptr);
    EXPECT_EQ(config.GetRole("2")->default_aim, "");
    EXPECT_EQ(config.GetRole("3"), nullptr);
}

TEST_F(FilmConfigTest, DefaultSexIsMaleOnlyForTheInteger1) {
    struct Case {
        const char* sex;
        bool male;
        bool logged;
    };
    // The number is read more loosely than a role key: blanks around it, a plus sign and a leading
    // zero are accepted. What follows the digits is not, so "1.0" and "1x" are logged, and so is
    // the twenty-digit value, which fits no 64-bit integer. Each logged case counts as female.
    const Case cases[] = {{"1", true, false},  {"0", false, false},  {"2", false, false}, {"-1", false, false},
                          {" 1 ", true, false}, {"+1", true, false},  {"01", true, false}, {"abc", false, true},
                          {"", false, true},    {"1.0", false, true}, {"1x", false, true}, {"99999999999999999999", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.sex + "'");
        log.Clear();
        // The record is filled in field order: default_aim, default_sex, configure_json. The "4"
        // is the role named in the log line.
        EXPECT_EQ(FilmConfig::DefaultIsMale({"a", c.sex, ""}, "4"), c.male);
        EXPECT_EQ(log.Count("of role 4 is not an integer"), c.logged ? 1 : 0);
    }
}

TEST_F(FilmConfigTest, CostumesAreReadOnlyFromPlainNamesInTheFolder) {
    // The raw string needs the delimiter j, because a colour such as "RGBA(1, 0, 0, 1)" contains a
    // bracket followed by a quote, which would end a plain raw string early. The entry "x" belongs
    // to neither sex and does not stop the file from being read.
    Write("c.json", R"j({"female": {"femalehaircutcolor": "RGBA(1, 0, 0, 1)"}, "male": {"malesuit": "b_a330"}, "x": 1})j");
    // This file exists and is well formed, so only the check of the name can keep it from being
    // read.
    std::ofstream(folder.parent_path() / "outside.json") << R"j({"female": {"femalehaircutcolor": "RGBA(0, 1, 0, 1)"}})j";
    FilmConfig config;
    ASSERT_TRUE(config.AddCharacterInfoConfig(1, folder.string(), "c.json"));
    const auto* costume = config.GetCharacterInfoConfig(1);
    ASSERT_NE(costume, nullptr);
    EXPECT_EQ(costume->For(Sex::female).get("femalehaircutcolor"), "RGBA(1, 0, 0, 1)");
    EXPECT_EQ(costume->For(Sex::male).get("malesuit"), "b_a330");

    struct Case {
        const char* name;
        const char* logged;
    };
    // The first three names are refused for their form. "absent.json" is a plain name, so it gets
    // as far as the lookup and gives a different log line.
    for (const Case& c : {Case{"../outside.json", "is not a plain file name"}, Case{"/etc/passwd", "is not a plain file name"},
                          Case{"..", "is not a plain file name"}, Case{"absent.json", "not exist"}}) {
        SCOPED_TRACE(c.name);
        log.Clear();
        EXPECT_FALSE(config.AddCharacterInfoConfig(2, folder.string(), c.name));
        // A failed read leaves no entry for its role, so a caller sees null rather than an empty
        // costume.
        EXPECT_EQ(config.GetCharacterInfoConfig(2), nullptr);
        EXPECT_EQ(log.Count(c.logged), 1);
    }
    Write("broken.json", "[\"female\"]");
    EXPECT_FALSE(config.AddCharacterInfoConfig(3, folder.string(), "broken.json"));
}

TEST_F(FilmConfigTest, CastMessagesNeedARoleAndAPath) {
    struct Case {
        const char* text;
        bool ok;
        const char* r;
        const char* p;
    };
    const Case cases[] = {
        {R"({"r": "2", "p": "/x/Character.json"})", true, "2", "/x/Character.json"},
        {R"({"r": 2, "p": "/x/a.json", "extra": [1]})", true, "2", "/x/a.json"},
        {R"({"r": "1"})", false, "", ""},
        {R"({"p": "/x/a.json"})", false, "", ""},
        {R"({"r": "", "p": "/x/a.json"})", false, "", ""},
        {R"(["r", "p"])", false, "", ""},
        {"not json", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto m = FilmConfig::ParseFriendSelect(c.text);
        ASSERT_EQ(m.has_value(), c.ok);
        // Refused messages end here, so the empty r and p in their cases are never compared.
        if (!m) continue;
        EXPECT_EQ(m->r, c.r);
        EXPECT_EQ(m->p, c.p);
    }
}

}  // namespace
