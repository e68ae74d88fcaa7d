/*
 * Drives the photo composer from buttons by building the JSON or text arguments of its Native
 * calls, the same entry points with fixed values. Each composer button returns quietly when
 * newPhotoComponent is empty; OnBtnActive works without it. Paths are put together at the press
 * from the install folder that App reports at that moment.
 */
#include "media/UTNewPhoto.h"

#include "frame/Json.h"
#include "media/NewPhoto.h"
#include "media/NewPhotoControls.h"
#include "platform/App.h"
#include "platform/TypeRegistry.h"

void UTNewPhoto::Awake() { gameObject()->SetActive(false); }

// With the default install folder this is /tmp/tavimo/install/content. Callers add their own
// leading slash.
std::string UTNewPhoto::SampleContentFolder() { return platform::App::installDataPath() + "/content"; }

void UTNewPhoto::OnBtnSelectRoles() {
    if (!newPhotoComponent) return;
    const std::string content = SampleContentFolder();
    // roleCount is 3 while roles lists a single profile, so this also exercises positions that
    // have no profile of their own.
    const QFrame::OrderedJson j = {{"templatePath", content + "/newphoto/picnic_stage"},
                                   {"roleCount", 3},
                                   {"roles", {content + "/profiles/female.json"}}};
    newPhotoComponent->NativeSelectRole(j.dump());
}

void UTNewPhoto::OnBtnSelectHandle() {
    if (newPhotoComponent) newPhotoComponent->NativeSelectHandleType("1");
}

// Shared by the two picture buttons; only the file name differs. The image type travels as the
// number of the enum, so renumbering ImageType changes what is sent.
void UTNewPhoto::SetPhoto(const std::string& picture) {
    if (!newPhotoComponent) return;
    const QFrame::OrderedJson j = {{"imagePath", SampleContentFolder() + "/newphoto/backgrounds/" + picture},
                                   {"imageType", static_cast<int>(ImageType::BACKGROUND)},
                                   {"isSetColor", false}};
    newPhotoComponent->NativeSetPhotoDress(j.dump());
}

void UTNewPhoto::OnBtnSetPhoto() { SetPhoto("meadow.png"); }
void UTNewPhoto::OnBtnSetPhoto1() { SetPhoto("sunset.png"); }

void UTNewPhoto::OnBtnSetColor() {
    if (!newPhotoComponent) return;
    // The background's colour is the layer under the picture; "" is transparent.
    const QFrame::OrderedJson j = {{"colorStr", ""}, {"imageType", static_cast<int>(ImageType::ALPHABACKGROUND)}};
    newPhotoComponent->NativeSetPhotoDressColor(j.dump());
}

void UTNewPhoto::OnBtnCancleHandle() {
    if (newPhotoComponent) newPhotoComponent->NativeCancleHandle();
}

void UTNewPhoto::OnBtnConfirmHandle() {
    if (newPhotoComponent) newPhotoComponent->NativeConfirmHandle();
}

void UTNewPhoto::OnBtnShare() {
    if (newPhotoComponent) newPhotoComponent->NativeShare("");
}

// Awake leaves the object inactive, so the first press shows it and the next hides it. The button
// must sit outside this object, or it would vanish along with it.
void UTNewPhoto::OnBtnActive() { gameObject()->SetActive(!gameObject()->activeSelf()); }

// Buttons find the handlers by these strings, so a new handler needs an entry here. SetPhoto takes
// an argument and is reached only through its two wrappers.
void UTNewPhoto::Register() {
    platform::TypeRegistry::Register<UTNewPhoto>("UTNewPhoto")
        .Field("newPhotoComponent", &UTNewPhoto::newPhotoComponent)
        .Method("OnBtnSelectRoles", &UTNewPhoto::OnBtnSelectRoles)
        .Method("OnBtnSelectHandle", &UTNewPhoto::OnBtnSelectHandle)
        .Method("OnBtnSetPhoto", &UTNewPhoto::OnBtnSetPhoto)
        .Method("OnBtnSetPhoto1", &UTNewPhoto::OnBtnSetPhoto1)
        .Method("OnBtnSetColor", &UTNewPhoto::OnBtnSetColor)
        .Method("OnBtnCancleHandle", &UTNewPhoto::OnBtnCancleHandle)
        .Method("OnBtnConfirmHandle", &UTNewPhoto::OnBtnConfirmHandle)
        .Method("OnBtnShare", &UTNewPhoto::OnBtnShare)
        .Method("OnBtnActive", &UTNewPhoto::OnBtnActive);
}
