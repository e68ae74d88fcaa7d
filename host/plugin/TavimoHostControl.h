#pragma once
// Control exports of the desktop host plug-in, for the driver and the tests (not part of the host interface).
//
// Configuration is a JSON object; every key is optional and an unknown key is an error. Each configure call
// starts again from the defaults. Folders are taken relative to "root" unless absolute, and are created:
//   root                  default <temp>/tavimo-host
//   featureBundleFolder   "bundles"        userInfoFolder  "userinfo"     gifSaveFolder  "gif"
//   homeActionPath        "homeaction"     filmPath        "film"         doubleLensBundlePath "lens/"
//   gifBundlePath         "gifpack"        recordVideoPath ""  (also set by _setCurrentRecordVideoPath)
//   rootUrl "http://127.0.0.1:8080/"   appVersion "1.0.0"   did "desktop-host-0001"
//   theme "0"   animationPlay "1"   waterMask "0"   (true/false and numbers are accepted as "1"/"0"/text)
//   gifFrameRate "15"   gifFrameWidth "320"   gifFrameHeight "320"   profileCharacterOffset "0"
//   photoBoothOtherJson ""  (a text, or any JSON value which is answered in its text form)
//   initSceneName "Home"   userCount "1"   maxCountOfAvatars 1   networkStatus 2
//   avatarJsonPaths []   arInitWithFrontCamera "0"
//   installed {"facebook":0,"musiclly":0,"instagram":0,"snapchat":0}
//   nullTexts []  names of text-answering functions that answer a null pointer instead
//
// Every call of a host function is recorded in order as {"name", "args", "result"} ("result" only where the
// function answers something, an integer out-parameter counting as an answer) and handed to the listener as
// one line: host: _name("arg", ...) -> "result"
// Texts returned by these exports are malloc'd; release them with free().
#ifdef __cplusplus
extern "C" {
#endif

typedef void (*tavimo_host_listener)(const char* line, void* user);

// 1 on success; 0 with tavimo_host_last_error() saying why (the previous configuration then stays).
int tavimo_host_configure(const char* json);
int tavimo_host_configure_file(const char* path);
// The configuration in force, folders resolved to absolute paths.
char* tavimo_host_config(void);
char* tavimo_host_last_error(void);
// The recorded calls from index `first` on, as a JSON array.
char* tavimo_host_calls(int first);
int tavimo_host_call_count(void);
void tavimo_host_clear_calls(void);
// A null listener stops the lines.
void tavimo_host_set_listener(tavimo_host_listener listener, void* user);
// Defaults, an empty record and no listener.
void tavimo_host_reset(void);

#ifdef __cplusplus
}
#endif
