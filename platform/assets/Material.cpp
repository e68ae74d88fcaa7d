/*
 * Stores a material's shader name and its properties in one map per kind, keyed by property name.
 * Every change made through a setter or assignment also raises a version number, which is how a
 * user of the material notices it. The shader itself is not held: it is looked up by name in the
 * registry when asked for, so an unregistered name can be stored like any other.
 */
#include "platform/assets/Material.h"

namespace platform {

Material::Material(std::string shaderName) { SetShaderName(shaderName); }

// The Asset base is built afresh and only the name is carried over. The version is not copied
// either; the new material starts its own count at 1.
Material::Material(const Material& other)
    : Asset(),
      shaderName_(other.shaderName_),
      floats_(other.floats_),
      colors_(other.colors_),
      vectors_(other.vectors_),
      textures_(other.textures_),
      renderTextures_(other.renderTextures_) {
    name = other.name;
}

Material& Material::operator=(const Material& other) {
    // Self-assignment changes nothing, so the version stays as it is.
    if (this == &other) return *this;
    name = other.name;
    shaderName_ = other.shaderName_;
    floats_ = other.floats_;
    colors_ = other.colors_;
    vectors_ = other.vectors_;
    textures_ = other.textures_;
    renderTextures_ = other.renderTextures_;
    // Raised, not copied: if both materials were at version 5, copying the number would make the
    // new contents look unchanged to anyone who remembered 5.
    ++version_;
    return *this;
}

void Material::SetShaderName(const std::string& shaderName) {
    shaderName_ = shaderName;
    ++version_;
    // The lookup is made only for its warning, and its result is dropped. An empty name means no
    // shader was chosen and is not reported.
    if (!shaderName.empty()) ShaderRegistry::FindOrWarn(shaderName);
}

std::shared_ptr<const Shader> Material::shader() const { return ShaderRegistry::Find(shaderName_); }

void Material::SetFloat(const std::string& property, float v) {
    floats_[property] = v;
    ++version_;
}
float Material::GetFloat(const std::string& property) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
}
void Material::SetColor(const std::string& property, glm::vec4 rgba) {
    colors_[property] = rgba;
    ++version_;
}
glm::vec4 Material::GetColor(const std::string& property) const {
    auto it = colors_.find(property);
    return it == colors_.end() ? glm::vec4(0) : it->second;
}
void Material::SetVector(const std::string& property, glm::vec4 v) {
    vectors_[property] = v;
    ++version_;
}
glm::vec4 Material::GetVector(const std::string& property) const {
    auto it = vectors_.find(property);
    return it == vectors_.end() ? glm::vec4(0) : it->second;
}
void Material::SetTexture(const std::string& property, std::shared_ptr<Texture2D> tex) {
    // A null texture still leaves an entry, so HasProperty reports true for it although GetTexture
    // returns null.
    textures_[property] = std::move(tex);
    ++version_;
}
std::shared_ptr<Texture2D> Material::GetTexture(const std::string& property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second;
}
void Material::SetRenderTexture(const std::string& property, std::shared_ptr<RenderTexture> target) {
    // Null removes the entry, unlike SetTexture, so this map holds no null targets.
    if (target) renderTextures_[property] = std::move(target);
    else renderTextures_.erase(property);
    ++version_;
}
std::shared_ptr<RenderTexture> Material::GetRenderTexture(const std::string& property) const {
    auto it = renderTextures_.find(property);
    return it == renderTextures_.end() ? nullptr : it->second;
}
bool Material::HasProperty(const std::string& property) const {
    // Render targets don't count: a name set only through SetRenderTexture is reported as missing.
    return floats_.count(property) || colors_.count(property) || vectors_.count(property) ||
           textures_.count(property);
}

}  // namespace platform
