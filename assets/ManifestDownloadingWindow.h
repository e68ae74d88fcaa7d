#pragma once
// ManifestDownloadingWindow: stays up while a packing version of the asset manifest is being replaced by the
// server's. When it starts it does nothing unless the asset loader runs a packing version; then it shows its
// children until the download manager reports a new manifest.
#include "platform/Object.h"

namespace Tavimo::UI {

class ManifestDownloadingWindow : public platform::Component {
public:
    void Start() override;
    void OnDestroy() override;
    // Shows or hides every direct child; the window's own object stays as it is.
    void SetVisible(bool visible);
    void OnManifestUpdated() { SetVisible(false); }
    static void Register();

private:
    int token_ = 0;
};

}  // namespace Tavimo::UI
