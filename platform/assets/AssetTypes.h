#pragma once
// The asset kinds that carry plain data: text, JSON data, audio bytes, and a 3D template (a glTF model).
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Object.h"
#include "platform/assets/Asset.h"
#include "platform/assets/Model.h"

namespace platform {

struct DecodedAudio;

class TextAsset : public Asset {
public:
    AssetKind kind() const override { return AssetKind::TextAsset; }
    std::string text;  // the file's bytes as they are (UTF-8 expected, not checked)
    void Destroy() override {
        Asset::Destroy();
        text = {};
    }
};

class JsonAsset : public Asset {
public:
    AssetKind kind() const override { return AssetKind::Json; }
    nlohmann::json data;
    std::string text;
    void Destroy() override {
        Asset::Destroy();
        data = nullptr;
        text = {};
    }
};

// Encoded audio as shipped ("wav", "mp3", "ogg", ... from the file's extension); the audio service decodes.
class AudioClip : public Asset {
public:
    AssetKind kind() const override { return AssetKind::AudioClip; }
    std::string format;
    std::vector<uint8_t> bytes;
    // The samples, decoded by the audio service on first play; a recording clip (Microphone) is made with
    // them and written in place. `decodeError` keeps why decoding failed, so it is tried once.
    std::shared_ptr<DecodedAudio> decoded;
    std::string decodeError;
    void Destroy() override {
        Asset::Destroy();
        bytes = {};
        decoded.reset();
    }
};

// An object template as loaded: the neutral model. Destroying it destroys its meshes, materials' textures
// and clips too, so objects built from it see dead data rather than freed memory.
class ModelAsset : public Asset {
public:
    AssetKind kind() const override { return AssetKind::GameObject; }
    Model model;
    // The off-scene object template built from the model on first use (null when it cannot be built or the
    // asset is destroyed). Copy it into a scene with Instantiate.
    std::shared_ptr<GameObject> Template();
    void Destroy() override;
    // The pack this model came from, if any: names in its template's components resolve against it.
    std::weak_ptr<class AssetPack> pack;

private:
    std::shared_ptr<GameObject> template_;
};

}  // namespace platform
