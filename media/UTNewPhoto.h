#pragma once
// Developer buttons that feed the new-photo composer fixed test data: the picnic template of the sample
// content with one role profile for three positions, the two sample background pictures, a transparent
// background colour and the edit-mode answers. Its object hides itself when created; a button bound to
// OnBtnActive shows it again.
#include <string>

#include "platform/Object.h"

class NewPhotoComponent;

class UTNewPhoto : public platform::Component {
public:
    platform::Ref<NewPhotoComponent> newPhotoComponent;

    void Awake() override;

    void OnBtnSelectRoles();
    void OnBtnSelectHandle();
    void OnBtnSetPhoto();
    void OnBtnSetPhoto1();
    void OnBtnSetColor();
    void OnBtnCancleHandle();
    void OnBtnConfirmHandle();
    void OnBtnShare();
    void OnBtnActive();

    // The sample content folder the test data lives in: <install data>/content.
    static std::string SampleContentFolder();

    static void Register();

private:
    void SetPhoto(const std::string& picture);
};
