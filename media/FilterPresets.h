#pragma once
// Camera filter presets: 27 vintage looks and 3 lo-fi palettes, each a filter of the platform's kit that
// chooses its look when it starts (after the base filter's own start), so a lo-fi preset shows its palette,
// not the kit's default PavanzA, from its first drawn frame.
//
// Host texts name a filter as "PhotoFilters.<class>" (the namespace word below, a point, the class): the
// presets of the table, and the developer keys' effects "PhotoFilters.ComicBook" and "Bloom" (the second
// pack's bloom, which has no namespace). The lookup is this fixed registry only: no other type of the
// system can be made from a host text; any other name (a bare preset class, "", a system type) finds nothing.
//
// GetGifData: a component with no behaviour. EffectController: the developer harness that puts filters on
// the scene's main camera (keys O bloom, I comic book, H LoFiPaletteFinlalA, C none).
#include <functional>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/render/CameraFilters.h"

namespace PhotoFilters {

inline constexpr const char* kNamespace = "PhotoFilters";

// Presets: one class per look.
#define PHOTO_VINTAGE_PRESET(Name, Look)                                 \
    class Name : public platform::FastVintageFilter {                    \
    public:                                                              \
        void Start() override {                                          \
            platform::FastVintageFilter::Start();                        \
            Filter = platform::VintageLook::Look;                        \
        }                                                                \
    };
#define PHOTO_LOFI_PRESET(Name, Palette_)                                \
    class Name : public platform::LoFiPaletteFilter {                    \
    public:                                                              \
        void Start() override {                                          \
            platform::LoFiPaletteFilter::Start();                        \
            Palette = platform::LoFiPalette::Palette_;                   \
        }                                                                \
    };

PHOTO_VINTAGE_PRESET(InsF1977, F1977)
PHOTO_VINTAGE_PRESET(InsAden, Aden)
PHOTO_VINTAGE_PRESET(InsAmaro, Amaro)
PHOTO_VINTAGE_PRESET(InsBrannan, Brannan)
PHOTO_VINTAGE_PRESET(InsCrema, Crema)
PHOTO_VINTAGE_PRESET(InsEarlybird, Earlybird)
PHOTO_VINTAGE_PRESET(InsHefe, Hefe)
PHOTO_VINTAGE_PRESET(InsHudson, Hudson)
PHOTO_VINTAGE_PRESET(InsInkwell, Inkwell)
PHOTO_VINTAGE_PRESET(InsJuno, Juno)
PHOTO_VINTAGE_PRESET(InsKelvin, Kelvin)
PHOTO_VINTAGE_PRESET(InsLark, Lark)
PHOTO_VINTAGE_PRESET(InsLoFi, LoFi)
PHOTO_VINTAGE_PRESET(InsLudwig, Ludwig)
PHOTO_VINTAGE_PRESET(InsMayfair, Mayfair)
PHOTO_VINTAGE_PRESET(InsNashville, Nashville)
PHOTO_VINTAGE_PRESET(InsPerpetua, Perpetua)
PHOTO_VINTAGE_PRESET(InsReyes, Reyes)
PHOTO_VINTAGE_PRESET(InsRise, Rise)
PHOTO_VINTAGE_PRESET(InsSierra, Sierra)
PHOTO_VINTAGE_PRESET(InsSlumber, Slumber)
PHOTO_VINTAGE_PRESET(InsSutro, Sutro)
PHOTO_VINTAGE_PRESET(InsToaster, Toaster)
PHOTO_VINTAGE_PRESET(InsValencia, Valencia)
PHOTO_VINTAGE_PRESET(InsWalden, Walden)
PHOTO_VINTAGE_PRESET(InsWillow, Willow)
PHOTO_VINTAGE_PRESET(InsXProII, XProII)
PHOTO_LOFI_PRESET(LoFiPaletteFinlalA, FinlalA)
PHOTO_LOFI_PRESET(LoFiPalettePavanzA, PavanzA)
PHOTO_LOFI_PRESET(LoFiPalettePavanzB, PavanzB)

#undef PHOTO_VINTAGE_PRESET
#undef PHOTO_LOFI_PRESET

class FilterRegistry {
public:
    using Maker = std::function<platform::Component*(platform::GameObject&)>;
    // The maker of a registered full name, or null.
    static const Maker* Find(const std::string& fullName);
    // Every registered full name, presets first in table order.
    static std::vector<std::string> Names();
    // Adds the named filter to `target` and returns it; null (logged as an error) for an unknown name or
    // no target.
    static platform::Component* AddTo(platform::GameObject* target, const std::string& fullName);
};

}  // namespace PhotoFilters

class GetGifData : public platform::Component {
public:
    void Start() override {}
    void Update() override {}
};

class EffectController : public platform::Component {
public:
    platform::Ref<platform::Component> mLastFilterComponet;

    // Destroys the filter added last, then adds the named one (FilterRegistry) to the main camera's object.
    void AddEffectWithName(const std::string& strEffectName);
    void ClearDoubleUser() {}
    void Update() override;

    static void Register();
};
