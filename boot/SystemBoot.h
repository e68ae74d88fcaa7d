#pragma once
// The composition root above the six subsystems. Starting the system: every component type and scene of the
// system is registered, then the first scene "Home" is loaded. The desktop host and the end-to-end tests call
// this after setting the App folders and the plug-in path.
#include "platform/Engine.h"

namespace SystemBoot {

// Registers the component types of every subsystem and the scene data of every scene name
// (<installDataPath>/scenes/<name>.json; the build's data folder when the install folder has none).
void RegisterAll();
// Boots the engine when it is not running, registers everything, and loads "Home". False when it cannot.
bool Start(const platform::EngineConfig& config = {});

}  // namespace SystemBoot
