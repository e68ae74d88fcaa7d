/*
 * Fills the platform's shared tables with what scene data and host messages need to reach UI
 * components by name. RegisterUiTypes is the one entry point: it first stores the names of the
 * enum values, then registers the component types with their fields and callable methods, and last
 * installs a loader that turns a texture into a sprite. All results live in static tables of
 * EnumNames, TypeRegistry and Resources, so nothing is returned or kept here. A base type is
 * registered before the types that name it as their base.
 */
#include "platform/ui/Ui.h"

#include "platform/Resources.h"
#include "platform/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/ui/EventTrigger.h"

namespace platform::ui {

namespace {

// Fills the name table of one enum type, once per process. The check is all or nothing: a table
// that already holds one entry is left as it is, and none of the given pairs is added.
template <class E>
void Names(std::initializer_list<std::pair<const char*, E>> names) {
    // Bound by reference so that the pairs land in the shared table; a copy would be filled and
    // then dropped.
    auto& t = EnumNames<E>::Table();
    // Keeps a repeated boot from doubling the entries. RenderMode gets three pairs on the first
    // call, and after a second call the table still holds three.
    if (!t.empty()) return;
    for (auto& [n, v] : names) t.emplace_back(n, v);
}

// Each string is spelled exactly like its enumerator. A new enumerator in one of these enums needs
// a pair here too, because nothing derives the names from the enum itself.
void RegisterEnumNames() {
    Names<RenderMode>({{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay}, {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                       {"WorldSpace", RenderMode::WorldSpace}});
    Names<ScaleMode>({{"ConstantPixelSize", ScaleMode::ConstantPixelSize}, {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize},
                      {"ConstantPhysicalSize", ScaleMode::ConstantPhysicalSize}});
    Names<ScreenMatchMode>({{"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight}, {"Expand", ScreenMatchMode::Expand},
                            {"Shrink", ScreenMatchMode::Shrink}});
    Names<ImageType>({{"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced}, {"Tiled", ImageType::Tiled}, {"Filled", ImageType::Filled}});
    Names<FillMethod>({{"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical}, {"Radial90", FillMethod::Radial90},
                       {"Radial180", FillMethod::Radial180}, {"Radial360", FillMethod::Radial360}});
    Names<TextAnchor>({{"UpperLeft", TextAnchor::UpperLeft}, {"UpperCenter", TextAnchor::UpperCenter}, {"UpperRight", TextAnchor::UpperRight},
                       {"MiddleLeft", TextAnchor::MiddleLeft}, {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
                       {"LowerLeft", TextAnchor::LowerLeft}, {"LowerCenter", TextAnchor::LowerCenter}, {"LowerRight", TextAnchor::LowerRight}});
    Names<LineType>({{"SingleLine", LineType::SingleLine}, {"MultiLineSubmit", LineType::MultiLineSubmit},
                     {"MultiLineNewline", LineType::MultiLineNewline}});
    Names<FontStyle>({{"Normal", FontStyle::Normal}, {"Bold", FontStyle::Bold}, {"Italic", FontStyle::Italic}, {"BoldAndItalic", FontStyle::BoldAndItalic}});
    Names<MovementType>({{"Unrestricted", MovementType::Unrestricted}, {"Elastic", MovementType::Elastic}, {"Clamped", MovementType::Clamped}});
    // UpperLeft and three more corner names also stand in the TextAnchor list. They do not clash,
    // since Names works on a separate table for each enum type.
    Names<GridCorner>({{"UpperLeft", GridCorner::UpperLeft}, {"UpperRight", GridCorner::UpperRight}, {"LowerLeft", GridCorner::LowerLeft},
                       {"LowerRight", GridCorner::LowerRight}});
    Names<GridAxis>({{"Horizontal", GridAxis::Horizontal}, {"Vertical", GridAxis::Vertical}});
    Names<GridConstraint>({{"Flexible", GridConstraint::Flexible}, {"FixedColumnCount", GridConstraint::FixedColumnCount},
                           {"FixedRowCount", GridConstraint::FixedRowCount}});
    Names<FitMode>({{"Unconstrained", FitMode::Unconstrained}, {"MinSize", FitMode::MinSize}, {"PreferredSize", FitMode::PreferredSize}});
}

// Adds the same eight fields to the horizontal and the vertical group, so the two cannot drift
// apart in the names they accept. T must have a member for each of them, or the call does not
// compile.
template <class T>
void HvFields(TypeBuilder<T> b) {
    b.Field("padding", &T::padding)
        .Field("childAlignment", &T::childAlignment)
        .Field("spacing", &T::spacing)
        .Field("childForceExpandWidth", &T::childForceExpandWidth)
        .Field("childForceExpandHeight", &T::childForceExpandHeight)
        .Field("childControlWidth", &T::childControlWidth)
        .Field("childControlHeight", &T::childControlHeight)
        .Field("reverseArrangement", &T::reverseArrangement);
}

}  // namespace

// Only the enum step guards itself against a repeat; the type registrations and the sprite loader
// are issued again on each call.
void RegisterUiTypes() {
    // Runs first, so that the names are in place before types with enum fields, such as Canvas
    // with renderMode, are registered.
    RegisterEnumNames();
    TypeRegistry::Register<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("pivot", &RectTransform::pivot);
    TypeRegistry::Register<Canvas>("Canvas")
        .Field("renderMode", &Canvas::renderMode)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("scaleFactor", &Canvas::scaleFactor)
        .Field("worldCamera", &Canvas::worldCamera);
    TypeRegistry::Register<CanvasScaler>("CanvasScaler")
        .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit);
    TypeRegistry::Register<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    // Registered without fields of its own: the name alone makes the type known.
    TypeRegistry::Register<RectMask2D>("RectMask2D");
    TypeRegistry::Register<Mask>("Mask").Field("showMaskGraphic", &Mask::showMaskGraphic);

    // color and raycastTarget are listed only here. Image, RawImage and Text name Graphic as their
    // base and do not repeat them, so a field common to all graphics belongs in this line.
    TypeRegistry::Register<Graphic>("Graphic").Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
    TypeRegistry::Register<Image, Graphic>("Image")
        .Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect)
        .Method("SetNativeSize", &Image::SetNativeSize);
    TypeRegistry::Register<RawImage, Graphic>("RawImage").Field("texture", &RawImage::texture).Field("uvRect", &RawImage::uvRect);
    TypeRegistry::Register<Text, Graphic>("Text")
        .Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("fontStyle", &Text::fontStyle)
        .Field("alignment", &Text::alignment)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("supportRichText", &Text::supportRichText);

    // Button and Toggle name this type as their base, which is why neither lists interactable or
    // targetGraphic again.
    TypeRegistry::Register<Selectable>("Selectable")
        .Field("interactable", &Selectable::interactable)
        .Field("targetGraphic", &Selectable::targetGraphic);
    TypeRegistry::Register<Button, Selectable>("Button").Field("onClick", &Button::onClick).Method("Press", &Button::Press);
    // isOn is reached in two ways: as a plain field, which points straight at the member, and
    // through the method SetIsOn. A method called by name gets its argument as text, so the lambda
    // turns it into a bool before it calls the toggle.
    TypeRegistry::Register<Toggle, Selectable>("Toggle")
        .Field("isOn", &Toggle::isOn)
        .Field("group", &Toggle::group)
        .Field("graphic", &Toggle::graphic)
        .Field("onValueChanged", &Toggle::onValueChanged)
        .Method("SetIsOn", std::function<void(Toggle&, const std::string&)>([](Toggle& t, const std::string& a) { t.SetIsOn(ArgumentToBool(a)); }));
    // InputField and EventTrigger register themselves, so a change to their fields or methods is
    // made in their own Register functions.
    InputField::Register();
    EventTrigger::Register();
    // The lambda takes the text argument only to fit the registered signature and ignores it; any
    // argument leads to the same call.
    TypeRegistry::Register<ToggleGroup>("ToggleGroup")
        .Field("allowSwitchOff", &ToggleGroup::allowSwitchOff)
        .Method("SetAllTogglesOff", std::function<void(ToggleGroup&, const std::string&)>([](ToggleGroup& g, const std::string&) { g.SetAllTogglesOff(); }));
    TypeRegistry::Register<ScrollRect>("ScrollRect")
        .Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("movementType", &ScrollRect::movementType)
        .Field("elasticity", &ScrollRect::elasticity)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("scrollSensitivity", &ScrollRect::scrollSensitivity)
        .Field("onValueChanged", &ScrollRect::onValueChanged);

    TypeRegistry::Register<LayoutElement>("LayoutElement")
        .Field("ignoreLayout", &LayoutElement::ignoreLayout)
        .Field("minWidth", &LayoutElement::minWidth)
        .Field("minHeight", &LayoutElement::minHeight)
        .Field("preferredWidth", &LayoutElement::preferredWidth)
        .Field("preferredHeight", &LayoutElement::preferredHeight)
        .Field("flexibleWidth", &LayoutElement::flexibleWidth)
        .Field("flexibleHeight", &LayoutElement::flexibleHeight);
    HvFields(TypeRegistry::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup"));
    HvFields(TypeRegistry::Register<VerticalLayoutGroup>("VerticalLayoutGroup"));
    // Shares only padding, childAlignment and spacing with the list in HvFields, so it has a chain
    // of its own.
    TypeRegistry::Register<GridLayoutGroup>("GridLayoutGroup")
        .Field("padding", &GridLayoutGroup::padding)
        .Field("childAlignment", &GridLayoutGroup::childAlignment)
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("startCorner", &GridLayoutGroup::startCorner)
        .Field("startAxis", &GridLayoutGroup::startAxis)
        .Field("constraint", &GridLayoutGroup::constraint)
        .Field("constraintCount", &GridLayoutGroup::constraintCount);
    TypeRegistry::Register<ContentSizeFitter>("ContentSizeFitter")
        .Field("horizontalFit", &ContentSizeFitter::horizontalFit)
        .Field("verticalFit", &ContentSizeFitter::verticalFit);

    // A request for a Sprite is answered by loading the Texture2D at the same path and wrapping
    // it. The result travels as shared_ptr<void>, so the type index it is registered under is all
    // that tells a caller what to cast it back to. The lambda captures nothing and can outlive
    // this function.
    Resources::RegisterLoader(std::type_index(typeid(Sprite)), [](const std::string& path) -> std::shared_ptr<void> {
        // The cast is not checked at run time; it relies on the loader for Texture2D returning
        // exactly that type. A null result stays null through the cast.
        auto tex = std::static_pointer_cast<Texture2D>(Resources::LoadOfType(std::type_index(typeid(Texture2D)), path));
        // A missing texture becomes a null sprite, so the caller sees the failure instead of a
        // sprite without a texture.
        if (!tex) return nullptr;
        auto s = Sprite::Create(tex);
        // The name is the whole path as requested: "ui/icons/star" gives "ui/icons/star", not
        // "star".
        s->name = path;
        return s;
    });
}

}  // namespace platform::ui
