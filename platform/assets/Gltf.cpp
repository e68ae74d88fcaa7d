/*
 * Reads a glTF binary into the neutral Model and writes one back. ImportGlb checks size, magic and
 * JSON nesting, lets tinygltf parse with file access refused, then runs Importer, whose steps fill
 * the Model in dependency order and read accessors through the bounds-checking Reader. ExportGlb
 * validates the Model, lets Exporter build a tinygltf model around one buffer, and then rewrites
 * the JSON chunk to add the extras. What glTF has no place for, such as shader names, wrap modes,
 * events and components, travels in those extras, so the two directions must agree on their keys.
 */
#include "platform/assets/Gltf.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <sstream>

#include "platform/JsonLimit.h"
#include "platform/assets/ImageCodec.h"

namespace platform {

namespace {

using json = nlohmann::json;
namespace tg = tinygltf;

// Limits the elements of one accessor and also the vertices of one imported mesh, which bounds the
// memory that a small file can ask for.
constexpr size_t kMaxAccessorCount = 16u * 1024 * 1024;
// Also keeps the size within the unsigned int that the loader call takes.
constexpr size_t kMaxGlbBytes = 512u * 1024 * 1024;

// --- file access: a GLB never reaches the file system
bool NoFileExists(const std::string&, void*) { return false; }
// The path comes back unchanged, so no environment variable or home directory is ever put into it.
std::string NoExpand(const std::string& p, void*) { return p; }
// Refusing the read makes a file that points at an external buffer or image fail with a message
// that names the path.
bool NoRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    if (err) *err = "external file refused: " + path;
    return false;
}
// Writing goes to a memory stream, so the exporter has no need of this callback either.
bool NoWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err = "file writes refused";
    return false;
}

// Replaces tinygltf's own image decoding with DecodeImage. The pixels are described as four 8-bit
// components whatever the source format was; Importer::Textures relies on exactly that layout. The
// size is tested first because it is signed and would turn into a huge number in the cast.
bool LoadImageChecked(tg::Image* image, const int, std::string* err, std::string*, int, int,
                      const unsigned char* bytes, int size, void*) {
    DecodedImage decoded;
    std::string why;
    if (size <= 0 || !DecodeImage({bytes, static_cast<size_t>(size)}, decoded, &why)) {
        if (err) *err += "image: " + why + "\n";
        return false;
    }
    image->width = decoded.width;
    image->height = decoded.height;
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image = std::move(decoded.rgba);
    return true;
}

// Gives null for empty, too deeply nested or malformed text. Callers test is_object() before use,
// so bad extras are ignored and do not fail the import. The depth is checked before parsing
// because nested JSON costs stack.
json ParseExtras(const std::string& text) {
    if (text.empty() || !JsonDepthWithin(text)) return nullptr;
    json j = json::parse(text, nullptr, false);
    return j.is_discarded() ? json(nullptr) : j;
}

// --- checked accessor reads
class Reader {
public:
    // Keeps a reference, so the tinygltf model must outlive the reader.
    explicit Reader(const tg::Model& m) : m_(m) {}
    // The reason for the last failure; it means something only after a read returned false.
    std::string error;

    // Float data of `components` per element (normalised integer types are converted).
    bool Floats(int index, int type, std::vector<float>& out, size_t* countOut = nullptr) {
        const tg::Accessor* a;
        const uint8_t* base;
        size_t stride;
        // View proves that the whole element range lies inside the buffer, so the loops below need
        // no bounds checks of their own.
        if (!View(index, type, a, base, stride)) return false;
        const int nc = tg::GetNumComponentsInType(type);
        // The output is packed without the source's stride: element i, component c lies at i * nc
        // + c.
        out.resize(a->count * nc);
        for (size_t i = 0; i < a->count; ++i) {
            const uint8_t* e = base + stride * i;
            for (int c = 0; c < nc; ++c) {
                float v;
                switch (a->componentType) {
                    // Copied with memcpy because offset and stride may leave the value unaligned.
                    case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, e + 4 * c, 4); break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = e[c] / 255.0f; break;
                    // A signed byte reaches -128, and -128 / 127 is about -1.008; the clamp brings
                    // it back to -1. The 16-bit case below does the same for -32768.
                    case TINYGLTF_COMPONENT_TYPE_BYTE: v = std::max(static_cast<int8_t>(e[c]) / 127.0f, -1.0f); break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                        uint16_t s;
                        std::memcpy(&s, e + 2 * c, 2);
                        v = s / 65535.0f;
                        break;
                    }
                    case TINYGLTF_COMPONENT_TYPE_SHORT: {
                        int16_t s;
                        std::memcpy(&s, e + 2 * c, 2);
                        v = std::max(s / 32767.0f, -1.0f);
                        break;
                    }
                    default: return Fail(index, "component type not allowed for float data");
                }
                // NaN or infinity is refused here, so later steps can compare and sort these
                // numbers without testing again.
                if (!std::isfinite(v)) return Fail(index, "value not finite");
                out[i * nc + c] = v;
            }
        }
        if (countOut) *countOut = a->count;
        return true;
    }

    // Unsigned integer data (indices, joints).
    bool UInts(int index, int type, std::vector<uint32_t>& out) {
        const tg::Accessor* a;
        const uint8_t* base;
        size_t stride;
        // Same range proof as in Floats. Here the integers are widened without scaling, and signed
        // or float components are refused.
        if (!View(index, type, a, base, stride)) return false;
        const int nc = tg::GetNumComponentsInType(type);
        out.resize(a->count * nc);
        for (size_t i = 0; i < a->count; ++i) {
            const uint8_t* e = base + stride * i;
            for (int c = 0; c < nc; ++c) {
                uint32_t v;
                switch (a->componentType) {
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = e[c]; break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                        uint16_t s;
                        std::memcpy(&s, e + 2 * c, 2);
                        v = s;
                        break;
                    }
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: std::memcpy(&v, e + 4 * c, 4); break;
                    default: return Fail(index, "component type not allowed for integer data");
                }
                out[i * nc + c] = v;
            }
        }
        return true;
    }

    // Gives 0 for a bad index and leaves the error to a later read. The number is the file's
    // claim, not yet checked against the buffer.
    size_t Count(int index) const {
        return index >= 0 && index < static_cast<int>(m_.accessors.size()) ? m_.accessors[index].count : 0;
    }

    // Always returns false, so that a read can record its reason and leave in one statement.
    bool Fail(int index, const std::string& what) {
        error = "accessor " + std::to_string(index) + ": " + what;
        return false;
    }

private:
    // Turns an accessor into a base pointer and stride after checking every index and size on the
    // way. The order matters: each test makes the arithmetic of the next one valid. On failure the
    // output arguments may be partly set and must not be used.
    bool View(int index, int type, const tg::Accessor*& a, const uint8_t*& base, size_t& stride) {
        if (index < 0 || index >= static_cast<int>(m_.accessors.size())) return Fail(index, "index out of range");
        a = &m_.accessors[index];
        if (a->sparse.isSparse) return Fail(index, "sparse accessors are not supported");
        if (a->type != type) return Fail(index, "unexpected element type");
        // A zero count is refused, which also keeps count - 1 below from wrapping around.
        if (a->count == 0 || a->count > kMaxAccessorCount) return Fail(index, "count out of range");
        const int compSize = tg::GetComponentSizeInBytes(static_cast<uint32_t>(a->componentType));
        const int nc = tg::GetNumComponentsInType(static_cast<uint32_t>(a->type));
        if (compSize <= 0 || nc <= 0) return Fail(index, "bad component type");
        const size_t elem = static_cast<size_t>(compSize) * nc;
        if (a->bufferView < 0 || a->bufferView >= static_cast<int>(m_.bufferViews.size()))
            return Fail(index, "buffer view out of range");
        const tg::BufferView& bv = m_.bufferViews[a->bufferView];
        if (bv.buffer < 0 || bv.buffer >= static_cast<int>(m_.buffers.size())) return Fail(index, "buffer out of range");
        const auto& data = m_.buffers[bv.buffer].data;
        // The length is compared with what remains after the offset, as offset + length could
        // overflow. With a 100-byte buffer, offset 90 and length 20, 20 > 10 fails.
        if (bv.byteOffset > data.size() || bv.byteLength > data.size() - bv.byteOffset)
            return Fail(index, "buffer view outside its buffer");
        // A stride of 0 means tightly packed, so the element size is used.
        stride = bv.byteStride ? bv.byteStride : elem;
        if (stride < elem || stride > 252 + elem) return Fail(index, "bad byte stride");
        if (a->byteOffset > bv.byteLength) return Fail(index, "offset outside its buffer view");
        const size_t room = bv.byteLength - a->byteOffset;
        // (count - 1) * stride + elem <= room, without overflow
        if (elem > room || (a->count - 1) > (room - elem) / stride) return Fail(index, "data runs past its buffer view");
        base = data.data() + bv.byteOffset + a->byteOffset;
        return true;
    }
    const tg::Model& m_;
};

// Reads three or four finite numbers; a missing fourth becomes 1, so [1, 0, 0] gives (1, 0, 0, 1).
// Any other shape gives the fallback whole, never a partly filled colour.
glm::vec4 ColorFromJson(const json& j, glm::vec4 fallback) {
    if (!j.is_array() || j.size() < 3 || j.size() > 4) return fallback;
    glm::vec4 c(0, 0, 0, 1);
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return fallback;
        c[static_cast<int>(i)] = j[i].get<float>();
        if (!std::isfinite(c[static_cast<int>(i)])) return fallback;
    }
    return c;
}

// Must accept the texts that WrapModeText writes, or a clip's mode is lost between export and
// import. An unknown text becomes Default.
WrapMode WrapModeFromText(const std::string& s) {
    if (s == "Once") return WrapMode::Once;
    if (s == "Loop") return WrapMode::Loop;
    if (s == "PingPong") return WrapMode::PingPong;
    if (s == "ClampForever") return WrapMode::ClampForever;
    return WrapMode::Default;
}
const char* WrapModeText(WrapMode m) {
    switch (m) {
        case WrapMode::Once: return "Once";
        case WrapMode::Loop: return "Loop";
        case WrapMode::PingPong: return "PingPong";
        case WrapMode::ClampForever: return "ClampForever";
        default: return "Default";
    }
}

// Repeat is glTF's default, so it also covers any unlisted value.
TextureWrapMode WrapFromSampler(int wrap) {
    switch (wrap) {
        case TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE: return TextureWrapMode::Clamp;
        case TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT: return TextureWrapMode::Mirror;
        default: return TextureWrapMode::Repeat;
    }
}
int SamplerFromWrap(TextureWrapMode w) {
    switch (w) {
        case TextureWrapMode::Clamp: return TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
        case TextureWrapMode::Mirror: return TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT;
        default: return TINYGLTF_TEXTURE_WRAP_REPEAT;
    }
}

// --- import steps
class Importer {
public:
    // Both models are held by reference. The importer appends to `out`, so it expects an empty
    // one, which ImportGlb provides.
    Importer(const tg::Model& m, Model& out) : m_(m), out_(out), r_(m) {}
    std::string error;

    bool Run() {
        // The order is a dependency chain: materials index textures, meshes check material indices
        // and hand data to nodes, skins put bind poses on meshes, and animations need node paths
        // and blend shapes. The && chain stops at the first failure with `error` set.
        return BufferViews() && Textures() && Materials() && Nodes() && Meshes() && Skins() && Animations() && Finish();
    }

private:
    bool Fail(const std::string& what) {
        error = what;
        return false;
    }

    // Covers every view, including those that no accessor uses.
    bool BufferViews() {
        for (size_t i = 0; i < m_.bufferViews.size(); ++i) {
            const auto& bv = m_.bufferViews[i];
            if (bv.buffer < 0 || bv.buffer >= static_cast<int>(m_.buffers.size()))
                return Fail("buffer view " + std::to_string(i) + " names no buffer");
            const size_t size = m_.buffers[bv.buffer].data.size();
            if (bv.byteOffset > size || bv.byteLength > size - bv.byteOffset)
                return Fail("buffer view " + std::to_string(i) + " lies outside its buffer");
        }
        return true;
    }

    // Makes one Texture2D per glTF texture, not per image, so that glTF texture indices stay valid
    // for out_.textures. Two textures that share an image get separate objects.
    bool Textures() {
        for (const auto& t : m_.textures) {
            if (t.source < 0 || t.source >= static_cast<int>(m_.images.size())) return Fail("texture source out of range");
            const tg::Image& img = m_.images[t.source];
            auto tex = std::make_shared<Texture2D>();
            // The image's name is preferred, with the texture's as fallback; the exporter writes
            // the same name to both.
            tex->name = img.name.empty() ? t.name : img.name;
            // The pixel count is computed in size_t, since width * height * 4 could overflow an
            // int.
            if (img.width <= 0 || img.height <= 0 || img.component != 4 || img.bits != 8 ||
                img.image.size() != static_cast<size_t>(img.width) * img.height * 4)
                return Fail("image '" + img.name + "' has no decoded RGBA8 pixels");
            tex->Reinitialize(img.width, img.height);
            tex->SetPixels(img.image);
            if (t.sampler >= 0 && t.sampler < static_cast<int>(m_.samplers.size()))
                tex->wrapMode = WrapFromSampler(m_.samplers[t.sampler].wrapS);
            out_.textures.push_back(std::move(tex));
        }
        return true;
    }

    bool Materials() {
        for (const auto& gm : m_.materials) {
            auto mat = std::make_shared<Material>();
            mat->name = gm.name;
            // The standard glTF fields are applied first and the extras after them, so where both
            // give "_Color" or "_MainTex" the extras are applied last.
            const json extras = ParseExtras(gm.extras_json_string);
            const auto& pbr = gm.pbrMetallicRoughness;
            if (pbr.baseColorFactor.size() == 4)
                mat->SetColor("_Color", glm::vec4(pbr.baseColorFactor[0], pbr.baseColorFactor[1],
                                                  pbr.baseColorFactor[2], pbr.baseColorFactor[3]));
            if (pbr.baseColorTexture.index >= 0) {
                if (pbr.baseColorTexture.index >= static_cast<int>(out_.textures.size()))
                    return Fail("material '" + gm.name + "' texture out of range");
                mat->SetTexture("_MainTex", out_.textures[pbr.baseColorTexture.index]);
            }
            // Used when the extras name no shader, as in files from other tools.
            std::string shader = "Standard";
            if (extras.is_object()) {
                if (extras.contains("shader") && extras["shader"].is_string()) shader = extras["shader"].get<std::string>();
                if (auto it = extras.find("floats"); it != extras.end() && it->is_object())
                    for (auto& [k, v] : it->items())
                        if (v.is_number() && std::isfinite(v.get<double>())) mat->SetFloat(k, v.get<float>());
                if (auto it = extras.find("colors"); it != extras.end() && it->is_object())
                    for (auto& [k, v] : it->items()) {
                        // A marker far outside ordinary colours tells "unreadable" from a real
                        // value, so a malformed entry is skipped and the material keeps its other
                        // properties.
                        const glm::vec4 bad(-1e30f);
                        glm::vec4 c = ColorFromJson(v, bad);
                        if (c != bad) mat->SetColor(k, c);
                    }
                if (auto it = extras.find("vectors"); it != extras.end() && it->is_object())
                    for (auto& [k, v] : it->items()) {
                        const glm::vec4 bad(-1e30f);
                        glm::vec4 c = ColorFromJson(v, bad);
                        if (c != bad) mat->SetVector(k, c);
                    }
                if (auto it = extras.find("textures"); it != extras.end() && it->is_object())
                    for (auto& [k, v] : it->items()) {
                        if (!v.is_number_integer()) continue;
                        // Read as a signed 64-bit number so that a negative index is caught.
                        // Unlike a malformed colour, an index outside the list fails the import.
                        const auto idx = v.get<int64_t>();
                        if (idx < 0 || idx >= static_cast<int64_t>(out_.textures.size()))
                            return Fail("material '" + gm.name + "' texture '" + k + "' out of range");
                        mat->SetTexture(k, out_.textures[static_cast<size_t>(idx)]);
                    }
            }
            mat->SetShaderName(shader);
            out_.materials.push_back(std::move(mat));
        }
        return true;
    }

    bool Nodes() {
        const int n = static_cast<int>(m_.nodes.size());
        // All nodes are created before any is read, because a parent may stand before or after its
        // children and writes into their `parent` field.
        out_.nodes.resize(n);
        for (int i = 0; i < n; ++i) {
            const tg::Node& gn = m_.nodes[i];
            ModelNode& node = out_.nodes[i];
            // An unnamed node gets its index as a name, such as "node3", so that it still has a
            // path that clips can address.
            node.name = gn.name.empty() ? "node" + std::to_string(i) : gn.name;
            // '/' separates the names in a node path, so a name that holds one could not be found
            // by path.
            if (gn.name.find('/') != std::string::npos) return Fail("node name holds '/': " + gn.name);
            if (gn.matrix.size() == 16) {
                glm::mat4 mtx;
                // glTF and glm both store matrices column by column, so the 16 numbers are copied
                // in order.
                for (int k = 0; k < 16; ++k) glm::value_ptr(mtx)[k] = static_cast<float>(gn.matrix[k]);
                glm::vec3 skew;
                glm::vec4 persp;
                // Only scale, rotation and position are kept; skew and perspective have no place
                // in ModelNode and are dropped.
                if (!glm::decompose(mtx, node.scale, node.rotation, node.position, skew, persp))
                    return Fail("node matrix cannot be decomposed");
            } else {
                if (gn.translation.size() == 3)
                    node.position = glm::vec3(gn.translation[0], gn.translation[1], gn.translation[2]);
                // glTF stores xyzw, while this glm constructor takes w first; hence index 3 before
                // 0, 1 and 2.
                if (gn.rotation.size() == 4)
                    node.rotation = glm::quat(static_cast<float>(gn.rotation[3]), static_cast<float>(gn.rotation[0]),
                                              static_cast<float>(gn.rotation[1]), static_cast<float>(gn.rotation[2]));
                if (gn.scale.size() == 3) node.scale = glm::vec3(gn.scale[0], gn.scale[1], gn.scale[2]);
            }
            // Tested after the conversion, because a large double can become infinite as a float.
            for (int k = 0; k < 3; ++k)
                if (!std::isfinite(node.position[k]) || !std::isfinite(node.scale[k])) return Fail("node TRS not finite");
            if (!std::isfinite(node.rotation.w) || !std::isfinite(node.rotation.x) || !std::isfinite(node.rotation.y) ||
                !std::isfinite(node.rotation.z))
                return Fail("node rotation not finite");
            for (int c : gn.children) {
                if (c < 0 || c >= n || c == i) return Fail("node child out of range");
                // A parent of -1 means not yet claimed. A second claim fails here, which also
                // catches a child listed twice by one node.
                if (out_.nodes[c].parent != -1) return Fail("node " + std::to_string(c) + " has two parents");
                out_.nodes[c].parent = i;
                node.children.push_back(c);
            }
            // Checked against the source lists, since the output meshes and skins do not exist yet
            // at this step.
            if (gn.mesh < -1 || gn.mesh >= static_cast<int>(m_.meshes.size())) return Fail("node mesh out of range");
            if (gn.skin < -1 || gn.skin >= static_cast<int>(m_.skins.size())) return Fail("node skin out of range");
            node.mesh = gn.mesh;
            // A skin is kept only together with a mesh, so later code can take node.skin >= 0 to
            // mean a skinned mesh.
            node.skin = gn.mesh >= 0 ? gn.skin : -1;
            const json extras = ParseExtras(gn.extras_json_string);
            if (extras.is_object() && extras.contains("components")) {
                // Unlike other extras, a wrong type here fails the import.
                if (!extras["components"].is_array()) return Fail("node '" + node.name + "' components is not a list");
                node.components = extras["components"];
            }
        }
        // Roots: the scene's list, else every node without a parent.
        std::vector<int> roots;
        if (!m_.scenes.empty()) {
            // Without a default scene the first one is taken. Other scenes are not read, so a node
            // that appears only in them fails the check below.
            int s = m_.defaultScene >= 0 ? m_.defaultScene : 0;
            if (s >= static_cast<int>(m_.scenes.size())) return Fail("default scene out of range");
            roots = m_.scenes[s].nodes;
        } else {
            for (int i = 0; i < n; ++i)
                if (out_.nodes[i].parent == -1) roots.push_back(i);
        }
        // A listed root must have no parent, or its subtree would be reached twice.
        for (int r : roots)
            if (r < 0 || r >= n || out_.nodes[r].parent != -1) return Fail("scene root out of range or not a root");
        out_.roots = roots;
        // Nodes outside the scene are dropped from the tree only if nothing references them; keeping the
        // check strict: every node must be reached from a root exactly once.
        std::string why;
        // Walks the tree with an explicit stack, so a deep chain of nodes cannot exhaust the call
        // stack.
        std::vector<int> seen(n, 0), stack(roots.begin(), roots.end());
        while (!stack.empty()) {
            int i = stack.back();
            stack.pop_back();
            // As each node has at most one parent and roots have none, this catches a root listed
            // twice. A closed ring of nodes has no root and shows up below as not in the scene.
            if (seen[i]++) return Fail("node tree has a cycle or a shared node");
            for (int c : out_.nodes[i].children) stack.push_back(c);
        }
        for (int i = 0; i < n; ++i)
            if (!seen[i]) return Fail("node " + std::to_string(i) + " is not in the scene");
        return true;
    }

    // Joins the primitives of each glTF mesh into one Mesh with common vertex arrays and one
    // submesh per primitive. Each array that is present must hold one entry per vertex, so data
    // that a primitive lacks is filled in.
    bool Meshes() {
        for (const auto& gm : m_.meshes) {
            auto mesh = std::make_shared<Mesh>();
            mesh->name = gm.name;
            const json extras = ParseExtras(gm.extras_json_string);
            // The first primitive sets the number of blend shapes; the others must match it, since
            // the shapes belong to the whole mesh.
            size_t targetCount = gm.primitives.empty() ? 0 : gm.primitives[0].targets.size();
            std::vector<std::string> targetNames;
            if (extras.is_object() && extras.contains("targetNames") && extras["targetNames"].is_array())
                for (const auto& t : extras["targetNames"]) targetNames.push_back(t.is_string() ? t.get<std::string>() : "");
            mesh->blendShapes.resize(targetCount);
            // A missing or empty name becomes "shape" plus the index, such as "shape2", so that
            // curves can address it.
            for (size_t t = 0; t < targetCount; ++t)
                mesh->blendShapes[t].name =
                    t < targetNames.size() && !targetNames[t].empty() ? targetNames[t] : "shape" + std::to_string(t);
            std::vector<int> primMaterials;
            std::map<std::vector<int>, size_t> sharedStreams;
            // Found over all primitives before any vertex is added: if a single one has normals,
            // the others need filler entries to keep the arrays in step.
            bool anyNormals = false, anyUv = false, anyJoints = false;
            for (const auto& p : gm.primitives) {
                anyNormals |= p.attributes.count("NORMAL") > 0;
                anyUv |= p.attributes.count("TEXCOORD_0") > 0;
                anyJoints |= p.attributes.count("JOINTS_0") > 0 && p.attributes.count("WEIGHTS_0") > 0;
            }
            for (const auto& p : gm.primitives) {
                if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) return Fail("mesh '" + gm.name + "': only triangles");
                auto pos = p.attributes.find("POSITION");
                if (pos == p.attributes.end()) return Fail("mesh '" + gm.name + "' has no positions");
                if (p.targets.size() != targetCount) return Fail("mesh '" + gm.name + "' primitives differ in targets");
                // Primitives that share their vertex streams (one per submesh) share the vertices too.
                std::vector<int> streams;
                for (const char* a : {"POSITION", "NORMAL", "TEXCOORD_0", "JOINTS_0", "WEIGHTS_0"}) {
                    auto it = p.attributes.find(a);
                    streams.push_back(it == p.attributes.end() ? -1 : it->second);
                }
                for (const auto& t : p.targets)
                    for (const char* a : {"POSITION", "NORMAL"}) {
                        auto it = t.find(a);
                        streams.push_back(it == t.end() ? -1 : it->second);
                    }
                // Position of this primitive's first vertex in the joined arrays, corrected below
                // if its streams were already loaded.
                size_t base = mesh->vertices.size();
                // For shared streams this count is used as it stands, because the same accessor
                // was already read in full; for new streams Floats sets it again after checking.
                size_t count = r_.Count(pos->second);
                auto shared = sharedStreams.find(streams);
                if (shared != sharedStreams.end()) {
                    base = shared->second;
                } else {
                sharedStreams.emplace(streams, base);
                std::vector<float> f;
                if (!r_.Floats(pos->second, TINYGLTF_TYPE_VEC3, f, &count)) return Fail(r_.error);
                // Limits the joined mesh, as many primitives could each stay within the accessor
                // limit.
                if (base + count > kMaxAccessorCount) return Fail("mesh '" + gm.name + "' too many vertices");
                for (size_t i = 0; i < count; ++i) mesh->vertices.emplace_back(f[i * 3], f[i * 3 + 1], f[i * 3 + 2]);
                // Appends one vertex attribute, calling `push` with each element, or `fill` once
                // per vertex when the primitive lacks the attribute. Either way exactly `count`
                // entries are added.
                auto attribute = [&](const char* name, int type, size_t nc, auto&& push, auto&& fill) -> bool {
                    auto it = p.attributes.find(name);
                    if (it == p.attributes.end()) {
                        for (size_t i = 0; i < count; ++i) fill();
                        return true;
                    }
                    std::vector<float> v;
                    size_t c = 0;
                    if (!r_.Floats(it->second, type, v, &c)) return Fail(r_.error);
                    // A shorter attribute would leave the array out of step with the positions for
                    // every later primitive.
                    if (c != count) return Fail(std::string("mesh '") + gm.name + "' " + name + " count differs");
                    for (size_t i = 0; i < count; ++i) push(&v[i * nc]);
                    return true;
                };
                if (anyNormals &&
                    !attribute("NORMAL", TINYGLTF_TYPE_VEC3, 3,
                               [&](const float* v) { mesh->normals.emplace_back(v[0], v[1], v[2]); },
                               [&] { mesh->normals.emplace_back(0, 0, 1); }))
                    return false;
                if (anyUv && !attribute("TEXCOORD_0", TINYGLTF_TYPE_VEC2, 2,
                                        [&](const float* v) { mesh->uv.emplace_back(v[0], v[1]); },
                                        [&] { mesh->uv.emplace_back(0, 0); }))
                    return false;
                // Joints and weights count only as a pair; a primitive with just one of them gets
                // default entries like one with neither.
                if (anyJoints) {
                    auto ji = p.attributes.find("JOINTS_0");
                    auto wi = p.attributes.find("WEIGHTS_0");
                    if (ji == p.attributes.end() || wi == p.attributes.end()) {
                        mesh->boneWeights.resize(mesh->boneWeights.size() + count);
                    } else {
                        std::vector<uint32_t> joints;
                        std::vector<float> weights;
                        if (!r_.UInts(ji->second, TINYGLTF_TYPE_VEC4, joints)) return Fail(r_.error);
                        if (!r_.Floats(wi->second, TINYGLTF_TYPE_VEC4, weights)) return Fail(r_.error);
                        if (joints.size() != count * 4 || weights.size() != count * 4)
                            return Fail("mesh '" + gm.name + "' joint or weight count differs");
                        for (size_t i = 0; i < count; ++i) {
                            BoneWeight bw;
                            for (int k = 0; k < 4; ++k) {
                                // Limits the index before the conversion to int, so a huge
                                // unsigned value cannot turn negative.
                                bw.boneIndex[k] = static_cast<int>(std::min<uint32_t>(joints[i * 4 + k], 1u << 20));
                                bw.weight[k] = weights[i * 4 + k];
                            }
                            mesh->boneWeights.push_back(bw);
                        }
                    }
                }
                // On entry every shape has `base` position deltas, and on exit base + count, so
                // the deltas stay parallel to the vertices.
                for (size_t t = 0; t < targetCount; ++t) {
                    auto& shape = mesh->blendShapes[t];
                    auto tp = p.targets[t].find("POSITION");
                    auto tn = p.targets[t].find("NORMAL");
                    std::vector<float> d;
                    size_t c = 0;
                    if (tp == p.targets[t].end()) {
                        // No position target means that this part of the mesh does not move in the
                        // shape, so it gets zero deltas.
                        shape.deltaVertices.resize(base + count, glm::vec3(0));
                    } else {
                        if (!r_.Floats(tp->second, TINYGLTF_TYPE_VEC3, d, &c)) return Fail(r_.error);
                        if (c != count) return Fail("mesh '" + gm.name + "' target count differs");
                        for (size_t i = 0; i < count; ++i) shape.deltaVertices.emplace_back(d[i * 3], d[i * 3 + 1], d[i * 3 + 2]);
                    }
                    if (tn != p.targets[t].end()) {
                        if (!r_.Floats(tn->second, TINYGLTF_TYPE_VEC3, d, &c)) return Fail(r_.error);
                        if (c != count) return Fail("mesh '" + gm.name + "' target normal count differs");
                        // Normal deltas stay empty until a primitive brings some; the vertices
                        // before it then get zeros. With 100 vertices loaded and 40 new ones, the
                        // array grows to 100 zeros and then to 140 entries.
                        shape.deltaNormals.resize(base, glm::vec3(0));
                        for (size_t i = 0; i < count; ++i) shape.deltaNormals.emplace_back(d[i * 3], d[i * 3 + 1], d[i * 3 + 2]);
                    } else if (!shape.deltaNormals.empty()) {
                        shape.deltaNormals.resize(base + count, glm::vec3(0));
                    }
                }
                }  // new vertex streams
                std::vector<uint32_t> idx;
                if (p.indices >= 0) {
                    if (!r_.UInts(p.indices, TINYGLTF_TYPE_SCALAR, idx)) return Fail(r_.error);
                    for (auto& i : idx) {
                        // The index is checked against the primitive's own count before it is
                        // moved into the joined mesh. With base 100, index 5 becomes 105.
                        if (i >= count) return Fail("mesh '" + gm.name + "' index out of range");
                        i += static_cast<uint32_t>(base);
                    }
                } else {
                    // A primitive without indices uses its vertices in order, three to a triangle.
                    for (size_t i = 0; i < count; ++i) idx.push_back(static_cast<uint32_t>(base + i));
                }
                if (idx.size() % 3 != 0) return Fail("mesh '" + gm.name + "' index count is not a multiple of 3");
                mesh->submeshes.push_back(std::move(idx));
                if (p.material < -1 || p.material >= static_cast<int>(out_.materials.size()))
                    return Fail("mesh '" + gm.name + "' material out of range");
                // Pushed once per submesh, so the two lists stay parallel; -1 stands for no
                // material.
                primMaterials.push_back(p.material);
            }
            for (auto& s : mesh->blendShapes)
                if (!s.deltaNormals.empty() && s.deltaNormals.size() != mesh->vertices.size())
                    s.deltaNormals.resize(mesh->vertices.size(), glm::vec3(0));
            mesh->RecalculateBounds();
            // Kept by mesh index until the nodes are filled in, because in this model materials
            // and starting weights belong to the node.
            meshMaterials_.push_back(std::move(primMaterials));
            std::vector<float> w;
            // glTF weights run from 0 to 1 and these from 0 to 100, so 0.25 becomes 25. A missing
            // weight is 0.
            for (size_t t = 0; t < targetCount; ++t)
                w.push_back(t < gm.weights.size() ? static_cast<float>(gm.weights[t] * 100.0) : 0.0f);
            meshWeights_.push_back(std::move(w));
            out_.meshes.push_back(std::move(mesh));
        }
        for (size_t i = 0; i < out_.nodes.size(); ++i) {
            auto& node = out_.nodes[i];
            if (node.mesh < 0) continue;
            // Nodes that share a mesh each get their own copy of the list.
            node.materials = meshMaterials_[node.mesh];
            node.blendShapeWeights = meshWeights_[node.mesh];
            const auto& gw = m_.nodes[i].weights;
            if (!gw.empty()) {
                // A node's weights replace the mesh's defaults as a whole, so a partial list is
                // refused.
                if (gw.size() != node.blendShapeWeights.size()) return Fail("node weights differ from the mesh's targets");
                for (size_t t = 0; t < gw.size(); ++t) node.blendShapeWeights[t] = static_cast<float>(gw[t] * 100.0);
            }
        }
        return true;
    }

    bool Skins() {
        const int n = static_cast<int>(out_.nodes.size());
        // Bind poses per skin, kept aside because this model stores them on the mesh; they are
        // handed over once all skins are read.
        std::vector<std::vector<glm::mat4>> ibms;
        for (const auto& gs : m_.skins) {
            ModelSkin skin;
            skin.name = gs.name;
            if (gs.joints.empty()) return Fail("skin '" + gs.name + "' has no joints");
            for (int j : gs.joints) {
                if (j < 0 || j >= n) return Fail("skin '" + gs.name + "' joint out of range");
                skin.joints.push_back(j);
            }
            if (gs.skeleton < -1 || gs.skeleton >= n) return Fail("skin '" + gs.name + "' skeleton out of range");
            // Without a skeleton node the first joint serves as root bone. The exporter relies on
            // this when it leaves the skeleton out.
            skin.rootBone = gs.skeleton >= 0 ? gs.skeleton : gs.joints[0];
            // Identity is glTF's default for a skin without inverse bind matrices.
            std::vector<glm::mat4> mats(gs.joints.size(), glm::mat4(1));
            if (gs.inverseBindMatrices >= 0) {
                std::vector<float> f;
                size_t count = 0;
                if (!r_.Floats(gs.inverseBindMatrices, TINYGLTF_TYPE_MAT4, f, &count)) return Fail(r_.error);
                // Bone weights address joints and bind poses by the same index, so the two lists
                // must be equally long.
                if (count != gs.joints.size()) return Fail("skin '" + gs.name + "' bind pose count differs from joints");
                // 64 bytes are one matrix of 16 floats, already in glm's column order.
                for (size_t k = 0; k < count; ++k) std::memcpy(glm::value_ptr(mats[k]), &f[k * 16], 64);
            }
            ibms.push_back(std::move(mats));
            out_.skins.push_back(std::move(skin));
        }
        // A mesh takes the bind poses of the first skin it is drawn with.
        std::vector<int> meshSkin(out_.meshes.size(), -1);
        for (auto& node : out_.nodes) {
            if (node.mesh < 0 || node.skin < 0) continue;
            auto& mesh = *out_.meshes[node.mesh];
            // The first skinned node in node order decides. A later skin with as many joints is
            // accepted, but its own matrices are not used.
            if (meshSkin[node.mesh] == -1) {
                meshSkin[node.mesh] = node.skin;
                mesh.bindposes = ibms[node.skin];
            } else if (out_.skins[meshSkin[node.mesh]].joints.size() != out_.skins[node.skin].joints.size()) {
                return Fail("mesh '" + mesh.name + "' used with skins of different sizes");
            }
        }
        for (size_t m = 0; m < out_.meshes.size(); ++m)
            if (meshSkin[m] == -1) out_.meshes[m]->boneWeights.clear();  // joints without a skin mean nothing
        return true;
    }

    // Turns each channel into curves bound to a node path, not an index, so a clip can play on any
    // object tree with the same names. A weights channel drives all shapes of a mesh at once and
    // is split into one curve per shape.
    bool Animations() {
        for (const auto& ga : m_.animations) {
            auto clip = std::make_shared<AnimationClip>();
            clip->name = ga.name;
            for (const auto& ch : ga.channels) {
                if (ch.sampler < 0 || ch.sampler >= static_cast<int>(ga.samplers.size()))
                    return Fail("animation '" + ga.name + "' sampler out of range");
                if (ch.target_node < 0 || ch.target_node >= static_cast<int>(out_.nodes.size()))
                    return Fail("animation '" + ga.name + "' target out of range");
                const auto& s = ga.samplers[ch.sampler];
                Interpolation interp = Interpolation::Linear;
                if (s.interpolation == "STEP") interp = Interpolation::Step;
                else if (s.interpolation == "CUBICSPLINE") interp = Interpolation::CubicSpline;
                std::vector<float> times;
                if (!r_.Floats(s.input, TINYGLTF_TYPE_SCALAR, times)) return Fail(r_.error);
                // Equal neighbouring times pass; a step backwards or a negative time fails. NaN
                // was already refused by Floats.
                for (size_t i = 0; i < times.size(); ++i)
                    if (times[i] < 0 || (i && times[i] < times[i - 1]))
                        return Fail("animation '" + ga.name + "' key times not increasing");
                // A cubic key has three output entries: in-tangent, value and out-tangent.
                const size_t per = interp == Interpolation::CubicSpline ? 3 : 1;
                const std::string path = out_.NodePath(ch.target_node);
                if (ch.target_path == "weights") {
                    const auto& node = out_.nodes[ch.target_node];
                    if (node.mesh < 0) return Fail("animation '" + ga.name + "' animates weights of a node without mesh");
                    const auto& shapes = out_.meshes[node.mesh]->blendShapes;
                    if (shapes.empty()) return Fail("animation '" + ga.name + "' animates a mesh without blend shapes");
                    std::vector<float> v;
                    if (!r_.Floats(s.output, TINYGLTF_TYPE_SCALAR, v)) return Fail(r_.error);
                    // The output holds one number for each key, entry and shape. Two cubic keys on
                    // a mesh with 4 shapes need 2 * 3 * 4 = 24.
                    if (v.size() != times.size() * per * shapes.size())
                        return Fail("animation '" + ga.name + "' weight count differs");
                    for (size_t t = 0; t < shapes.size(); ++t) {
                        BlendShapeCurve c;
                        c.path = path;
                        c.shapeName = shapes[t].name;
                        c.interpolation = interp;
                        c.times = times;
                        // The numbers of all shapes lie side by side in each entry. With 2 cubic
                        // shapes, the value (e = 1) of key 1 for shape 0 is at (1 * 3 + 1) * 2 + 0
                        // = 8. Tangents are scaled by 100 too, to match their values.
                        for (size_t k = 0; k < times.size(); ++k)
                            for (size_t e = 0; e < per; ++e)
                                c.values.push_back(v[(k * per + e) * shapes.size() + t] * 100.0f);
                        clip->blendShapeCurves.push_back(std::move(c));
                    }
                    continue;
                }
                TransformCurve c;
                c.path = path;
                c.interpolation = interp;
                c.times = times;
                // The property decides the element type that Floats will insist on: four
                // components for a rotation, three for the others.
                int type = TINYGLTF_TYPE_VEC3;
                if (ch.target_path == "translation") c.property = TransformProperty::Position;
                else if (ch.target_path == "scale") c.property = TransformProperty::Scale;
                else if (ch.target_path == "rotation") c.property = TransformProperty::Rotation, type = TINYGLTF_TYPE_VEC4;
                else return Fail("animation '" + ga.name + "' unknown target path '" + ch.target_path + "'");
                std::vector<float> v;
                size_t count = 0;
                if (!r_.Floats(s.output, type, v, &count)) return Fail(r_.error);
                if (count != times.size() * per) return Fail("animation '" + ga.name + "' output count differs");
                const int nc = type == TINYGLTF_TYPE_VEC4 ? 4 : 3;
                // Values are vec4 for every property; w is 0 for positions and scales.
                for (size_t k = 0; k < count; ++k)
                    c.values.emplace_back(v[k * nc], v[k * nc + 1], v[k * nc + 2], nc == 4 ? v[k * nc + 3] : 0.0f);
                clip->transformCurves.push_back(std::move(c));
            }
            // The last key sets the length unless the extras below ask for a longer one.
            clip->length = clip->MaxKeyTime();
            const json extras = ParseExtras(ga.extras_json_string);
            if (extras.is_object()) {
                if (extras.contains("wrapMode") && extras["wrapMode"].is_string())
                    clip->wrapMode = WrapModeFromText(extras["wrapMode"].get<std::string>());
                if (extras.contains("frameRate") && extras["frameRate"].is_number()) {
                    float fr = extras["frameRate"].get<float>();
                    // A value outside this range leaves the clip's default rate in place.
                    if (std::isfinite(fr) && fr > 0 && fr <= 1000) clip->frameRate = fr;
                }
                if (extras.contains("length") && extras["length"].is_number()) {
                    float len = extras["length"].get<float>();
                    // Extras may lengthen a clip, for a pause after the last key, but not cut keys
                    // off. With the last key at 1.5 s, 2.0 is taken and 1.0 is ignored.
                    if (std::isfinite(len) && len >= clip->length && len < 1e6f) clip->length = len;
                }
                if (extras.contains("events") && extras["events"].is_array()) {
                    for (const auto& e : extras["events"]) {
                        // An event needs a time and a function name, and its absence fails the
                        // import; the optional parameters below are just skipped when their type
                        // is wrong.
                        if (!e.is_object() || !e.contains("time") || !e["time"].is_number() || !e.contains("function") ||
                            !e["function"].is_string())
                            return Fail("animation '" + ga.name + "' has a malformed event");
                        AnimationEvent ev;
                        ev.time = e["time"].get<float>();
                        if (!std::isfinite(ev.time)) return Fail("animation '" + ga.name + "' event time not finite");
                        ev.functionName = e["function"].get<std::string>();
                        if (e.contains("string") && e["string"].is_string()) ev.stringParameter = e["string"].get<std::string>();
                        if (e.contains("float") && e["float"].is_number()) ev.floatParameter = e["float"].get<float>();
                        if (e.contains("int") && e["int"].is_number_integer()) {
                            auto iv = e["int"].get<int64_t>();
                            // Outside the int range the parameter keeps its default of 0 instead
                            // of being cut down to its low bits.
                            if (iv >= INT32_MIN && iv <= INT32_MAX) ev.intParameter = static_cast<int>(iv);
                        }
                        // AddEvent keeps the list sorted by time, so the order in the file does
                        // not matter.
                        clip->AddEvent(std::move(ev));
                    }
                }
            }
            out_.animations.push_back(std::move(clip));
        }
        return true;
    }

    bool Finish() {
        std::string why;
        // The finished model faces the same check that ExportGlb applies before writing.
        if (!out_.Validate(&why)) return Fail(why);
        return true;
    }

    const tg::Model& m_;
    Model& out_;
    Reader r_;
    // Material index per submesh, for each mesh; filled and read within Meshes().
    std::vector<std::vector<int>> meshMaterials_;
    // Starting blend-shape weights for each mesh, already on the 0 to 100 scale.
    std::vector<std::vector<float>> meshWeights_;
};

// --- export
class Exporter {
public:
    // Creates the one buffer that View appends to, so it must exist before the first View call.
    // The source model is held by reference and must outlive the exporter.
    explicit Exporter(const Model& m) : m_(m) {
        g_.buffers.emplace_back();
        g_.asset.version = "2.0";
        g_.asset.generator = "tavimo";
    }
    tg::Model& model() { return g_; }

    // Extras are put into the written JSON chunk afterwards (tinygltf's own value type drops empty objects).
    struct Extra {
        // Name of a top-level glTF array; with `index` it says which element gets `value` as its
        // extras.
        const char* array;
        size_t index;
        json value;
    };
    // Filled during Run and consumed by ExportGlb. Each index is the array's size just before the
    // element is appended, so an entry must be recorded before its element's push_back.
    std::vector<Extra> extras_;

    // Appends bytes to the buffer and returns the index of a new view on them. The start is first
    // padded to a multiple of 4, as glTF wants component data aligned: after 10 bytes two zeros
    // follow and the view begins at 12. The padding is not counted in byteLength.
    int View(const void* data, size_t bytes, int target) {
        auto& buf = g_.buffers[0].data;
        while (buf.size() % 4) buf.push_back(0);
        tg::BufferView bv;
        bv.buffer = 0;
        bv.byteOffset = buf.size();
        bv.byteLength = bytes;
        bv.target = target;
        const auto* p = static_cast<const uint8_t*>(data);
        buf.insert(buf.end(), p, p + bytes);
        g_.bufferViews.push_back(bv);
        return static_cast<int>(g_.bufferViews.size()) - 1;
    }
    // Writes tightly packed elements and returns the accessor's index. The caller's array must
    // hold the computed size: 10 float VEC3 elements take 10 * 4 * 3 = 120 bytes.
    int Accessor(const void* data, size_t count, int comp, int type, int target, bool minMax = false) {
        const size_t bytes = count * tg::GetComponentSizeInBytes(comp) * tg::GetNumComponentsInType(type);
        tg::Accessor a;
        a.bufferView = View(data, bytes, target);
        a.componentType = comp;
        a.type = type;
        a.count = count;
        // glTF requires the bounds for vertex positions and for animation key times, so those
        // callers ask for them.
        if (minMax && comp == TINYGLTF_COMPONENT_TYPE_FLOAT) {
            const int nc = tg::GetNumComponentsInType(type);
            const float* f = static_cast<const float*>(data);
            a.minValues.assign(nc, std::numeric_limits<double>::max());
            a.maxValues.assign(nc, std::numeric_limits<double>::lowest());
            for (size_t i = 0; i < count; ++i)
                for (int c = 0; c < nc; ++c) {
                    a.minValues[c] = std::min<double>(a.minValues[c], f[i * nc + c]);
                    a.maxValues[c] = std::max<double>(a.maxValues[c], f[i * nc + c]);
                }
        }
        g_.accessors.push_back(a);
        return static_cast<int>(g_.accessors.size()) - 1;
    }

    // Writes textures first, since materials refer to their indices, then nodes with their meshes,
    // then skins and clips. Nodes keep their positions in the list, so children, joints, roots and
    // channel targets can use the model's indices unchanged.
    bool Run(std::string& err) {
        std::map<const Texture2D*, int> texIndex;
        for (size_t i = 0; i < m_.textures.size(); ++i) {
            const auto& t = m_.textures[i];
            // The comma expression stores the reason and then returns false; the same form is used
            // for the other failures.
            if (!t) return err = "empty texture", false;
            auto png = t->EncodeToPNG();
            if (png.empty()) return err = "texture '" + t->name + "' has no pixels", false;
            tg::Image img;
            img.name = t->name;
            img.mimeType = "image/png";
            // The PNG bytes go into the buffer, so the result needs no external file.
            img.bufferView = View(png.data(), png.size(), 0);
            g_.images.push_back(img);
            tg::Sampler s;
            s.wrapS = s.wrapT = SamplerFromWrap(t->wrapMode);
            g_.samplers.push_back(s);
            tg::Texture tex;
            tex.name = t->name;
            // Image, sampler and texture are added together once per texture, so all three share
            // the index i.
            tex.source = static_cast<int>(i);
            tex.sampler = static_cast<int>(i);
            g_.textures.push_back(tex);
            texIndex[t.get()] = static_cast<int>(i);
        }
        for (const auto& mat : m_.materials) {
            if (!mat) return err = "empty material", false;
            tg::Material gm;
            gm.name = mat->name;
            // The extras carry every named property, while glTF itself gets only the base colour
            // and main texture, which other tools can show.
            json extras = {{"shader", mat->shaderName()}};
            json floats = json::object(), colors = json::object(), vectors = json::object(), textures = json::object();
            for (const auto& [k, v] : mat->floats()) floats[k] = v;
            for (const auto& [k, v] : mat->colors()) colors[k] = {v.r, v.g, v.b, v.a};
            for (const auto& [k, v] : mat->vectors()) vectors[k] = {v.x, v.y, v.z, v.w};
            for (const auto& [k, v] : mat->textures()) {
                if (!v) continue;
                // Textures are matched by object identity, not by name, so an equal copy that is
                // not in the model's list fails the export.
                auto it = texIndex.find(v.get());
                if (it == texIndex.end()) return err = "material '" + mat->name + "' texture is not in the model", false;
                textures[k] = it->second;
            }
            extras["floats"] = floats;
            extras["colors"] = colors;
            extras["vectors"] = vectors;
            extras["textures"] = textures;
            extras_.push_back({"materials", g_.materials.size(), extras});
            // Repeats the colour in the standard field; without it, glTF's default of white stands
            // there.
            if (mat->colors().count("_Color")) {
                auto c = mat->GetColor("_Color");
                gm.pbrMetallicRoughness.baseColorFactor = {c.r, c.g, c.b, c.a};
            }
            if (auto t = mat->mainTexture(); t && texIndex.count(t.get()))
                gm.pbrMetallicRoughness.baseColorTexture.index = texIndex[t.get()];
            g_.materials.push_back(gm);
        }
        // Meshes are written per node (materials live on nodes here, on primitives in glTF).
        std::map<std::pair<int, std::vector<int>>, int> written;
        for (size_t i = 0; i < m_.nodes.size(); ++i) {
            const auto& node = m_.nodes[i];
            tg::Node gn;
            gn.name = node.name;
            gn.translation = {node.position.x, node.position.y, node.position.z};
            gn.rotation = {node.rotation.x, node.rotation.y, node.rotation.z, node.rotation.w};
            gn.scale = {node.scale.x, node.scale.y, node.scale.z};
            gn.children = node.children;
            if (node.mesh >= 0) {
                // The materials are part of the key: two nodes that draw mesh 0 with materials {1}
                // and {2} need two glTF meshes, while equal lists share one.
                auto key = std::make_pair(node.mesh, node.materials);
                auto it = written.find(key);
                if (it == written.end()) it = written.emplace(key, WriteMesh(*m_.meshes[node.mesh], node.materials)).first;
                gn.mesh = it->second;
                gn.skin = node.skin;
                // Back from the 0 to 100 scale to glTF's 0 to 1.
                for (float w : node.blendShapeWeights) gn.weights.push_back(w / 100.0);
            }
            if (!node.components.is_null())
                extras_.push_back({"nodes", g_.nodes.size(), json{{"components", node.components}}});
            g_.nodes.push_back(gn);
        }
        for (size_t s = 0; s < m_.skins.size(); ++s) {
            const auto& skin = m_.skins[s];
            tg::Skin gs;
            gs.name = skin.name;
            gs.joints = skin.joints;
            // glTF's skeleton must be a common root of the joints; any other root bone is left out (a
            // reader then takes the first joint).
            gs.skeleton = IsCommonRoot(skin.rootBone, skin.joints) ? skin.rootBone : -1;
            // Bind poses come from the first mesh drawn with this skin.
            for (const auto& node : m_.nodes) {
                // The search ends at the first node that draws a mesh with this skin, whether or
                // not its bind poses fit. If the sizes differ, no matrices are written, and the
                // importer then assumes identity.
                if (node.skin != static_cast<int>(s) || node.mesh < 0) continue;
                const auto& bp = m_.meshes[node.mesh]->bindposes;
                if (bp.size() == skin.joints.size())
                    gs.inverseBindMatrices = Accessor(bp.data(), bp.size(), TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4, 0);
                break;
            }
            g_.skins.push_back(gs);
        }
        for (const auto& clip : m_.animations) {
            if (!clip) return err = "empty clip", false;
            if (!WriteClip(*clip, err)) return false;
        }
        tg::Scene scene;
        scene.nodes = m_.roots;
        g_.scenes.push_back(scene);
        g_.defaultScene = 0;
        return true;
    }

private:
    // True when `root` is every joint or an ancestor of it.
    bool IsCommonRoot(int root, const std::vector<int>& joints) const {
        if (root < 0) return false;
        for (int j : joints) {
            // Climbs from the joint until it meets the root or runs out of parents at -1. With the
            // chain 0 > 1 > 2 and joints {1, 2}, root 0 passes, but root 2 fails because the climb
            // from 1 never meets it.
            int n = j;
            while (n >= 0 && n != root) n = m_.nodes[n].parent;
            if (n != root) return false;
        }
        return true;
    }

    // Writes the vertex data once and gives every submesh the same accessors, with only its own
    // indices and material. The importer recognises this by the equal stream lists and keeps the
    // vertices shared.
    int WriteMesh(const Mesh& mesh, const std::vector<int>& materials) {
        tg::Mesh gm;
        gm.name = mesh.name;
        const size_t n = mesh.vertices.size();
        std::map<std::string, int> attrs;
        attrs["POSITION"] = Accessor(mesh.vertices.data(), n, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3,
                                     TINYGLTF_TARGET_ARRAY_BUFFER, true);
        if (!mesh.normals.empty())
            attrs["NORMAL"] = Accessor(mesh.normals.data(), n, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3,
                                       TINYGLTF_TARGET_ARRAY_BUFFER);
        if (!mesh.uv.empty())
            attrs["TEXCOORD_0"] = Accessor(mesh.uv.data(), n, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2,
                                           TINYGLTF_TARGET_ARRAY_BUFFER);
        if (!mesh.boneWeights.empty()) {
            std::vector<uint16_t> joints(n * 4);
            std::vector<float> weights(n * 4);
            for (size_t i = 0; i < n; ++i)
                for (int k = 0; k < 4; ++k) {
                    // Joints are written as 16-bit numbers, so the index is held to 0..65535
                    // before the cast.
                    joints[i * 4 + k] = static_cast<uint16_t>(std::clamp(mesh.boneWeights[i].boneIndex[k], 0, 65535));
                    weights[i * 4 + k] = mesh.boneWeights[i].weight[k];
                }
            attrs["JOINTS_0"] = Accessor(joints.data(), n, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4,
                                         TINYGLTF_TARGET_ARRAY_BUFFER);
            attrs["WEIGHTS_0"] = Accessor(weights.data(), n, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4,
                                          TINYGLTF_TARGET_ARRAY_BUFFER);
        }
        std::vector<std::map<std::string, int>> targets;
        // glTF has no field for target names; they go into "targetNames", where the importer looks
        // for them.
        json names = json::array();
        for (const auto& bs : mesh.blendShapes) {
            std::map<std::string, int> t;
            t["POSITION"] = Accessor(bs.deltaVertices.data(), n, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3,
                                     TINYGLTF_TARGET_ARRAY_BUFFER, true);
            if (!bs.deltaNormals.empty())
                t["NORMAL"] = Accessor(bs.deltaNormals.data(), n, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3,
                                       TINYGLTF_TARGET_ARRAY_BUFFER);
            targets.push_back(std::move(t));
            names.push_back(bs.name);
        }
        // Recorded before the mesh is appended below, so the current size is the index it will
        // get.
        if (!mesh.blendShapes.empty()) extras_.push_back({"meshes", g_.meshes.size(), json{{"targetNames", names}}});
        for (size_t s = 0; s < mesh.submeshes.size(); ++s) {
            tg::Primitive p;
            p.attributes = attrs;
            p.targets = targets;
            p.mode = TINYGLTF_MODE_TRIANGLES;
            p.indices = Accessor(mesh.submeshes[s].data(), mesh.submeshes[s].size(), TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                                 TINYGLTF_TYPE_SCALAR, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
            // A submesh beyond the end of the material list has none.
            p.material = s < materials.size() ? materials[s] : -1;
            gm.primitives.push_back(std::move(p));
        }
        g_.meshes.push_back(std::move(gm));
        return static_cast<int>(g_.meshes.size()) - 1;
    }

    bool WriteClip(const AnimationClip& clip, std::string& err) {
        tg::Animation ga;
        ga.name = clip.name;
        auto interpText = [](Interpolation i) {
            return i == Interpolation::Step ? "STEP" : i == Interpolation::CubicSpline ? "CUBICSPLINE" : "LINEAR";
        };
        for (const auto& c : clip.transformCurves) {
            // glTF channels target node indices, so each path must lead to a node of this model;
            // one that does not fails the whole export.
            const int node = m_.FindNode(c.path);
            if (node < 0) return err = "clip '" + clip.name + "' path '" + c.path + "' is not a node", false;
            // A curve without keys would make an accessor with count 0, which Reader refuses on
            // import, so it is left out.
            if (c.times.empty()) continue;
            tg::AnimationSampler s;
            s.input = Accessor(c.times.data(), c.times.size(), TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR, 0, true);
            std::vector<float> v;
            const bool rot = c.property == TransformProperty::Rotation;
            for (const auto& x : c.values) {
                // Values are stored as vec4, but only rotations are written with w, to match the
                // element type chosen below.
                v.insert(v.end(), {x.x, x.y, x.z});
                if (rot) v.push_back(x.w);
            }
            s.output = Accessor(v.data(), c.values.size(), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                rot ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, 0);
            s.interpolation = interpText(c.interpolation);
            ga.samplers.push_back(s);
            tg::AnimationChannel ch;
            ch.sampler = static_cast<int>(ga.samplers.size()) - 1;
            ch.target_node = node;
            ch.target_path = rot ? "rotation" : c.property == TransformProperty::Scale ? "scale" : "translation";
            ga.channels.push_back(ch);
        }
        // Blend-shape curves of one node become one weights channel; shapes without a curve hold 0.
        std::map<int, std::vector<const BlendShapeCurve*>> byNode;
        for (const auto& c : clip.blendShapeCurves) {
            const int node = m_.FindNode(c.path);
            if (node < 0 || m_.nodes[node].mesh < 0)
                return err = "clip '" + clip.name + "' path '" + c.path + "' is not a mesh node", false;
            // The pointers refer into `clip`, which does not change while this runs.
            byNode[node].push_back(&c);
        }
        for (const auto& [node, curves] : byNode) {
            const auto& shapes = m_.meshes[m_.nodes[node].mesh]->blendShapes;
            // A weights channel has a single list of key times and one interpolation for all
            // shapes, so the curves must agree on both; the first serves as the measure.
            const auto& first = *curves.front();
            for (const auto* c : curves)
                if (c->times != first.times || c->interpolation != first.interpolation)
                    return err = "clip '" + clip.name + "' blend-shape curves of one node must share keys", false;
            const size_t per = first.interpolation == Interpolation::CubicSpline ? 3 : 1;
            // Starts at zero, so shapes without a curve need no further work.
            std::vector<float> v(first.times.size() * per * shapes.size(), 0.0f);
            for (const auto* c : curves) {
                int shape = -1;
                for (size_t k = 0; k < shapes.size(); ++k)
                    if (shapes[k].name == c->shapeName) shape = static_cast<int>(k);
                if (shape < 0) return err = "clip '" + clip.name + "' names an unknown blend shape", false;
                // k already counts tangents as entries of their own, so no factor for them is
                // needed. With 3 shapes, entry 2 of shape 1 goes to 2 * 3 + 1 = 7. This is the
                // layout that Importer::Animations reads.
                for (size_t k = 0; k < c->values.size(); ++k) v[k * shapes.size() + shape] = c->values[k] / 100.0f;
            }
            tg::AnimationSampler s;
            s.input = Accessor(first.times.data(), first.times.size(), TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR,
                               0, true);
            s.output = Accessor(v.data(), v.size(), TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR, 0);
            s.interpolation = interpText(first.interpolation);
            ga.samplers.push_back(s);
            tg::AnimationChannel ch;
            ch.sampler = static_cast<int>(ga.samplers.size()) - 1;
            ch.target_node = node;
            ch.target_path = "weights";
            ga.channels.push_back(ch);
        }
        json events = json::array();
        for (const auto& e : clip.events)
            events.push_back({{"time", e.time},
                              {"function", e.functionName},
                              {"string", e.stringParameter},
                              {"float", e.floatParameter},
                              {"int", e.intParameter}});
        // Length is written because it may exceed the last key time, from which an importer would
        // otherwise derive it. The keys must match those read in Importer::Animations.
        extras_.push_back({"animations", g_.animations.size(),
                           json{{"wrapMode", WrapModeText(clip.wrapMode)},
                                {"frameRate", clip.frameRate},
                                {"length", clip.length},
                                {"events", events}}});
        g_.animations.push_back(std::move(ga));
        return true;
    }

    const Model& m_;
    tg::Model g_;
};

}  // namespace

// Fills `out` only on success; on every failure it is empty and `why`, if given, holds the reason.
// Whatever `out` held before the call is lost in either case.
bool ImportGlb(std::span<const uint8_t> bytes, Model& out, std::string* why) {
    out = Model{};
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        // Drops what the importer had already built, so no caller sees half a model.
        out = Model{};
        return false;
    };
    // 20 bytes are the 12-byte header plus the length and type of the first chunk, which the reads
    // below need.
    if (bytes.size() < 20 || bytes.size() > kMaxGlbBytes) return fail("not a glTF binary (size)");
    if (std::memcmp(bytes.data(), "glTF", 4) != 0) return fail("not a glTF binary (magic)");
    // The loader keeps extras as printed JSON, which recurses: the JSON chunk's nesting is checked first.
    std::uint32_t jsonLength = 0;
    std::memcpy(&jsonLength, bytes.data() + 12, 4);
    // The declared length is cut to the bytes present, so a wrong one cannot lead the check past
    // the end.
    if (!JsonDepthWithin(bytes.subspan(20, std::min<std::size_t>(jsonLength, bytes.size() - 20))))
        return fail("glTF JSON nested deeper than " + std::to_string(kJsonMaxDepth) + " levels");
    tg::TinyGLTF loader;
    // The four refusing callbacks must be set before the load, as must the image loader that fills
    // in pixels.
    loader.SetFsCallbacks({&NoFileExists, &NoExpand, &NoRead, &NoWrite, nullptr});
    loader.SetImageLoader(&LoadImageChecked, nullptr);
    // Makes tinygltf keep extras as text in extras_json_string, the field from which ParseExtras
    // reads.
    loader.SetStoreOriginalJSONForExtrasAndExtensions(true);
    tg::Model gm;
    std::string err, warn;
    bool ok = false;
    try {
        // The empty last argument is the base directory; external files are refused anyway.
        ok = loader.LoadBinaryFromMemory(&gm, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()), "");
    } catch (const std::exception& e) {
        return fail(std::string("glTF parse error: ") + e.what());
    }
    if (!ok) return fail("glTF load failed: " + (err.empty() ? warn : err));
    Importer importer(gm, out);
    // Exceptions raised while building, for example by a failed allocation, become an ordinary
    // failure with a reason.
    try {
        if (!importer.Run()) return fail(importer.error);
    } catch (const std::exception& e) {
        return fail(std::string("glTF import error: ") + e.what());
    }
    return true;
}

// Returns the file's bytes, or an empty vector with the reason in `why`. The model is validated
// first because Exporter uses its mesh, skin and node indices without checking them again.
std::vector<uint8_t> ExportGlb(const Model& model, std::string* why) {
    std::string reason;
    if (!model.Validate(&reason)) {
        if (why) *why = reason;
        return {};
    }
    Exporter exporter(model);
    if (!exporter.Run(reason)) {
        if (why) *why = reason;
        return {};
    }
    tg::TinyGLTF writer;
    writer.SetFsCallbacks({&NoFileExists, &NoExpand, &NoRead, &NoWrite, nullptr});
    std::ostringstream os;
    // The flags ask for compact JSON and for the binary container. The extras are still missing
    // from this result and are added below.
    if (!writer.WriteGltfSceneToStream(&exporter.model(), os, false, true)) {
        if (why) *why = "glTF write failed";
        return {};
    }
    const std::string glb = os.str();
    // GLB: 12-byte header, JSON chunk (length, "JSON", text), then the BIN chunk.
    uint32_t jsonLen = 0;
    if (glb.size() < 20) {
        if (why) *why = "glTF write gave no binary";
        return {};
    }
    std::memcpy(&jsonLen, glb.data() + 12, 4);
    // Subtracting from the size, which is at least 20 here, avoids an overflow in 20 + jsonLen.
    if (jsonLen > glb.size() - 20) {
        if (why) *why = "glTF write gave a bad binary";
        return {};
    }
    json doc = json::parse(glb.substr(20, jsonLen), nullptr, false);
    if (doc.is_discarded()) {
        if (why) *why = "glTF write gave bad JSON";
        return {};
    }
    // The written arrays keep the exporter's order, so the recorded indices still fit. The values
    // are moved out, so extras_ cannot be used again afterwards.
    for (auto& e : exporter.extras_) doc[e.array][e.index]["extras"] = std::move(e.value);
    // The new text is longer, so it is padded with spaces to a multiple of 4 as GLB requires: 1001
    // characters become 1004. The padding is part of the chunk's length.
    std::string text = doc.dump();
    while (text.size() % 4) text += ' ';
    // Keeps magic and version from the old header; the total length at offset 8 is out of date
    // until it is replaced at the end.
    std::vector<uint8_t> out(glb.begin(), glb.begin() + 12);
    // Byte by byte, little-endian as GLB wants (a range insert from a local trips g++ 12's -Warray-bounds at -O3).
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put32(static_cast<uint32_t>(text.size()));
    out.insert(out.end(), {'J', 'S', 'O', 'N'});
    out.insert(out.end(), text.begin(), text.end());
    // The rest, the BIN chunk with its own header, is copied unchanged. Its buffer views count
    // from the start of the chunk's data, so the longer JSON does not shift them.
    out.insert(out.end(), glb.begin() + 20 + jsonLen, glb.end());
    // Taken after the last insert, as it must cover the header and both chunks.
    const uint32_t total = static_cast<uint32_t>(out.size());
    std::memcpy(&out[8], &total, 4);
    return out;
}

}  // namespace platform
