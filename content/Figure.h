#pragma once
// The one humanoid skeleton every avatar part is skinned to, and small shape builders that make skinned,
// low-poly cartoon geometry on it. Positions are in the avatar's rest space (metres, y up, facing +z).
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/assets/Model.h"

namespace tavimo_content {

struct Skeleton {
    std::vector<std::string> names;
    std::vector<int> parent;          // index into names, -1 for the first bone
    std::vector<glm::vec3> local;     // rest offset from the parent
    std::vector<glm::vec3> world;     // rest position
    int Find(const std::string& name) const;
};

// Hips, Spine, Chest, Neck, Head, arms and legs: 17 bones, the same list, order and bind poses for every part.
const Skeleton& HumanSkeleton();

// Rest landmarks of the figure, so parts fit each other.
struct Landmarks {
    static constexpr float headRadius = 0.17f;
    static glm::vec3 HeadCenter();       // centre of the head sphere
    static glm::vec3 EyeCenter(int side);  // side -1 right, +1 left; eyeball centre
    static constexpr float eyeballRadius = 0.036f;
};

// Adds the skeleton under `parent` ("Armature" holding the bone chain) and returns the bone node indices in
// skeleton order.
std::vector<int> AddArmature(platform::Model& model, int parent);

// Collects geometry into one mesh; every vertex is weighted to one or two bones of a bone list.
class ShapeBuilder {
public:
    explicit ShapeBuilder(std::string meshName, int submeshes = 1);

    // An ellipsoid around `center` with radii `r`, keeping the band between latitudes vMin..vMax (-1 bottom,
    // +1 top); rigid on `bone`.
    void Ellipsoid(int submesh, glm::vec3 center, glm::vec3 r, int bone, int segments = 14, int rings = 8,
                   float vMin = -1, float vMax = 1, bool flipInside = false);
    // A tapered elliptic tube from p0 to p1 (radii across x and z at each end), blending bone a into bone b.
    void Tube(int submesh, glm::vec3 p0, glm::vec3 p1, glm::vec2 r0, glm::vec2 r1, int boneA, int boneB,
              int segments = 12, int rings = 4, bool capStart = true, bool capEnd = true);
    // A box rigid on `bone`.
    void Box(int submesh, glm::vec3 center, glm::vec3 half, int bone);
    // A curved strip (eyelash, brow) through `points`, `height` tall, facing +z, rigid on `bone`.
    void Strip(int submesh, const std::vector<glm::vec3>& points, float height, int bone);

    // The mesh with bind poses of `bindBones` (world rest positions; identity rotations).
    std::shared_ptr<platform::Mesh> Finish(const std::vector<glm::vec3>& bindBones);

private:
    void Vertex(glm::vec3 p, glm::vec3 n, glm::vec2 uv, int boneA, int boneB = -1, float wB = 0);
    std::shared_ptr<platform::Mesh> mesh_;
};

// Rotation about an axis through `pivot`, applied to a point (for posed shapes such as tilted feet).
glm::vec3 RotateAbout(glm::vec3 p, glm::vec3 pivot, glm::vec3 axis, float degrees);

}  // namespace tavimo_content
