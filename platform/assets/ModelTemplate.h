#pragma once
// A 3D template from a model: every node becomes an object (name, local TRS) of an off-scene template
// hierarchy; a node with a mesh gets a SkinnedMeshRenderer (skinned or with blend shapes) or a
// MeshRenderer, sharing the model's mesh and materials; bones are the skin's joints in order. The root gets
// an Animation player holding the model's clips (not playing). Components a node carries in its extras are
// added through the component registry in the scene-data form; in their fields, {"ref": i+1} names node i
// (component ids the content gives are looked up first), and {"asset": "<name>"} names the model's own clip,
// material, mesh or texture of that name (else a built-in resource path). A renderer the node's components
// already declare is completed with the mesh, materials and bones instead of being added twice.
// A model with several roots gets a holder root named `name`.
#include <memory>
#include <string>

#include "platform/Object.h"
#include "platform/assets/Model.h"

namespace platform {

// Null (logged) when the model is not valid.
std::shared_ptr<GameObject> BuildModelTemplate(const Model& model, const std::string& name);

}  // namespace platform
