#pragma once
// Flags of the AR scenes kept in the key-value settings.
class AppData {
public:
    // Whether the body-tracking pinch guide is still to be shown: the integer "ARBodyFirstGuide" is 0
    // (or absent). Writing stores 0 for true and 1 for false.
    static bool IsARBodyFirstGuide();
    static void SetIsARBodyFirstGuide(bool value);

    static constexpr const char* kARBodyFirstGuideKey = "ARBodyFirstGuide";
};
