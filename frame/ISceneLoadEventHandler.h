#pragma once
// What a component implements to take part in the scene-load protocol of Home.
#include <string>

class ISceneLoadEventHandler {
public:
    virtual ~ISceneLoadEventHandler() = default;
    // Whether the component has finished its own loading for the new scene.
    virtual bool IsReady() = 0;
    // Before a scene change (nothing in the system calls this).
    virtual void OnPreLoadScene(const std::string& sceneName) = 0;
    // Once after a scene has loaded.
    virtual void OnPostLoadScene(const std::string& sceneName) = 0;
};
