#pragma once
// The desktop host's state: its configuration and the record of every call made into it.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#define TAVIMO_EXPORT extern "C" __attribute__((visibility("default")))

namespace host {

struct Config {
    std::string root;
    std::string featureBundleFolder, userInfoFolder, gifSaveFolder, homeActionPath, filmPath;
    std::string doubleLensBundlePath, gifBundlePath, recordVideoPath;
    std::string rootUrl, appVersion, did;
    std::string theme, animationPlay, waterMask;
    std::string gifFrameRate, gifFrameWidth, gifFrameHeight;
    std::string profileCharacterOffset, photoBoothOtherJson;
    std::string initSceneName, userCount, arInitWithFrontCamera;
    int maxCountOfAvatars = 1;
    int networkStatus = 2;
    std::vector<std::string> avatarJsonPaths;
    std::map<std::string, int> installed;
    std::set<std::string> nullTexts;
};

// A text argument as it is recorded: the text, or null for a null pointer.
nlohmann::json Text(const char* text);

// Records a call that answers nothing.
void Note(const char* name, nlohmann::json args);

// Records a call that answers a text read from the configuration (or changes it): the answer in a fresh
// malloc'd buffer, or null when the function is listed in nullTexts.
char* AnswerText(const char* name, nlohmann::json args, std::string (*answer)(Config&, const nlohmann::json&));

// Records a call that answers an integer.
int AnswerInt(const char* name, nlohmann::json args, int (*answer)(Config&, const nlohmann::json&));

// Runs `change` on the configuration, then records the call.
void Change(const char* name, nlohmann::json args, void (*change)(Config&, const nlohmann::json&));

// Records an integer out-parameter call: `value` is written through `out` when it is not null.
void AnswerOut(const char* name, int* out, int (*answer)(Config&));

// The control side.
bool Configure(const std::string& jsonText, std::string& error);
nlohmann::json EffectiveConfig();
nlohmann::json Calls(int first);
int CallCount();
void ClearCalls();
void SetListener(void (*listener)(const char*, void*), void* user);
void ResetAll();
std::string LastError();
void SetLastError(std::string error);

// One call as its printed line: host: _name("a", 1) -> "r"
std::string FormatLine(const std::string& name, const nlohmann::json& args, const nlohmann::json* result);

}  // namespace host
