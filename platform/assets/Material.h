#pragma once
// A material: a shader name and named properties of four kinds. A material whose shader is not registered
// keeps its shader name and all its properties (the renderer draws it with a fallback); the unknown name is
// logged once. Copying a Material (copy constructor) makes an independent material with the same values;
// textures are shared, not copied.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Math.h"
#include "platform/assets/Asset.h"
#include "platform/assets/Shader.h"
#include "platform/assets/Texture.h"

namespace platform {

class RenderTexture;

class Material : public Asset {
public:
    Material() = default;
    explicit Material(std::string shaderName);
    Material(const Material& other);
    Material& operator=(const Material& other);
    AssetKind kind() const override { return AssetKind::Material; }

    const std::string& shaderName() const { return shaderName_; }
    void SetShaderName(const std::string& shaderName);
    // The registered shader, or null when this build does not know it.
    std::shared_ptr<const Shader> shader() const;

    // Getters of a missing property give 0, (0,0,0,0), or null.
    void SetFloat(const std::string& property, float v);
    float GetFloat(const std::string& property) const;
    void SetColor(const std::string& property, glm::vec4 rgba);
    void SetColor(const std::string& property, Color c) { SetColor(property, glm::vec4(c.r, c.g, c.b, c.a)); }
    glm::vec4 GetColor(const std::string& property) const;
    void SetVector(const std::string& property, glm::vec4 v);
    glm::vec4 GetVector(const std::string& property) const;
    void SetTexture(const std::string& property, std::shared_ptr<Texture2D> tex);
    std::shared_ptr<Texture2D> GetTexture(const std::string& property) const;
    bool HasProperty(const std::string& property) const;
    // A render target sampled in place of the texture property of the same name (null: back to the texture).
    // A target that was never rendered samples as the property's texture would.
    void SetRenderTexture(const std::string& property, std::shared_ptr<RenderTexture> target);
    std::shared_ptr<RenderTexture> GetRenderTexture(const std::string& property) const;

    // "_Color" and "_MainTex".
    glm::vec4 color() const { return GetColor("_Color"); }
    void SetMainColor(glm::vec4 rgba) { SetColor("_Color", rgba); }
    std::shared_ptr<Texture2D> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture2D> tex) { SetTexture("_MainTex", std::move(tex)); }

    const std::map<std::string, float>& floats() const { return floats_; }
    const std::map<std::string, glm::vec4>& colors() const { return colors_; }
    const std::map<std::string, glm::vec4>& vectors() const { return vectors_; }
    const std::map<std::string, std::shared_ptr<Texture2D>>& textures() const { return textures_; }

    // Bumped on every change, so the renderer knows when to rebind.
    uint64_t version() const { return version_; }

private:
    std::string shaderName_;
    std::map<std::string, float> floats_;
    std::map<std::string, glm::vec4> colors_;
    std::map<std::string, glm::vec4> vectors_;
    std::map<std::string, std::shared_ptr<Texture2D>> textures_;
    std::map<std::string, std::shared_ptr<RenderTexture>> renderTextures_;
    uint64_t version_ = 1;
};

}  // namespace platform
