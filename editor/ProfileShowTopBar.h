#pragma once
// The profile view of another user: the host names the user's profile file; the view fetches the packs the
// avatar needs, builds it from the male or female friend template under its anchor, out of view while it
// is assembled, and then places it at the height the host gives. At most one such avatar is shown. Back
// removes it and hands control back to the host.
#include <memory>
#include <string>
#include <vector>

#include "frame/StringMap.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/TypeRegistry.h"

namespace Tavimo::UI::Setup {

class ProfileShowTopBar : public platform::Component {
public:
    struct Feature {
        std::string key;
        std::string value;
    };
    struct CharacterStatistics {
        std::string sex;
        std::vector<Feature> features;
    };

    platform::Ref<platform::GameObject> DownloadImageObj;
    platform::Ref<platform::GameObject> featureSelectionAnchor;
    std::shared_ptr<platform::GameObject> othermaleTemplatePrefab, otherfemaleTemplatePrefab;
    platform::Ref<platform::GameObject> currCreatTf;

    void Start() override;

    // Host message: the path of the other user's profile file.
    void showProfile(const std::string& json);
    void OnBack();
    void CancalRequest();
    void ClearOtherUesr();
    void HanderOtherAssetBundleDownLoad(const QFrame::StringMap& dictionary);
    void CreateOtherUser(const QFrame::StringMap& dictionary);
    void HanderAssembleOtherAction();
    platform::Task WaitShowOtherUser();

    // The host's height offset: a decimal number with a point whatever the locale; anything else is 0.
    static float ParseOffset(const std::string& text);

    static void Register();
};

}  // namespace Tavimo::UI::Setup
