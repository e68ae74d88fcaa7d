/*
 * Converts vectors, colours and quaternions between glm and the engine's types, component by
 * component and without normalizing or changing axes.
 */
#pragma once
// Between the asset data's glm values and the engine's value types.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Math.h"

namespace platform {

inline Vector3 ToVector3(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline Vector4 ToVector4(const glm::vec4& v) { return {v.x, v.y, v.z, v.w}; }
inline Quaternion ToQuaternion(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Color ToColor(const glm::vec4& c) { return {c.r, c.g, c.b, c.a}; }
inline glm::vec3 ToGlm(const Vector3& v) { return {v.x, v.y, v.z}; }
inline glm::vec4 ToGlm(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }
inline glm::vec4 ToGlm(const Color& c) { return {c.r, c.g, c.b, c.a}; }
// glm's constructor takes w first, while the engine type lists it last: identity {0, 0, 0, 1}
// becomes glm::quat(1, 0, 0, 0).
inline glm::quat ToGlm(const Quaternion& q) { return glm::quat(q.w, q.x, q.y, q.z); }

}  // namespace platform
