/*
 * Checks how an item value turns into a URL, a bundle name and a file name on disk, and how Help
 * treats the folders those files live in. The first tests are pure text and table checks. The
 * HelpFolders tests work on real files below the fixture's root, with the bundle folder taken from
 * the host's answer, and look at both the disk and the log afterwards. Names that could lead out
 * of the bundle folder must be refused at each step, from save name to deletion to unzip.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "frame/FileUtility.h"
#include "frame/Help.h"
#include "tests/support/HelpFixture.h"
#include "tests/support/ZipMaker.h"

namespace fs = std::filesystem;

namespace {

TEST(StringHash, Table) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // The walk goes over UTF-16 units, not bytes: the four-byte emoji plus x makes three units.
    // The result prints as a signed 32-bit number, and empty text gives empty text instead of a
    // number. The explicit length 4 matters, since a plain literal would stop at the zero and only
    // repeat the "a" case.
    const std::vector<Case> cases = {
        {"abc", "1099313834"},                     // the worked example
        {"a", "372029373"},                        // odd count: ends after an h1 update
        {"ab", "1093630535"},
        {"abcd", "-1664220650"},                   // negative prints with "-"
        {std::string("a\0bc", 4), "372029373"},    // a zero unit ends the walk
        {"\xF0\x9F\x98\x80x", "1131360249"},       // outside the basic plane: two units
        {"\xE4\xB8\xAD\xE6\x96\x87", "1842450162"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Help::StringToHashCode(c.text), c.expected) << c.text;
    // The hash covers the first argument joined with the second: "ab" and "c" give the number of
    // "abc" in the table above. If either is empty there is no save name.
    EXPECT_EQ(Help::GetItemResSaveNameWith("ab", "c"), "c_1099313834");
    EXPECT_EQ(Help::GetItemResSaveNameWith("", "c"), "");
    EXPECT_EQ(Help::GetItemResSaveNameWith("ab", ""), "");
}

TEST(ItemValues, UrlNameAndSaveName) {
    // A plain TEST has no fixture log, so it captures its own, before the calls that write to it.
    platform::LogCapture log;
    struct Case {
        std::string value, url, name, save, film;
    };
    const std::string a = "http://a.example/g_hair_a083", b = "http://b.example/g_hair_a083";
    // With URLs the second part is the URL and the last part the name. Save and film names differ
    // only for a plain name that is not a default: g_hair_a999 has no save name but keeps its film
    // name. A default name such as b_a329 gets no hash even when URLs come with it. For ../../evil
    // the name is still returned as it stands; only the two names meant for files turn empty.
    const std::vector<Case> cases = {
        {a + "," + b + ",g_hair_a083", b, "g_hair_a083", "g_hair_a083_-657380683", "g_hair_a083_-657380683"},
        {"g_hair_a082", "", "g_hair_a082", "g_hair_a082", "g_hair_a082"},        // a default keeps its name
        {"g_hair_a999", "", "g_hair_a999", "", "g_hair_a999"},                   // plain, not a default
        {"http://only.example/x", "", "http://only.example/x", "", ""},          // http without a comma
        {"http://i.example,http://b.example", "http://b.example", "http://b.example", "", ""},  // two parts
        {a + "," + b + ",../../evil", b, "../../evil", "", ""},                  // not a plain file name
        {a + "," + b + ",b_a329", b, "b_a329", "b_a329", "b_a329"},
        {"../escape", "", "../escape", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Help::GetCurrentPlanfromAssetsBundleUrl(c.value), c.url) << c.value;
        EXPECT_EQ(Help::GetCurrentAssetBunldeName(c.value), c.name) << c.value;
        EXPECT_EQ(Help::GetSaveBundleName(c.value), c.save) << c.value;
        EXPECT_EQ(Help::GetFilmBundleName(c.value), c.film) << c.value;
    }
    EXPECT_GE(log.Count("没有返回两个平台的url"), 1);
    EXPECT_GE(log.Count("GetFilmBundleName test1 g_hair_a999"), 1);
}

TEST(DefaultBundleNames, ListsAndMembership) {
    ASSERT_EQ(Help::DEFAULT_AB_NAMES.size(), 19u);
    ASSERT_EQ(Help::DEFULT_IMAGE_ICON_NAME.size(), 19u);
    EXPECT_EQ(Help::DEFAULT_AB_NAMES[3], "none");
    EXPECT_EQ(Help::DEFAULT_AB_NAMES[11], "eyes_a000");
    EXPECT_EQ(Help::DEFAULT_AB_NAMES[18], "b_a329");
    EXPECT_EQ(Help::DEFULT_IMAGE_ICON_NAME[0], "b_beard_a000");
    EXPECT_EQ(Help::DEFULT_IMAGE_ICON_NAME[18], "g_a114");
    // The lists hold the same names in different orders, and their positions are checked above, so
    // copies are sorted here.
    auto sortedA = Help::DEFAULT_AB_NAMES, sortedB = Help::DEFULT_IMAGE_ICON_NAME;
    std::sort(sortedA.begin(), sortedA.end());
    std::sort(sortedB.begin(), sortedB.end());
    EXPECT_EQ(sortedA, sortedB);
    EXPECT_TRUE(Help::IsDefaultBundleName("g_a114"));
    EXPECT_FALSE(Help::IsDefaultBundleName("G_a114"));
}

using HelpFolders = testhost::HelpFixture;

TEST_F(HelpFolders, FoldersComeFromTheHostEachTime) {
    EXPECT_EQ(Help::GetBodyABSaveFolder("ignored"), Bundle());
    EXPECT_EQ(Help::GetCurrentUserInfoFolder(), (root / "user").string() + "/");
    EXPECT_EQ(Help::getTempDir(), Bundle() + "temp/");
    EXPECT_TRUE(fs::is_directory(root / "bundle" / "temp"));
    // Changing the answer midway shows that the folder is not cached; the missing slash is added.
    host.answers["_getCurrentFeatureSaveBundleFolder"] = "/elsewhere";
    EXPECT_EQ(Help::GetBodyABSaveFolder(), "/elsewhere/");
    EXPECT_EQ(Help::GetChannelPlanfrom(), "android");
}

TEST_F(HelpFolders, SuitFolderMap) {
    Touch("suit/a_tops");
    // This name contains "tops" too; if it were not skipped it would clash with a_tops.
    Touch("suit/a_tops.meta");
    Touch("suit/a_body_all.png");
    Touch("suit/shoes_and_bottoms");  // "bottoms" wins over "shoes"
    Touch("suit/z_shoes");
    Touch("suit/readme.txt");
    Touch("suit/sub/b_tops");  // subfolders are not looked at
    auto map = Help::GetfilePathWithRootFilePath((root / "suit").string());
    std::vector<std::pair<std::string, std::string>> got(map.begin(), map.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {"bodyTX", "a_body_all.png"}, {"bottoms", "shoes_and_bottoms"}, {"shoes", "z_shoes"}, {"tops", "a_tops"}}));

    // A second file for one role: the first is kept, the scan goes on, the clash is logged.
    Touch("dup/a_tops");
    Touch("dup/b_tops");
    Touch("dup/c_shoes");
    map = Help::GetfilePathWithRootFilePath((root / "dup").string());
    // Directory iteration promises no order, so keeping a_tops reliably needs the files taken in
    // name order.
    EXPECT_EQ(map.get("tops"), "a_tops");
    EXPECT_EQ(map.get("shoes"), "c_shoes");
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "b_tops"), 1);

    // A missing folder gives an empty map.
    EXPECT_TRUE(Help::GetfilePathWithRootFilePath((root / "absent").string()).empty());
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "absent"), 1);
}

TEST_F(HelpFolders, DeletionsStayInTheBundleFolder) {
    Touch("bundle/item_1");
    Touch("bundle/temp/partial");
    Touch("victim");
    Touch("bundle/temp/../victim2");
    // Each of these three paths leads to a file that exists, so its survival proves the refusal.
    // DelBadFile starts from bundle/temp, one level deeper than DelAssetBundleWithSaveName, hence
    // the extra "../".
    Help::DelAssetBundleWithSaveName("../victim");
    Help::DelBadFile("../../victim");
    Help::DelBadFile("../item_1");
    EXPECT_TRUE(fs::exists(root / "victim"));
    EXPECT_TRUE(fs::exists(root / "bundle" / "item_1"));
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "refusing"), 3);
    Help::DelAssetBundleWithSaveName("item_1");
    Help::DelBadFile("partial");
    EXPECT_FALSE(fs::exists(root / "bundle" / "item_1"));
    EXPECT_FALSE(fs::exists(root / "bundle" / "temp" / "partial"));
    Help::DelAssetBundleWithSaveName("absent");  // nothing to do, no throw
    EXPECT_EQ(Help::GetBundleFilePath("item_2"), Bundle() + "item_2");
    // Even a/b, which would stay inside the bundle folder, is refused: only a single plain file
    // name passes.
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b"}) EXPECT_EQ(Help::GetBundleFilePath(bad), "") << bad;
    Help::DelAllTempFile();
    EXPECT_FALSE(fs::exists(root / "bundle" / "temp"));
}

TEST_F(HelpFolders, MoveAndCopyFiles) {
    Touch("bundle/temp/dl", "new");
    Touch("bundle/dl", "old");
    Help::CopyFileToPath(Bundle() + "temp/dl", Bundle() + "dl");
    EXPECT_FALSE(fs::exists(root / "bundle" / "temp" / "dl"));
    EXPECT_EQ(Utils::FileUtility::ReadText(Bundle() + "dl"), "new");
    // A missing source must leave the target alone, so the old file may not be removed before the
    // source is known to exist.
    Help::CopyFileToPath(Bundle() + "temp/absent", Bundle() + "dl");  // nothing
    EXPECT_EQ(Utils::FileUtility::ReadText(Bundle() + "dl"), "new");

    Touch("src/a.txt", "a");
    Touch("src/d/e/b.txt", "b");
    fs::create_directories(root / "src" / "empty");
    Touch("dst/a.txt", "old");
    Help::CopyEntireDir((root / "src").string(), (root / "dst").string());
    EXPECT_EQ(Utils::FileUtility::ReadText((root / "dst" / "a.txt").string()), "a");
    EXPECT_EQ(Utils::FileUtility::ReadText((root / "dst" / "d" / "e" / "b.txt").string()), "b");
    EXPECT_TRUE(fs::is_directory(root / "dst" / "empty"));
}

TEST_F(HelpFolders, UnzipIsSafe) {
    auto good = root / "good.zip";
    testzip::Make({{"suit/a_tops", "t"}, {"suit/a_body_all.png", "p"}}, good);
    std::vector<int> progress;
    EXPECT_EQ(Help::Unzip(good.string(), Bundle() + "pack", &progress), 1);
    // Two files give two values, and both are 2, not a running 1, 2.
    EXPECT_EQ(progress, (std::vector<int>{2, 2}));
    EXPECT_EQ(Utils::FileUtility::ReadText(Bundle() + "pack/suit/a_tops"), "t");

    auto evil = root / "evil.zip";
    // The harmless entry comes first, so the check below also shows that nothing unpacked before
    // the bad entry stays behind.
    testzip::Make({{"fine.txt", "f"}, {"../x", "escaped"}}, evil);
    EXPECT_EQ(Help::Unzip(evil.string(), Bundle() + "evil"), 0);
    EXPECT_FALSE(fs::exists(root / "bundle" / "evil"));
    EXPECT_FALSE(fs::exists(root / "bundle" / "x"));
    EXPECT_EQ(Help::Unzip((root / "absent.zip").string(), Bundle() + "none"), 0);
    // Three calls, three lines: the successful unzip logs its path at error level as well.
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "zip lib ----------- :::::outPath:"), 3);
}

// Suit archives: a zip that expands out of proportion (a small deflated run of zeros claiming megabytes) is a
// failed unzip that leaves no folder; every sample suit unpacks within the limits.
TEST_F(HelpFolders, UnzipRefusesArchivesOutOfProportion) {
    auto bomb = root / "bomb.zip";
    testzip::Make({{"suit/a_tops", std::string(8u << 20, '\0')}}, bomb);
    // 8 MiB of zeros must shrink below 64 KiB, a ratio above 128; stored unpacked, the archive
    // would not test the limit.
    ASSERT_LT(fs::file_size(bomb), 64u * 1024) << "the fixture is small";
    EXPECT_EQ(Help::Unzip(bomb.string(), Bundle() + "bomb"), 0);
    EXPECT_FALSE(fs::exists(root / "bundle" / "bomb"));
    // Lists whatever is left under any name, such as a partly filled working folder.
    for (const auto& e : fs::directory_iterator(root / "bundle")) ADD_FAILURE() << "left behind: " << e.path();

    // Counted so that an empty sample folder cannot pass unnoticed.
    int suits = 0;
    for (const auto& sex : fs::directory_iterator(fs::path(TAVIMO_DATA_DIR) / "content" / "suits"))
        for (const auto& zip : fs::directory_iterator(sex.path())) {
            SCOPED_TRACE(zip.path().string());
            EXPECT_EQ(Help::Unzip(zip.path().string(), Bundle() + zip.path().stem().string()), 1);
            ++suits;
        }
    EXPECT_GT(suits, 0);
}

TEST_F(HelpFolders, RootUrlGetsTrailingSlash) {
    std::string got;
    Help::baseUrlSink = [&](const std::string& url) { got = url; };
    for (const auto& [answer, expected] : std::vector<std::pair<std::string, std::string>>{
             {"https://api.example/v2", "https://api.example/v2/"}, {"https://api.example/", "https://api.example/"}}) {
        host.answers["_getRootUrl"] = answer;
        Help::GetRootUrl();
        EXPECT_EQ(got, expected);
        EXPECT_TRUE(log.Contains("BaseURL==" + expected));
    }
    // The sink captures the local string by reference and would outlive it, so it must be cleared
    // before the test returns.
    Help::baseUrlSink = nullptr;
}

}  // namespace
