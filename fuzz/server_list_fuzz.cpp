// Arbitrary texts as the editor's server-list replies and as their cache files, fed to every feature page
// of "Character Setup" on the booted system: the first byte picks reply or cache and the page, the rest is
// the text. Nothing may crash, whatever the page then shows.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "BootedSystem.h"
#include "editor/FeatureItemInit.h"
#include "editor/ServerListGrid.h"

namespace {

std::vector<FeatureItemInit*> Pages() {
    std::vector<FeatureItemInit*> out;
    for (const auto& root : platform::SceneManager::GetActiveScene()->roots())
        for (auto* g : root->GetComponentsInChildren<FeatureItemInit>(true)) out.push_back(g);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsys::System& sys = fuzzsys::Booted();
    if (size < 1) return 0;
    fuzzsys::EnsureScene("Character Setup");
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto pages = Pages();
    if (pages.empty()) std::abort();
    FeatureItemInit* page = pages[(data[0] >> 1) % pages.size()];
    const bool asReply = (data[0] & 1) == 0;
    const std::string sex = ServerListCache::CurrentSexName();
    const std::string cache = ServerListCache::Path(sex, page->typeName());
    if (cache.empty()) std::abort();
    if (asReply) {
        std::remove(cache.c_str());
        sys.http->Answer(std::string(fuzzsys::System::kApiRoot) + FeatureItemInit::API_PATH,
                         platform::FakeHttpAnswer::Ok(text));
        page->ResultjsonData.reset();
        page->requestFeatureItemData();
    } else {
        std::ofstream(cache, std::ios::binary | std::ios::trunc) << text;
        // The page reads its cache when it is shown again.
        page->gameObject()->SetActive(false);
        page->gameObject()->SetActive(true);
    }
    platform::Engine::StepFrames(4);
    // Whatever the reply left in the cache reads back without harm.
    (void)ServerListCache::Read(sex, page->typeName());
    fuzzsys::ForgetHostCalls();
    sys.http->ClearRequests();
    return 0;
}
