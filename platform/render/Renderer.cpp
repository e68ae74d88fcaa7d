/*
 * Draws lists of mesh items into a render target and runs full-screen shader passes from one
 * target to another. Both entry points acquire the device, make the shared objects once and free
 * what dead assets left behind, then draw. Render turns items into passes, one per submesh with a
 * material, and draws the opaque ones before the sorted transparent ones; Blit draws one quad.
 * Meshes, textures and programs are uploaded or compiled on first use and cached in one State,
 * where a version number on the asset tells when to upload again. Shader sources come from the
 * registry, while their blend, cull and default settings are kept here by shader name.
 */
#include "platform/render/Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <unordered_map>

#include <glm/gtc/type_ptr.hpp>
#include <nlohmann/json.hpp>

#include "platform/App.h"
#include "platform/Log.h"
#include "platform/render/RenderDevice.h"

namespace platform {

namespace {

constexpr int kMaxActiveShapes = 8;
// Must stay even: each vertex takes two neighbouring texels, and an even width keeps the pair on
// one row.
constexpr int kShapeTexWidth = 2048;

// Locations shared by the vertex arrays and the shader sources. The built-in sources below fix 0
// for position and 2 for UV, so the order here cannot change alone.
enum Attrib : GLuint { kPosition = 0, kNormal, kUV, kColor, kBoneIndex, kBoneWeight };

// GPU objects of one mesh version.
struct MeshGpu {
    GLuint vao = 0;
    // By slot: positions, normals, UVs, colours, bone indices, bone weights, triangle indices. The
    // count 7 is repeated where the buffers are generated and deleted.
    GLuint buffers[7] = {};
    GLuint shapes = 0;  // blend-shape deltas, RGBA32F
    int vertexCount = 0;
    int shapeCount = 0;
    std::vector<std::pair<size_t, GLsizei>> submeshes;  // byte offset, index count
};

struct UniformSlot {
    std::string name;
    GLint location;
    GLenum type;
    int unit;  // texture unit for samplers
};

// A linked shader with its uniform locations. A location of -1 means that the shader does not use
// the uniform; GL ignores a write to -1, so the checks elsewhere only save work.
struct Program {
    GLuint id = 0;
    bool ok = false;
    std::vector<UniformSlot> props;  // uniforms named "_..."
    GLint model = -1, view = -1, proj = -1, skinned = -1, bones = -1, shapeCount = -1, shapeIndex = -1,
          shapeWeight = -1, shapes = -1, lightDir = -1, texel = -1, viewport = -1, vertexCount = -1;
};

// Identifies a program by the shader's address, not its name, so a shader registered again under
// the same name gets a new program. The outline variant is compiled separately.
struct ProgramKey {
    const Shader* shader;
    bool outline;
    bool operator<(const ProgramKey& o) const { return std::tie(shader, outline) < std::tie(o.shader, o.outline); }
};

// Objects whose asset died off the render thread (or while the device was away), freed at the next render.
struct PendingFree {
    std::mutex mutex;
    std::vector<uint32_t> meshes;
    std::vector<uint32_t> textures;
};
PendingFree& Pending() {
    static auto* p = new PendingFree;  // outlives every asset, even at process exit
    return *p;
}
// Handed to the asset as its release callback. It only queues the handle, because GL calls need
// the context to be current on the calling thread.
void ReleaseMeshHandle(uint32_t h) {
    std::lock_guard lock(Pending().mutex);
    Pending().meshes.push_back(h);
}
void ReleaseTextureHandle(uint32_t h) {
    std::lock_guard lock(Pending().mutex);
    Pending().textures.push_back(h);
}

// The renderer's caches and shared objects. Programs and mesh entries live in node-based maps, so
// references to them stay valid while other entries are added.
struct State {
    std::unordered_map<uint32_t, MeshGpu> meshes;
    uint32_t nextMesh = 1;
    std::set<uint32_t> textures;
    std::map<ProgramKey, Program> programs;
    // Without this hold a dropped shader's address could be reused by a new one, which would then
    // find the old program.
    std::vector<std::shared_ptr<const Shader>> keepAlive;  // program keys point into these
    std::map<std::string, ShaderRenderState> shaderStates;
    GLuint white = 0, black = 0, clear = 0, bump = 0;
    GLuint boneTex = 0;
    GLuint quadVao = 0, quadVbo = 0;
    GLuint copyFbo = 0;
    std::shared_ptr<const Shader> fallback, copy;
    std::set<std::string> badMeshes;
    RenderStats stats;
};
State& St() {
    static auto* s = new State;  // never destroyed, like the device it belongs to
    return *s;
}

GLuint MakeSolidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    GLuint t;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    const uint8_t px[4] = {r, g, b, a};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return t;
}

// Stands in for an unknown or blit-only shader on a mesh. Where the material sets neither _MainTex
// nor _Color, BindMaterial supplies white and 1, so the mesh shows plain white.
const char* kFallbackVertex = R"(#version 300 es
layout(location=0) in vec3 a_Position;
layout(location=2) in vec2 a_UV;
uniform mat4 u_Model; uniform mat4 u_View; uniform mat4 u_Proj;
out vec2 v_UV;
void main() { v_UV = a_UV; gl_Position = u_Proj * u_View * u_Model * vec4(a_Position, 1.0); }
)";
const char* kFallbackFragment = R"(#version 300 es
precision mediump float;
in vec2 v_UV;
uniform vec4 _Color; uniform sampler2D _MainTex;
out vec4 o_Color;
void main() { o_Color = texture(_MainTex, v_UV) * _Color; }
)";

void EnsureCommon(State& s) {
    // The white texture doubles as the mark that this already ran.
    if (s.white) return;
    s.white = MakeSolidTexture(255, 255, 255, 255);
    s.black = MakeSolidTexture(0, 0, 0, 255);
    s.clear = MakeSolidTexture(0, 0, 0, 0);
    s.bump = MakeSolidTexture(128, 128, 255, 255);
    glGenTextures(1, &s.boneTex);
    glBindTexture(GL_TEXTURE_2D, s.boneTex);
    // The bone matrices are stored as 32-bit floats, which OpenGL ES 3.0 cannot filter linearly,
    // and the texture has no mipmaps. With the default filters it would be incomplete and sample
    // as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Full-screen quad: clip-space xy, uv.
    const float quad[] = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1};
    glGenVertexArrays(1, &s.quadVao);
    glBindVertexArray(s.quadVao);
    glGenBuffers(1, &s.quadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, s.quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glEnableVertexAttribArray(kUV);
    glVertexAttribPointer(kUV, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
    // The quad has no arrays for normal and colour, so shaders read these constant values instead.
    // They belong to the context, not to the vertex array, which is why MeshFor must use the same
    // constants.
    glVertexAttrib4f(kNormal, 0, 0, 1, 0);
    glVertexAttrib4f(kColor, 1, 1, 1, 1);
    glBindVertexArray(0);
    glGenFramebuffers(1, &s.copyFbo);
    s.fallback = std::make_shared<const Shader>(Shader{"(fallback)", kFallbackVertex, kFallbackFragment, {}});
    // Blit's shader when there is no material, or its shader is not found: the source picture
    // unchanged, with the matrices ignored.
    s.copy = std::make_shared<const Shader>(Shader{"(copy)", R"(#version 300 es
layout(location=0) in vec2 a_Position;
layout(location=2) in vec2 a_UV;
out vec2 v_UV;
void main() { v_UV = a_UV; gl_Position = vec4(a_Position, 0.0, 1.0); }
)",
                                                          R"(#version 300 es
precision mediump float;
in vec2 v_UV; uniform sampler2D _MainTex; out vec4 o_Color;
void main() { o_Color = texture(_MainTex, v_UV); }
)",
                                                          {}});
}

// Frees the GPU objects of dead assets. It must run with the context current and before Render
// collects passes, since those hold pointers into the mesh map.
void DrainPending(State& s) {
    std::vector<uint32_t> meshes, textures;
    {
        // Hold the lock only for the swap, so a thread that is dropping an asset does not wait for
        // GL.
        std::lock_guard lock(Pending().mutex);
        meshes.swap(Pending().meshes);
        textures.swap(Pending().textures);
    }
    for (uint32_t h : meshes) {
        auto it = s.meshes.find(h);
        // The handle is already gone if ReleaseAll came first. Mesh handles are counted up and not
        // given out again, so an old one does not hit a newer mesh.
        if (it == s.meshes.end()) continue;
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(7, it->second.buffers);
        if (it->second.shapes) glDeleteTextures(1, &it->second.shapes);
        s.meshes.erase(it);
    }
    for (uint32_t t : textures)
        if (s.textures.erase(t)) glDeleteTextures(1, &t);
}

// Inserts `defines` after the #version line.
std::string WithDefines(const std::string& src, const std::string& defines) {
    if (defines.empty()) return src;
    auto pos = src.find('\n');
    // GLSL ES wants #version before anything else. "#version 300 es", newline, body becomes the
    // version line, then the defines, then the body; a source without that line gets the defines
    // in front.
    if (src.rfind("#version", 0) != 0 || pos == std::string::npos) return defines + src;
    return src.substr(0, pos + 1) + defines + src.substr(pos + 1);
}

// Returns 0 on failure, with the shader name, the stage and the driver's message in `log`. On
// success the caller owns the shader object and `log` is left as it was.
GLuint CompileStage(GLenum type, const std::string& src, const std::string& name, std::string& log) {
    GLuint sh = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(sh, 1, &p, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048] = {};
        glGetShaderInfoLog(sh, sizeof buf - 1, nullptr, buf);
        log = name + (type == GL_VERTEX_SHADER ? " (vertex): " : " (fragment): ") + buf;
        glDeleteShader(sh);
        return 0;
    }
    return sh;
}

// Finds or builds the program for a shader and variant. The map entry is made before compiling, so
// a failed shader stays cached with ok false: it is logged once and not compiled again on each
// frame. A new shader object or ReleaseAll brings another try.
Program& GetProgram(State& s, const std::shared_ptr<const Shader>& shader, bool outline) {
    ProgramKey key{shader.get(), outline};
    auto it = s.programs.find(key);
    if (it != s.programs.end()) return it->second;
    s.keepAlive.push_back(shader);
    Program& p = s.programs[key];
    std::string defines = outline ? "#define OUTLINE_PASS 1\n" : "";
    std::string log;
    GLuint vs = CompileStage(GL_VERTEX_SHADER, WithDefines(shader->vertexSource, defines), shader->name, log);
    // The fragment stage is skipped once the vertex stage has failed, so `log` keeps the first
    // error.
    GLuint fs = vs ? CompileStage(GL_FRAGMENT_SHADER, WithDefines(shader->fragmentSource, defines), shader->name, log) : 0;
    if (!vs || !fs) {
        Log::Error("Shader \"" + shader->name + "\" does not compile: " + log);
        if (vs) glDeleteShader(vs);
        return p;
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, vs);
    glAttachShader(p.id, fs);
    glLinkProgram(p.id);
    // An attached shader is only marked for deletion here; GL frees it together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048] = {};
        glGetProgramInfoLog(p.id, sizeof buf - 1, nullptr, buf);
        Log::Error("Shader \"" + shader->name + "\" does not link: " + buf);
        glDeleteProgram(p.id);
        p.id = 0;
        return p;
    }
    p.ok = true;
    p.model = glGetUniformLocation(p.id, "u_Model");
    p.view = glGetUniformLocation(p.id, "u_View");
    p.proj = glGetUniformLocation(p.id, "u_Proj");
    p.skinned = glGetUniformLocation(p.id, "u_Skinned");
    p.bones = glGetUniformLocation(p.id, "u_Bones");
    p.shapeCount = glGetUniformLocation(p.id, "u_ShapeCount");
    p.shapeIndex = glGetUniformLocation(p.id, "u_ShapeIndex");
    p.shapeWeight = glGetUniformLocation(p.id, "u_ShapeWeight");
    p.shapes = glGetUniformLocation(p.id, "u_Shapes");
    p.lightDir = glGetUniformLocation(p.id, "u_LightDir");
    p.texel = glGetUniformLocation(p.id, "u_TexelSize");
    p.viewport = glGetUniformLocation(p.id, "u_ViewportSize");
    p.vertexCount = glGetUniformLocation(p.id, "u_VertexCount");
    // glUniform calls act on the program in use, so this has to come before the sampler units are
    // set.
    glUseProgram(p.id);
    // Units are fixed per program at link time: a shader with _MainTex and one more sampler has
    // them on units 2 and 3. BindMaterial relies on these numbers and only binds textures.
    int unit = 2;  // 0: bones, 1: blend shapes
    if (p.bones >= 0) glUniform1i(p.bones, 0);
    if (p.shapes >= 0) glUniform1i(p.shapes, 1);
    GLint count = 0;
    glGetProgramiv(p.id, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(p.id, i, sizeof name, &len, &size, &type, name);
        std::string n(name, len);
        // The leading underscore separates material properties from the renderer's own u_
        // uniforms, whose locations were fetched above.
        if (n.empty() || n[0] != '_') continue;
        UniformSlot slot{n, glGetUniformLocation(p.id, name), type, -1};
        if (type == GL_SAMPLER_2D) {
            slot.unit = unit++;
            glUniform1i(slot.location, slot.unit);
        }
        p.props.push_back(slot);
    }
    return p;
}

GLuint DefaultTexture(const State& s, const std::string& kind) {
    if (kind == "black") return s.black;
    if (kind == "clear") return s.clear;
    if (kind == "bump") return s.bump;
    return s.white;
}

// Gives the GL texture of an asset, uploading it when it is new or its version has changed.
// Returns 0 when the asset is missing, dead, empty or has a pixel buffer of the wrong size;
// BindMaterial then takes the default. An upload binds to whichever unit is active.
GLuint TextureFor(State& s, Texture2D* tex) {
    if (!tex || !tex->alive() || tex->width() <= 0 || tex->height() <= 0 ||
        tex->pixels().size() != static_cast<size_t>(tex->width()) * tex->height() * 4)
        return 0;
    auto& slot = tex->gpu;
    if (slot.handle && slot.uploadedVersion == tex->version() && s.textures.count(slot.handle)) return slot.handle;
    if (slot.handle && !s.textures.count(slot.handle)) slot.handle = 0;  // freed by ReleaseAll
    if (!slot.handle) {
        GLuint t;
        glGenTextures(1, &t);
        slot.handle = t;
        slot.release = ReleaseTextureHandle;
        s.textures.insert(t);
    }
    glBindTexture(GL_TEXTURE_2D, slot.handle);
    // GL's first row is the bottom one; the asset's first row is the top.
    const int w = tex->width(), h = tex->height();
    std::vector<uint8_t> flipped(tex->pixels().size());
    // With a height of 4, GL row 0 is filled from asset row 3 and GL row 3 from asset row 0.
    for (int y = 0; y < h; ++y)
        std::copy_n(tex->pixels().data() + static_cast<size_t>(h - 1 - y) * w * 4, static_cast<size_t>(w) * 4,
                    flipped.data() + static_cast<size_t>(y) * w * 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    // The minifying filter below reads mipmaps, so they must be rebuilt after each new base image
    // or the smaller levels would show the old one.
    glGenerateMipmap(GL_TEXTURE_2D);
    const GLint wrap = tex->wrapMode == TextureWrapMode::Clamp    ? GL_CLAMP_TO_EDGE
                       : tex->wrapMode == TextureWrapMode::Mirror ? GL_MIRRORED_REPEAT
                                                                  : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    slot.uploadedVersion = tex->version();
    ++s.stats.textureUploads;
    return slot.handle;
}

template <class T>
void Upload(GLuint buffer, const std::vector<T>& data, GLuint attrib, int components) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, data.size() * sizeof(T), data.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(attrib);
    glVertexAttribPointer(attrib, components, GL_FLOAT, GL_FALSE, 0, nullptr);
}

// Gives the GPU copy of a mesh, building or refreshing it when its version has moved on. Null
// means it cannot be drawn. The pointer stays valid while other meshes are added, until the entry
// is erased by DrainPending or ReleaseAll.
MeshGpu* MeshFor(State& s, Mesh& mesh) {
    if (!mesh.alive()) return nullptr;
    auto& slot = mesh.gpu;
    auto it = slot.handle ? s.meshes.find(slot.handle) : s.meshes.end();
    if (it != s.meshes.end() && slot.uploadedVersion == mesh.version()) return &it->second;
    std::string why;
    if (!mesh.Validate(&why)) {
        // Logged once per mesh name, since a broken mesh would otherwise report on each frame;
        // ReleaseAll forgets the names.
        if (s.badMeshes.insert(mesh.name).second) Log::Error("Mesh \"" + mesh.name + "\" cannot be drawn: " + why);
        return nullptr;
    }
    // Also reached by a mesh that still carries a handle from before ReleaseAll; it simply gets a
    // new one. A refresh keeps the vertex array and buffers and only replaces their contents.
    if (it == s.meshes.end()) {
        slot.handle = s.nextMesh++;
        slot.release = ReleaseMeshHandle;
        it = s.meshes.emplace(slot.handle, MeshGpu{}).first;
        glGenVertexArrays(1, &it->second.vao);
        glGenBuffers(7, it->second.buffers);
    }
    MeshGpu& g = it->second;
    const size_t n = mesh.vertices.size();
    g.vertexCount = static_cast<int>(n);
    glBindVertexArray(g.vao);
    Upload(g.buffers[0], mesh.vertices, kPosition, 3);
    // An optional array counts only when it has one entry per vertex. Otherwise the attribute is
    // switched off, as an earlier version of the mesh may have enabled it, and the shader reads
    // the constant.
    if (mesh.normals.size() == n) Upload(g.buffers[1], mesh.normals, kNormal, 3);
    else glDisableVertexAttribArray(kNormal), glVertexAttrib4f(kNormal, 0, 0, 1, 0);
    if (mesh.uv.size() == n) Upload(g.buffers[2], mesh.uv, kUV, 2);
    else glDisableVertexAttribArray(kUV), glVertexAttrib4f(kUV, 0, 0, 0, 1);
    if (mesh.colors.size() == n) Upload(g.buffers[3], mesh.colors, kColor, 4);
    else glDisableVertexAttribArray(kColor), glVertexAttrib4f(kColor, 1, 1, 1, 1);
    if (mesh.boneWeights.size() == n) {
        std::vector<glm::vec4> idx(n), w(n);
        for (size_t i = 0; i < n; ++i) {
            const auto& b = mesh.boneWeights[i];
            idx[i] = glm::vec4(b.boneIndex[0], b.boneIndex[1], b.boneIndex[2], b.boneIndex[3]);
            w[i] = glm::vec4(b.weight[0], b.weight[1], b.weight[2], b.weight[3]);
        }
        Upload(g.buffers[4], idx, kBoneIndex, 4);
        Upload(g.buffers[5], w, kBoneWeight, 4);
    } else {
        glDisableVertexAttribArray(kBoneIndex);
        glVertexAttrib4f(kBoneIndex, 0, 0, 0, 0);
        glDisableVertexAttribArray(kBoneWeight);
        // Without weights a vertex hangs wholly on bone 0, so weights still add up to 1.
        glVertexAttrib4f(kBoneWeight, 1, 0, 0, 0);
    }
    std::vector<uint32_t> indices;
    g.submeshes.clear();
    for (const auto& sub : mesh.submeshes) {
        // glDrawElements wants a byte offset. Submeshes of 6 and 3 indices give (0, 6) and (24,
        // 3), as each index takes 4 bytes.
        g.submeshes.emplace_back(indices.size() * sizeof(uint32_t), static_cast<GLsizei>(sub.size()));
        indices.insert(indices.end(), sub.begin(), sub.end());
    }
    // The index buffer binding is part of the vertex array, so this must happen before the array
    // is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.buffers[6]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint32_t), indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    // Blend shapes: texel (shape * n + vertex) * 2 holds the position delta, +1 the normal delta.
    g.shapeCount = mesh.blendShapeCount();
    if (g.shapeCount > 0) {
        const size_t texels = static_cast<size_t>(g.shapeCount) * n * 2;
        // Rounds up to whole rows. Two shapes of 1000 vertices need 4000 texels, so 2 rows; the
        // unused end stays zero.
        const int rows = static_cast<int>((texels + kShapeTexWidth - 1) / kShapeTexWidth);
        std::vector<float> data(static_cast<size_t>(rows) * kShapeTexWidth * 4, 0.0f);
        for (int sIdx = 0; sIdx < g.shapeCount; ++sIdx) {
            const auto& shape = mesh.blendShapes[sIdx];
            for (size_t v = 0; v < n; ++v) {
                // With 1000 vertices, vertex 30 of shape 1 starts at texel 2060, which is row 1,
                // column 12. Missing deltas keep the zeros the buffer was filled with, so they
                // move nothing.
                const size_t t = (sIdx * n + v) * 2;
                if (v < shape.deltaVertices.size()) std::copy_n(&shape.deltaVertices[v].x, 3, &data[t * 4]);
                if (v < shape.deltaNormals.size()) std::copy_n(&shape.deltaNormals[v].x, 3, &data[(t + 1) * 4]);
            }
        }
        if (!g.shapes) glGenTextures(1, &g.shapes);
        glBindTexture(GL_TEXTURE_2D, g.shapes);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kShapeTexWidth, rows, 0, GL_RGBA, GL_FLOAT, data.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    slot.uploadedVersion = mesh.version();
    ++s.stats.meshUploads;
    return &g;
}

// Sets each underscore uniform of the program in use. A value set on the material wins, then the
// shader's default, then a fixed one: the white texture, 0 for a float, 1 in each component of a
// vector. A null material gives defaults only.
void BindMaterial(State& s, const Program& p, const Material* m, const ShaderRenderState& st) {
    for (const auto& u : p.props) {
        if (u.type == GL_SAMPLER_2D) {
            // Select the unit first: an upload binds the texture to the active unit.
            glActiveTexture(GL_TEXTURE0 + u.unit);
            GLuint t = 0;
            if (m) {
                // A render texture goes before an ordinary one of the same name, but only once it
                // has GPU objects; until then the ordinary texture or the default is used.
                if (auto target = m->GetRenderTexture(u.name); target && target->IsCreated())
                    t = target->colorTexture();
                if (!t) {
                    auto tex = m->GetTexture(u.name);
                    t = TextureFor(s, tex.get());
                }
            }
            if (!t) {
                std::string kind = "white";
                for (auto& [n, k] : st.textureDefaults)
                    if (n == u.name) kind = k;
                t = DefaultTexture(s, kind);
            }
            glActiveTexture(GL_TEXTURE0 + u.unit);
            glBindTexture(GL_TEXTURE_2D, t);
        } else if (u.type == GL_FLOAT) {
            float v = 0;
            bool have = false;
            // Ask whether the value is set, not what it is, so that a 0 set on the material still
            // overrides the default.
            if (m && m->floats().count(u.name)) v = m->GetFloat(u.name), have = true;
            if (!have)
                for (auto& [n, d] : st.floatDefaults)
                    if (n == u.name) v = d;
            glUniform1f(u.location, v);
        } else if (u.type == GL_FLOAT_VEC4 || u.type == GL_FLOAT_VEC3 || u.type == GL_FLOAT_VEC2) {
            glm::vec4 v(1);
            bool have = false;
            // A colour goes before a vector of the same name. Shorter uniforms take the leading
            // components of the four.
            if (m && m->colors().count(u.name)) v = m->GetColor(u.name), have = true;
            else if (m && m->vectors().count(u.name)) v = m->GetVector(u.name), have = true;
            if (!have)
                for (auto& [n, d] : st.vectorDefaults)
                    if (n == u.name) v = d;
            if (u.type == GL_FLOAT_VEC4) glUniform4fv(u.location, 1, &v.x);
            else if (u.type == GL_FLOAT_VEC3) glUniform3fv(u.location, 1, &v.x);
            else glUniform2fv(u.location, 1, &v.x);
        }
    }
}

// Sets blending, depth writes and culling for one pass. `cull` is 0 for both sides drawn, positive
// to drop back faces and negative to drop front faces.
void ApplyState(bool blend, bool depthWrite, int cull) {
    if (blend) {
        glEnable(GL_BLEND);
        // Alpha has factors of its own so that coverage builds up properly. A source alpha of 0.5
        // over an empty target leaves 0.5; using the colour factors for alpha as well would leave
        // 0.25.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
    if (cull == 0) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(cull > 0 ? GL_BACK : GL_FRONT);
    }
}

// One submesh ready to draw. The item and material pointers borrow from the caller's span, so a
// pass lives no longer than the Render call that made it.
struct Pass {
    const DrawItem* item;
    MeshGpu* gpu;
    int submesh;
    std::shared_ptr<const Shader> shader;
    const Material* material;
    ShaderRenderState state;
    float depth;  // eye-space distance, for sorting transparent passes
};

bool BindTarget(RenderTexture* target) {
    RenderTexture& t = target ? *target : RenderTexture::screen();
    if (!t.IsCreated() && !t.Create()) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer());
    return true;
}

}  // namespace

// Draws the items as seen by `view` into `target`, or the screen when null. False means no device
// or no usable target; items that cannot be drawn are skipped and do not change the result.
bool GpuRenderer::Render(const RenderView& view, RenderTexture* target, std::span<const DrawItem> items) {
    if (!RenderDevice::Acquire()) return false;
    State& s = St();
    EnsureCommon(s);
    DrainPending(s);
    if (!ShaderRegistry::Find("Tavemo/Body")) RegisterBuiltInShaders();  // cleared or installed late
    // Only these two counters start over with each Render; the upload counters keep running.
    s.stats.draws = 0;
    s.stats.culled = 0;
    RenderTexture& t = target ? *target : RenderTexture::screen();
    if (!BindTarget(&t)) return false;

    const glm::vec4 r = glm::clamp(view.rect, glm::vec4(0), glm::vec4(1));
    // Round the edges rather than the size, so that neighbouring views meet. On a target 101 wide,
    // both the right edge of the left half and the left edge of the right half become 51, with no
    // gap or overlap.
    const int x0 = static_cast<int>(std::lround(r.x * t.width()));
    const int y0 = static_cast<int>(std::lround(r.y * t.height()));
    const int x1 = static_cast<int>(std::lround(std::min(1.0f, r.x + r.z) * t.width()));
    const int y1 = static_cast<int>(std::lround(std::min(1.0f, r.y + r.w) * t.height()));
    if (x1 <= x0 || y1 <= y0) return true;  // an empty viewport draws nothing
    glViewport(x0, y0, x1 - x0, y1 - y0);
    // glClear obeys the scissor but not the viewport. Without this, a camera covering part of the
    // target would wipe the rest of it.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, x1 - x0, y1 - y0);
    // Clears also obey the write masks, and Blit leaves depth writes off.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    switch (view.clearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor:
            glClearColor(view.background.r, view.background.g, view.background.b, view.background.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
        case CameraClearFlags::Nothing: break;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The engine's world is left-handed and its front faces wind clockwise on screen.
    glFrontFace(GL_CW);

    std::vector<Pass> opaque, transparent;
    for (const DrawItem& item : items) {
        if (!item.mesh) continue;
        // The range check comes first because shifting a 32-bit value by a negative count or by 32
        // or more is undefined. The counter goes up once per item, not per submesh.
        if (item.layer < 0 || item.layer > 31 || !(view.cullingMask & (1u << item.layer))) {
            ++s.stats.culled;
            continue;
        }
        MeshGpu* gpu = MeshFor(s, *item.mesh);
        if (!gpu) continue;
        const glm::vec3 c = item.mesh->bounds.center();
        // The camera looks along negative z, so a centre at eye z -5 has depth 5. The submeshes of
        // an item share this value.
        const float depth = -(view.view * item.model * glm::vec4(c, 1)).z;
        for (int sub = 0; sub < static_cast<int>(gpu->submeshes.size()); ++sub) {
            // Materials pair with submeshes by index; a submesh without one is not drawn.
            if (sub >= static_cast<int>(item.materials.size()) || !item.materials[sub]) continue;
            const Material* m = item.materials[sub].get();
            auto shader = ShaderRegistry::FindOrWarn(m->shaderName());
            ShaderRenderState st = shader ? shaderState(shader->name) : ShaderRenderState{};
            // A blit shader is written for the full-screen quad, so a mesh that uses one gets the
            // fallback. The state is reset with it, since the defaults belong to the rejected
            // shader.
            if (!shader || st.blit) shader = s.fallback, st = ShaderRenderState{};
            Pass p{&item, gpu, sub, shader, m, st, depth};
            (st.transparent ? transparent : opaque).push_back(std::move(p));
        }
    }
    // Far to near, as blending needs what lies behind to be drawn already. The stable sort keeps
    // equal depths in the order given, so submeshes of one item do not swap between frames.
    std::stable_sort(transparent.begin(), transparent.end(), [](const Pass& a, const Pass& b) { return a.depth > b.depth; });

    const float aspect = static_cast<float>(x1 - x0) / static_cast<float>(y1 - y0);
    // Draws one pass with the state that ApplyState has set. The outline flag picks the program
    // compiled with OUTLINE_PASS; if that program failed to build, the pass is left out and not
    // counted.
    auto draw = [&](const Pass& p, bool outline) {
        Program& prog = GetProgram(s, p.shader, outline);
        if (!prog.ok) return;
        glUseProgram(prog.id);
        glUniformMatrix4fv(prog.model, 1, GL_FALSE, glm::value_ptr(p.item->model));
        glUniformMatrix4fv(prog.view, 1, GL_FALSE, glm::value_ptr(view.view));
        glUniformMatrix4fv(prog.proj, 1, GL_FALSE, glm::value_ptr(view.projection));
        if (prog.lightDir >= 0) {
            glm::vec3 l = glm::normalize(view.lightDirection);
            glUniform3fv(prog.lightDir, 1, &l.x);
        }
        if (prog.viewport >= 0) glUniform2f(prog.viewport, static_cast<float>(x1 - x0), static_cast<float>(y1 - y0));
        // In mesh passes u_TexelSize carries the viewport's aspect ratio, about (1.78, 1) at 1280
        // x 720. Blit puts the size of one source texel there.
        if (prog.texel >= 0) glUniform2f(prog.texel, aspect, 1.0f);
        const auto& skin = p.item->skinMatrices;
        const bool skinned = !skin.empty() && !p.item->mesh->boneWeights.empty();
        // A program keeps its uniforms from one draw to the next, so a 0 has to be sent too, or a
        // rigid mesh would inherit the skinning of the one before.
        if (prog.skinned >= 0) glUniform1i(prog.skinned, skinned ? 1 : 0);
        if (skinned) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, s.boneTex);
            // Bone indices past the list read the last matrix rather than garbage.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 4, static_cast<GLsizei>(skin.size()), 0, GL_RGBA, GL_FLOAT,
                         skin.data());
        }
        // The largest active blend-shape weights, at most kMaxActiveShapes.
        int count = 0;
        GLint idx[kMaxActiveShapes];
        float w[kMaxActiveShapes];
        if (p.gpu->shapeCount > 0 && prog.shapeCount >= 0) {
            std::vector<std::pair<float, int>> active;
            const auto& weights = p.item->blendShapeWeights;
            for (int i = 0; i < std::min<int>(p.gpu->shapeCount, static_cast<int>(weights.size())); ++i)
                if (weights[i] != 0) active.emplace_back(std::abs(weights[i]), i);
            // Weights 10, -80, 0 and 30 give the order 1, 3, 0 by size, and are sent as -0.8, 0.3
            // and 0.1. Beyond eight the smallest are dropped, which changes the shape least.
            std::sort(active.begin(), active.end(), std::greater<>());
            for (auto& [_, i] : active) {
                if (count == kMaxActiveShapes) break;
                idx[count] = i;
                w[count] = weights[i] / 100.0f;
                ++count;
            }
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, p.gpu->shapes);
            if (count > 0) {
                glUniform1iv(prog.shapeIndex, count, idx);
                glUniform1fv(prog.shapeWeight, count, w);
            }
        }
        if (prog.shapeCount >= 0) glUniform1i(prog.shapeCount, count);
        if (prog.vertexCount >= 0) glUniform1i(prog.vertexCount, p.gpu->vertexCount);
        BindMaterial(s, prog, p.material, p.state);
        glBindVertexArray(p.gpu->vao);
        const auto& sub = p.gpu->submeshes[p.submesh];
        glDrawElements(GL_TRIANGLES, sub.second, GL_UNSIGNED_INT, reinterpret_cast<void*>(sub.first));
        ++s.stats.draws;
    };
    for (const Pass& p : opaque) {
        ApplyState(false, true, p.state.cullBack ? 1 : 0);
        draw(p, false);
        if (p.state.outline && p.material->GetFloat("_Outline") > 0) {
            // Dropping front faces leaves the far side of the object, drawn by the outline
            // variant. The depth the object has just written hides it wherever the object itself
            // is nearer.
            ApplyState(false, true, -1);
            draw(p, true);
        }
    }
    for (const Pass& p : transparent) {
        // Transparent passes are still tested against the opaque depth but write none, so they do
        // not cut each other off.
        ApplyState(true, false, p.state.cullBack ? 1 : 0);
        draw(p, false);
    }
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    return true;
}

// Draws `source` over the whole of `destination`, or the screen when null, through the material's
// shader or a plain copy. False without a device, a created source, a usable destination or a
// working program.
bool GpuRenderer::Blit(const RenderTexture& source, RenderTexture* destination, const Material* material) {
    if (!RenderDevice::Acquire()) return false;
    State& s = St();
    EnsureCommon(s);
    DrainPending(s);
    if (!source.IsCreated()) return false;
    RenderTexture& dst = destination ? *destination : RenderTexture::screen();
    // Reading and writing one texture at once is undefined: copy the source aside first.
    std::shared_ptr<RenderTexture> temp;
    GLuint srcTex = source.colorTexture();
    if (&dst == &source) {
        // Taken from the pool, so a chain of in-place effects at one size reuses a target instead
        // of allocating for each step. The copy is colour only, hence no depth.
        temp = RenderTexture::GetTemporary(source.width(), source.height(), 0);
        if (!temp->IsCreated() && !temp->Create()) return false;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source.framebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, temp->framebuffer());
        glBlitFramebuffer(0, 0, source.width(), source.height(), 0, 0, source.width(), source.height(),
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        srcTex = temp->colorTexture();
    }
    // Must follow the copy above, which leaves other framebuffers bound.
    if (!BindTarget(&dst)) return false;
    std::shared_ptr<const Shader> shader = s.copy;
    ShaderRenderState st;
    if (material) {
        auto found = ShaderRegistry::FindOrWarn(material->shaderName());
        if (found) shader = found, st = shaderState(found->name);
    }
    Program& prog = GetProgram(s, shader, false);
    bool ok = prog.ok;
    if (ok) {
        glViewport(0, 0, dst.width(), dst.height());
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        ApplyState(false, false, 0);
        glUseProgram(prog.id);
        const glm::mat4 identity(1);
        // The quad is already in clip space, so a shader that multiplies by the matrices needs
        // identities to leave it in place.
        glUniformMatrix4fv(prog.model, 1, GL_FALSE, glm::value_ptr(identity));
        glUniformMatrix4fv(prog.view, 1, GL_FALSE, glm::value_ptr(identity));
        glUniformMatrix4fv(prog.proj, 1, GL_FALSE, glm::value_ptr(identity));
        if (prog.skinned >= 0) glUniform1i(prog.skinned, 0);
        if (prog.shapeCount >= 0) glUniform1i(prog.shapeCount, 0);
        if (prog.texel >= 0) glUniform2f(prog.texel, 1.0f / source.width(), 1.0f / source.height());
        if (prog.viewport >= 0) glUniform2f(prog.viewport, static_cast<float>(dst.width()), static_cast<float>(dst.height()));
        BindMaterial(s, prog, material, st);
        // Comes after BindMaterial on purpose: the source picture must replace whatever the
        // material or the defaults put in _MainTex.
        for (const auto& u : prog.props)
            if (u.type == GL_SAMPLER_2D && u.name == "_MainTex") {
                glActiveTexture(GL_TEXTURE0 + u.unit);
                glBindTexture(GL_TEXTURE_2D, srcTex);
            }
        glBindVertexArray(s.quadVao);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindVertexArray(0);
        glEnable(GL_DEPTH_TEST);
    }
    if (temp) RenderTexture::ReleaseTemporary(temp);
    return ok;
}

// Needs no device, so shaders can be registered before anything is rendered. A second call for the
// same name replaces the first.
void GpuRenderer::SetShaderState(const std::string& shaderName, ShaderRenderState state) {
    St().shaderStates[shaderName] = std::move(state);
}

ShaderRenderState GpuRenderer::shaderState(const std::string& shaderName) {
    auto& m = St().shaderStates;
    auto it = m.find(shaderName);
    return it == m.end() ? ShaderRenderState{} : it->second;
}

RenderStats GpuRenderer::stats() { return St().stats; }

// Frees the cached meshes, textures and programs; living assets upload again when next drawn.
// Shader settings and the shared objects of EnsureCommon stay. Without a device nothing is freed
// or forgotten.
void GpuRenderer::ReleaseAll() {
    State& s = St();
    if (!RenderDevice::Acquire()) return;
    DrainPending(s);
    for (auto& [h, g] : s.meshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(7, g.buffers);
        if (g.shapes) glDeleteTextures(1, &g.shapes);
    }
    s.meshes.clear();
    for (GLuint t : s.textures) glDeleteTextures(1, &t);
    s.textures.clear();
    for (auto& [k, p] : s.programs)
        if (p.id) glDeleteProgram(p.id);
    s.programs.clear();
    // Goes together with the programs, whose keys are the addresses of these shaders.
    s.keepAlive.clear();
    s.badMeshes.clear();
}

// ---- built-in shaders

namespace {
// Only ever sets `ok` to false, so one flag can gather the outcome of several reads; the caller
// sets it to true beforehand.
std::string ReadText(const std::filesystem::path& p, bool& ok) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        ok = false;
        return {};
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

// Reads the shader list of the install folder and registers each entry with its render settings.
// Returns the number of names registered, aliases included, or 0 when the list is absent or not
// valid; a bad entry is logged and the rest go on.
int RegisterBuiltInShaders() {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(App::installDataPath()) / "resources" / "shaders";
    bool ok = true;
    const std::string listText = ReadText(folder / "shaders.json", ok);
    if (!ok) {
        // Not an error: a build may run without its install data (most tests do).
        Log::Info("Built-in shaders: no list at " + (folder / "shaders.json").string());
        return 0;
    }
    // With exceptions turned off, broken text yields a discarded value, which is no object and so
    // ends in the error below.
    nlohmann::json list = nlohmann::json::parse(listText, nullptr, false);
    if (!list.is_object() || !list["shaders"].is_array()) {
        Log::Error("Built-in shaders: the list " + (folder / "shaders.json").string() + " is not valid");
        return 0;
    }
    std::map<std::string, std::string> chunks;
    auto load = [&](const std::string& file) -> std::string {
        // Only plain file names of this folder.
        if (file.empty() || file.find('/') != std::string::npos || file.find('\\') != std::string::npos ||
            file.find("..") != std::string::npos) {
            ok = false;
            return {};
        }
        if (!chunks.count(file)) chunks[file] = ReadText(folder / file, ok);
        return chunks[file];
    };
    int count = 0;
    for (const auto& e : list["shaders"]) {
        // Start each entry afresh, or one with missing files would make those after it fail too.
        ok = true;
        const std::string name = e.value("name", "");
        std::string vs, fs;
        for (const auto& f : e.value("vertex", nlohmann::json::array())) vs += load(f.get<std::string>()) + "\n";
        for (const auto& f : e.value("fragment", nlohmann::json::array())) fs += load(f.get<std::string>()) + "\n";
        if (name.empty() || !ok || vs.empty() || fs.empty()) {
            Log::Error("Built-in shaders: entry \"" + name + "\" has missing files");
            continue;
        }
        ShaderRenderState st;
        st.transparent = e.value("transparent", false);
        st.outline = e.value("outline", false);
        st.cullBack = e.value("cullBack", false);
        st.blit = e.value("blit", false);
        // The version line is added here, ahead of the joined pieces, so the source files must not
        // bring their own.
        Shader sh{name, "#version 300 es\n" + vs, "#version 300 es\n" + fs, {}};
        if (e.contains("properties") && e["properties"].is_object()) {
            for (const auto& [prop, value] : e["properties"].items()) {
                sh.properties.push_back(prop);
                // The JSON type picks the kind of default: a number for a float, a string for the
                // name of a default texture, four numbers for a vector. Anything else is listed as
                // a property without a default.
                if (value.is_number()) st.floatDefaults.emplace_back(prop, value.get<float>());
                else if (value.is_string()) st.textureDefaults.emplace_back(prop, value.get<std::string>());
                else if (value.is_array() && value.size() == 4)
                    st.vectorDefaults.emplace_back(prop, glm::vec4(value[0].get<float>(), value[1].get<float>(),
                                                                   value[2].get<float>(), value[3].get<float>()));
            }
        }
        std::vector<std::string> names{name};
        for (const auto& a : e.value("aliases", nlohmann::json::array())) names.push_back(a.get<std::string>());
        // Each alias is a full copy under its own name, because Render and Blit look up the
        // settings by the name stored in the shader. A name with two aliases adds 3 to the count.
        for (const auto& n : names) {
            Shader copy = sh;
            copy.name = n;
            ShaderRegistry::Register(std::move(copy));
            GpuRenderer::SetShaderState(n, st);
            ++count;
        }
    }
    return count;
}

}  // namespace platform
