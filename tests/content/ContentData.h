#pragma once
// Reading the generated sample content for tests: packs (zip + index.json), GLB templates and their node
// components, resolved by id.
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/ZipArchive.h"
#include "platform/assets/Gltf.h"
#include "platform/assets/Model.h"

namespace content_test {

namespace fs = std::filesystem;
using nlohmann::json;

inline fs::path DataDir() { return fs::path(TAVIMO_DATA_DIR); }
inline fs::path ContentDir() { return DataDir() / "content"; }
inline fs::path ResourcesDir() { return DataDir() / "resources"; }

inline std::vector<uint8_t> ReadAll(const fs::path& p) {
    std::vector<uint8_t> out;
    FILE* f = std::fopen(p.string().c_str(), "rb");
    if (!f) return out;
    std::fseek(f, 0, SEEK_END);
    out.resize(static_cast<size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(out.data(), 1, out.size(), f) != out.size()) out.clear();
    std::fclose(f);
    return out;
}

inline json ReadJson(const fs::path& p) {
    const auto b = ReadAll(p);
    return json::parse(b.begin(), b.end(), nullptr, false);
}

inline bool LoadGlb(const std::vector<uint8_t>& bytes, platform::Model& m, std::string* why) {
    return platform::ImportGlb(bytes, m, why);
}

// One pack: its index and entry bytes.
struct Pack {
    std::unique_ptr<platform::ZipArchive> zip;
    json index;
    std::string error;

    static Pack Open(const fs::path& p) {
        Pack pack;
        pack.zip = platform::ZipArchive::OpenFile(p, &pack.error);
        if (!pack.zip) return pack;
        std::string text;
        if (!pack.zip->ReadText("index.json", text, &pack.error)) return pack;
        pack.index = json::parse(text, nullptr, false);
        return pack;
    }
    bool ok() const { return zip && index.is_array() && !index.empty(); }
    std::string MainName() const { return ok() ? index[0].value("name", "") : ""; }
    std::string MainType() const { return ok() ? index[0].value("type", "") : ""; }
    const json* Entry(const std::string& name) const {
        for (const auto& e : index)
            if (e.value("name", "") == name) return &e;
        return nullptr;
    }
    std::vector<uint8_t> Bytes(const std::string& name) const {
        std::vector<uint8_t> out;
        if (const json* e = Entry(name)) zip->Read(e->value("file", ""), out);
        return out;
    }
    bool Model(const std::string& name, platform::Model& m, std::string* why) const {
        return LoadGlb(Bytes(name), m, why);
    }
};

// The components of a template, by id, with the node that carries each.
struct Components {
    struct Ref {
        int node = -1;
        json comp;
    };
    std::map<int, Ref> byId;
    const platform::Model* model = nullptr;

    explicit Components(const platform::Model& m) : model(&m) {
        for (size_t n = 0; n < m.nodes.size(); ++n)
            if (m.nodes[n].components.is_array())
                for (const auto& c : m.nodes[n].components)
                    if (c.contains("id")) byId[c["id"].get<int>()] = {static_cast<int>(n), c};
    }
    // The components of a type on a node.
    std::vector<json> On(int node, const std::string& type) const {
        std::vector<json> out;
        const auto& list = model->nodes[node].components;
        if (list.is_array())
            for (const auto& c : list)
                if (c.value("type", "") == type) out.push_back(c);
        return out;
    }
    // The first component of a type anywhere, with its node.
    const Ref* First(const std::string& type) const {
        for (const auto& [id, r] : byId)
            if (r.comp.value("type", "") == type) return &r;
        return nullptr;
    }
    // A {"ref": id} value resolved to a component (by its id) or a node (id = node index + 1, as the model
    // template builder numbers its objects; `comp` is then null); null when it does not resolve.
    const Ref* Resolve(const json& v) const {
        if (!v.is_object() || !v.contains("ref") || !v["ref"].is_number_integer()) return nullptr;
        const int id = v["ref"].get<int>();
        auto it = byId.find(id);
        if (it != byId.end()) return &it->second;
        if (id < 1 || id > static_cast<int>(model->nodes.size())) return nullptr;
        auto [n, fresh] = nodes_.emplace(id, Ref{id - 1, nullptr});
        return &n->second;
    }
    // The node a reference names, directly or through one of its components; -1 when it does not resolve.
    int NodeOf(const json& v) const {
        const Ref* r = Resolve(v);
        return r ? r->node : -1;
    }
    mutable std::map<int, Ref> nodes_;
    static json Fields(const json& comp) { return comp.contains("fields") ? comp["fields"] : json::object(); }
};

// Bind poses equal within float noise.
inline bool SameMatrices(const std::vector<glm::mat4>& a, const std::vector<glm::mat4>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                if (std::abs(a[i][c][r] - b[i][c][r]) > 1e-5f) return false;
    return true;
}

// The bind poses of a template's meshes on its first skin (the shared skeleton); empty when it has none.
inline std::vector<glm::mat4> SharedBindPoses(const platform::Model& m) {
    for (const auto& n : m.nodes)
        if (n.skin == 0 && n.mesh >= 0) return m.meshes[n.mesh]->bindposes;
    return {};
}

inline int FindNodeNamed(const platform::Model& m, const std::string& name) {
    for (size_t i = 0; i < m.nodes.size(); ++i)
        if (m.nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace content_test
