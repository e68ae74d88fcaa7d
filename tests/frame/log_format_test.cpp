/*
 * Checks composite format strings against literal results, then the logger that formats its
 * messages with them. Logger output is read back through a capture of the platform log, which
 * shows the level, the optional time head and the text of each line. The helper behind the logger
 * is one shared setting: the last test replaces it, removes it and finally installs a default one,
 * and logging after that test relies on this last step.
 */
#include <gtest/gtest.h>

#include <regex>

#include "frame/Format.h"
#include "frame/Log.h"
#include "platform/Log.h"

namespace {

TEST(CompositeFormat, Table) {
    struct Case {
        std::string got, expected;
    };
    // Width pads on the left when positive and on the right when negative: "ab" in {0,5} gets
    // three spaces before it, "c" in {1,-3} two after it. D3 counts digits without the sign, so -7
    // gives -007. Hex of -1 shows its 32-bit pattern. Doubled braces print one brace, so {{{0}}}
    // is a placeholder inside literal braces.
    const std::vector<Case> cases = {
        {QFrame::Format("{0}-{1}", 1, 2), "1-2"},
        {QFrame::Format("{1}{0}{1}", "a", "b"), "bab"},
        {QFrame::Format("{0}.{1:x8}.dat", "res", 0xABCu), "res.00000abc.dat"},
        {QFrame::Format("{0:x8}", -1), "ffffffff"},
        {QFrame::Format("{0:X}", 255), "FF"},
        {QFrame::Format("{0:D3}", 7), "007"},
        {QFrame::Format("{0:D3}", -7), "-007"},
        {QFrame::Format("{0:F2}", 1.005f * 2), "2.01"},
        {QFrame::Format("{0,5}|{1,-3}|", "ab", "c"), "   ab|c  |"},
        {QFrame::Format("{{{0}}}", true), "{True}"},
        {QFrame::Format("{0} {1}", 0.5, -3.25), "0.5 -3.25"},
        {QFrame::Format("no args"), "no args"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(CompositeFormat, MisfitFormatsThrow) {
    // Only one argument is passed, so {1} is out of range; the others are malformed, apart from
    // D999, whose digit count is refused.
    for (const char* bad : {"{1}", "{0", "{x}", "}", "{0:x8", "{}", "{0:D999}"})
        EXPECT_THROW(QFrame::Format(bad, 1), std::invalid_argument) << bad;
    // The format is well formed here; the argument is what does not fit, since text has no hex
    // form.
    EXPECT_THROW(QFrame::Format("{0:x}", "text"), std::invalid_argument);
}

TEST(QFrameLog, HeadsAndLevels) {
    platform::LogCapture capture;
    QFrame::Log::Info("{0}-{1}", 1, 2);
    QFrame::Log::Debug("dbg");
    QFrame::Log::Warning("warn {0}", "x");
    QFrame::Log::Error("err {0}", 5);
    auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 4u);
    // The head is a bracketed date, time and three-digit milliseconds with a space after it. Debug
    // lines arrive at Info level, and Error lines carry no head.
    const std::regex head(R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} \d{3}\] )");
    struct Expect {
        platform::LogLevel level;
        bool hasHead;
        std::string tail;
    };
    const Expect expected[] = {{platform::LogLevel::Info, true, "1-2"},
                               {platform::LogLevel::Info, true, "dbg"},
                               {platform::LogLevel::Warning, true, "warn x"},
                               {platform::LogLevel::Error, false, "err 5"}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].level, expected[i].level) << i;
        std::smatch m;
        bool matched = std::regex_search(lines[i].text, m, head);
        EXPECT_EQ(matched, expected[i].hasHead) << lines[i].text;
        // With a head, the suffix is what follows it, such as "1-2"; without one the whole line
        // must equal the tail.
        EXPECT_EQ(matched ? m.suffix().str() : lines[i].text, expected[i].tail);
    }
    // Fatal logs nothing and throws its message.
    capture.Clear();
    try {
        QFrame::Log::Fatal("stop {0}", "now");
        FAIL() << "Fatal did not throw";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "stop now");
    }
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(QFrameLog, ReplaceableAndMissingHelper) {
    struct Recorder : QFrame::Log::ILogHelper {
        std::vector<std::pair<QFrame::LogLevel, std::string>> got;
        void Log(QFrame::LogLevel level, const std::string& message) override { got.emplace_back(level, message); }
    };
    auto recorder = std::make_shared<Recorder>();
    QFrame::Log::SetLogHelper(recorder);
    // Must return normally: throwing on Fatal is the default helper's doing, not the logger's, so
    // a replaced helper decides for itself.
    QFrame::Log::Fatal("f");
    // The list-of-arguments form, braced and as a named list.
    QFrame::Log::Warning("{0}/{1}", {QFrame::MakeFormatArg(1), QFrame::MakeFormatArg("b")});
    const std::vector<QFrame::FormatArg> args{QFrame::MakeFormatArg(2)};
    QFrame::Log::Error("n{0}", args);
    ASSERT_EQ(recorder->got.size(), 3u);
    EXPECT_EQ(recorder->got[0].first, QFrame::LogLevel::Fatal);
    EXPECT_EQ(recorder->got[1], std::make_pair(QFrame::LogLevel::Warning, std::string("1/b")));
    EXPECT_EQ(recorder->got[2], std::make_pair(QFrame::LogLevel::Error, std::string("n2")));
    QFrame::Log::SetLogHelper(nullptr);
    try {
        QFrame::Log::Info("x");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Log helper is invalid.");
    }
    // Puts a working helper back, because without one even an Info call throws.
    QFrame::Log::SetLogHelper(std::make_shared<QFrame::LogHelper>());
    EXPECT_NO_THROW(QFrame::Log::Info("back"));
}

}  // namespace
