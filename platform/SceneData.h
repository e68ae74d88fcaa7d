#pragma once
// Scene data and object templates: JSON read through the component registry.
//
// {"objects": [ {"name": "Home", "id": 1, "active": true, "layer": 0, "tag": "Untagged",
//                "position": [0,0,0], "rotation": [0,0,0] (Euler degrees) or [x,y,z,w], "scale": [1,1,1],
//                "components": [ {"type": "Home", "id": 2, "enabled": true, "fields": {"field": value}} ],
//                "children": [ ...objects... ] } ] }
//
// "id" values are local to the file; fields refer to objects and components with {"ref": id}.
// An unknown component type, field or reference is logged and skipped; the rest still loads.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/TypeRegistry.h"

namespace platform {

class SceneData {
public:
    // Builds the objects of `data` into the active scene (or under `parent`), then runs Awake/OnEnable.
    // Returns the root objects made.
    static std::vector<GameObject*> Instantiate(const Json& data, Transform* parent = nullptr,
                                                const std::string& source = "scene data");
    // Builds the objects into an off-scene template. Data with several roots gets a holder root named
    // after `source`. Null when the data has no objects.
    static std::shared_ptr<GameObject> BuildTemplate(const Json& data, const std::string& source);
    // Reads a JSON file; a missing or malformed file logs an error and gives null.
    static std::shared_ptr<Json> ReadFile(const std::string& path);

    // Resolver of {"asset": ...} values in fields (the asset layer installs it).
    using AssetResolver = std::function<std::shared_ptr<void>(const Json& value, std::type_index type)>;
    static void SetAssetResolver(AssetResolver resolver);
    static const AssetResolver& assetResolver();

    // Debug view: the object tree with each object's components and fields, one line each.
    static std::string DescribeTree(const GameObject& root, int indent = 0);
    static std::string DescribeScenes();
};

}  // namespace platform
