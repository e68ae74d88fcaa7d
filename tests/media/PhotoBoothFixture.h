#pragma once
// The photo booth's tests: an engine with the avatar model, the media types and a render device; the host's
// folders in a temporary tree; the booth and sticker templates of the sample content; the sample profile
// and bundles for the user's avatar.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assets/AssetUtils.h"
#include "avatar/CharacterManager.h"
#include "media/MediaBoot.h"
#include "media/PhotoBoothComponent.h"
#include "media/PhotoBoothData.h"
#include "media/RenderNeedTexture.h"
#include "media/StickerOpreation.h"
#include "platform/Input.h"
#include "platform/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Renderer.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "tests/avatar/AvatarFixture.h"

namespace boothtest {

using namespace avatartest;
using namespace PhotoBooth;
using platform::Engine;
using platform::Vector2;
using platform::Vector3;
namespace fs = std::filesystem;

inline fs::path Content() { return fs::path(TAVIMO_DATA_DIR) / "content"; }
inline std::string BoothContent(const std::string& rel) { return (Content() / "photobooth" / rel).string(); }

class BoothTest : public AvatarTest {
protected:
    void SetUp() override {
        platform::App::SetScreenSize(kW, kH);
        AvatarTest::SetUp();
        MediaBoot::Register();
        platform::RegisterBuiltInShaders();
        PhototBoothEntityManager::Instance()->Clear();
        platform::Input::Reset();
        platform::ui::EventSystem::Reset();
    }
    void TearDown() override {
        PhototBoothEntityManager::Instance()->Clear();
        platform::Input::Reset();
        QFrame::AssetUtils::ClearSearchPath();
        AvatarTest::TearDown();
    }
    // The booth template as the editor's starter copies it (no avatar yet).
    PhotoBoothComponent* Booth() {
        auto tpl = platform::Resources::LoadTemplate("Prefabs/PhotoBooth/PhotoBooth");
        EXPECT_TRUE(tpl);
        if (!tpl) return nullptr;
        GameObject* copy = platform::Instantiate(tpl.get());
        return copy ? copy->GetComponent<PhotoBoothComponent>() : nullptr;
    }
    // The sample user: the female profile, every part in the sample bundle folder, the manager's templates.
    void SampleUser() {
        host.answers["_getCurrentFeatureSaveBundleFolder"] = (Content() / "bundles").string();
        fs::copy_file(Content() / "profiles" / "female.json", UserJson(), fs::copy_options::overwrite_existing);
        auto* m = GameObject::Create("CharacterManager")->AddComponent<CharacterManager>();
        m->photoFemaleTemplatePrefab = platform::Resources::LoadTemplate("Characters/FemalePhotoCharacter");
        m->photoMaleTemplatePrefab = platform::Resources::LoadTemplate("Characters/MalePhotoCharacter");
        QFrame::AssetUtils::AddSearchPath((Content() / "bundles").string() + "/?", false);
    }
    // The pointer at a point of the sticker layer (layer units from the centre of the picture area).
    static void PointerAtLayer(Vector2 p) { platform::Input::SetMousePosition({p.x + kW / 2.0f, p.y + kH - kW / 2.0f}); }

    std::vector<testhost::FakeHost::Call> Calls(const std::string& name) const { return host.CallsOf(name); }

    static constexpr int kW = 180, kH = 320;
};

}  // namespace boothtest
