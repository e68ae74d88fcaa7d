/*
 * Loads lists of named image effects from JSON and runs them over a picture. The registered loader
 * finds and parses the file and passes it to FromJson, which builds a complete profile or returns
 * null with a reason. Apply later maps each enabled effect to its shader, sets the stored
 * parameters on a new material and blits in place, so list order matters: each effect sees the
 * output of the one before.
 */
#include "platform/render/PostProcessing.h"

#include <fstream>
#include <set>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/TypeRegistry.h"
#include "platform/assets/Material.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Renderer.h"

namespace platform {

std::string PostProcessingProfile::EffectShader(const std::string& effect) {
    // An effect needs an entry here to be drawn. FromJson does not check names against this list,
    // so a profile with an unknown effect still loads and Apply skips that entry.
    if (effect == "SilhouetteOutline") return "Hidden/PostProcessing/SilhouetteOutline";
    if (effect == "ColorAdjust") return "Hidden/PostProcessing/ColorAdjust";
    return "";
}

std::shared_ptr<PostProcessingProfile> PostProcessingProfile::FromJson(const nlohmann::json& j, std::string* why) {
    auto fail = [why](const std::string& w) {
        if (why) *why = w;
        return std::shared_ptr<PostProcessingProfile>();
    };
    if (!j.is_object() || j.value("type", "") != "PostProcessingProfile") return fail("not a post-processing profile");
    if (!j.contains("effects") || !j["effects"].is_array()) return fail("the profile has no effect list");
    auto p = std::make_shared<PostProcessingProfile>();
    p->name = j.value("name", "");
    for (const auto& e : j["effects"]) {
        if (!e.is_object() || !e.contains("effect") || !e["effect"].is_string()) return fail("an effect has no name");
        PostProcessEffect fx;
        fx.effect = e["effect"].get<std::string>();
        fx.enabled = e.value("enabled", true);
        if (e.contains("params") && e["params"].is_object())
            for (const auto& [k, v] : e["params"].items()) {
                if (v.is_number()) {
                    fx.floats[k] = v.get<float>();
                } else if (v.is_array() && !v.empty() && v.size() <= 4) {
                    // Components that are absent or not numbers keep these defaults: [0.5, 0.2]
                    // becomes (0.5, 0.2, 0, 1), and a three-part colour gets alpha 1.
                    glm::vec4 vec(0, 0, 0, 1);
                    for (size_t i = 0; i < v.size(); ++i)
                        if (v[i].is_number()) vec[static_cast<int>(i)] = v[i].get<float>();
                    fx.vectors[k] = vec;
                } else {
                    // One bad parameter rejects the whole profile, including effects already read.
                    // Booleans, strings, empty arrays and arrays of more than four entries end
                    // here.
                    return fail("parameter \"" + k + "\" of " + fx.effect + " is neither a number nor a vector");
                }
            }
        p->effects.push_back(std::move(fx));
    }
    return p;
}

bool PostProcessingBehaviour::Apply(RenderTexture& image) const {
    if (!profile) return true;
    if (!RenderDevice::Acquire()) return false;
    // Shared by all behaviours for the whole run, so an unknown name is logged once even when
    // several cameras use it every frame.
    static std::set<std::string> warned;
    for (const auto& fx : profile->effects) {
        if (!fx.enabled) continue;
        const std::string shader = PostProcessingProfile::EffectShader(fx.effect);
        if (shader.empty()) {
            if (warned.insert(fx.effect).second) Log::Warning("Post-processing: unknown effect \"" + fx.effect + "\" skipped");
            continue;
        }
        // A new material for each effect keeps parameters from carrying over to the next one.
        Material m(shader);
        for (const auto& [k, v] : fx.floats) m.SetFloat(k, v);
        for (const auto& [k, v] : fx.vectors) m.SetVector(k, v);
        // Stops at the first failed blit; effects already applied stay in the image.
        if (!GpuRenderer::Blit(image, &image, &m)) return false;
    }
    return true;
}

void RegisterPostProcessingTypes() {
    TypeRegistry::Register<PostProcessingBehaviour>("PostProcessingBehaviour").Field("profile", &PostProcessingBehaviour::profile);
    Resources::RegisterLoader(std::type_index(typeid(PostProcessingProfile)), [](const std::string& path) -> std::shared_ptr<void> {
        const std::string file = Resources::FindFile(path, {".json"});
        if (file.empty()) return nullptr;
        std::ifstream in(file, std::ios::binary);
        // With exceptions turned off, malformed text yields a discarded value. That is not an
        // object, so FromJson refuses it and the warning below is logged.
        const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        std::string why;
        auto p = PostProcessingProfile::FromJson(j, &why);
        if (!p) {
            Log::Warning("Resource \"" + path + "\" is not a post-processing profile: " + why);
            return nullptr;
        }
        // A profile without a name of its own takes its resource path.
        if (p->name.empty()) p->name = path;
        return p;
    });
}

}  // namespace platform
