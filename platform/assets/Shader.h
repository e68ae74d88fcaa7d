#pragma once
// Shaders by name. The renderer registers the shaders it can draw (with their sources); materials refer to a
// shader by name only, so content may name a shader that this build does not have.
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct Shader {
    std::string name;
    std::string vertexSource;
    std::string fragmentSource;
    // Property names the shader reads, for tools and checks; not enforced on materials.
    std::vector<std::string> properties;
};

class ShaderRegistry {
public:
    // Adds or replaces the shader under its name.
    static void Register(Shader shader);
    // The registered shader, or null.
    static std::shared_ptr<const Shader> Find(const std::string& name);
    // Like Find, but logs a warning the first time an unknown name is asked for (once per name).
    static std::shared_ptr<const Shader> FindOrWarn(const std::string& name);
    static std::vector<std::string> Names();
    // Drops every shader and the set of names already warned about (tests).
    static void Clear();
};

}  // namespace platform
