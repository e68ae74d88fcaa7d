#pragma once
// What the server-list grids call in components that other screens provide: the colour palette of a
// feature page. A component takes part by implementing the interface; a page without one skips the call.
#include <vector>

#include "avatar/AssetType.h"
#include "platform/Math.h"
#include "platform/Object.h"

// A feature page's colour palette.
class IFeatureColorPalette {
public:
    virtual ~IFeatureColorPalette() = default;
    // Removes every colour cell.
    virtual void Clear() = 0;
    // Replaces the cells with one per colour (none empties the palette and hides its background).
    virtual void CreateColorWithColors(const std::vector<platform::Color32>& colors, Tavimo::Resources::AssetType type) = 0;
};

// The first active-or-not component implementing I on `root` or below it, in hierarchy order; null if none.
template <class I>
I* FindImplementation(const platform::GameObject* root) {
    if (!root) return nullptr;
    for (auto& c : root->components())
        if (!c->IsDestroyed())
            if (auto* i = dynamic_cast<I*>(c.get())) return i;
    for (int k = 0; k < root->transform().childCount(); ++k)
        if (I* i = FindImplementation<I>(root->transform().GetChild(k)->gameObject())) return i;
    return nullptr;
}
