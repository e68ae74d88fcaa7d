#pragma once
// The tests that run the desktop host: a scratch folder of the test's own, and one run of the host on a script
// with its data root and output folder inside it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "tests/support/TextFiles.h"

namespace testhostrun {

// A fresh folder under /tmp for each test (mkdtemp, so runs side by side never share one), removed after it.
class ScratchFolderTest : public ::testing::Test {
protected:
    explicit ScratchFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override {
        std::string pattern = "/tmp/" + prefix_ + "-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;

private:
    std::string prefix_;
};

struct HostRun {
    int status = -1;
    std::string out, err;
    bool ok() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// The host on `script` with its data root in dir/"root" and its output in dir/"out"; stdout and stderr are
// kept in dir/"stdout" and dir/"stderr" too. `flags` go before the script (e.g. "--verbose").
inline HostRun RunHostScript(const std::filesystem::path& script, const std::filesystem::path& dir,
                             const std::string& flags = "") {
    using testtext::Quote;
    std::string cmd = Quote(TAVIMO_HOST_EXE);
    if (!flags.empty()) cmd.append(" ").append(flags);
    cmd.append(" --script ").append(Quote(script.string()));
    cmd.append(" --data-root ").append(Quote((dir / "root").string()));
    cmd.append(" --output ").append(Quote((dir / "out").string()));
    cmd.append(" >").append(Quote((dir / "stdout").string())).append(" 2>").append(Quote((dir / "stderr").string()));
    HostRun r;
    r.status = std::system(cmd.c_str());
    r.out = testtext::ReadAll(dir / "stdout");
    r.err = testtext::ReadAll(dir / "stderr");
    return r;
}

}  // namespace testhostrun
