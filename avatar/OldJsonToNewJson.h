#pragma once
// OldJsonToNewJson: turns the older avatar record "Character Profile.json" (app data folder) into the flat
// profile Character.json (user-info folder) and hands that to InitCharacer.SendJson.
//
// Parts shipping with the app keep their bare bundle names; every other part is asked of the API
// ("v1/get_old2new_data", field "res_name": top#bottom#shoe, then ",name" for each other part), a reply
// element naming the asked garment triple becoming the suit. Colours are written in the profile file's own
// colour text (Help::ColorToText).
//
// Promises, for a file from outside:
// - the old file is deleted only after Character.json was written from a reply that resolved every asked
//   name; a failed request or an incomplete reply writes nothing and counts as one of three attempts, after
//   which the defaults are used and the old file stays for the next start;
// - an existing Character.json is never overwritten: the migration then writes and deletes nothing;
// - without an old file the host hears "false" and the settings are left as they are;
// - a file that is not JSON (or nests too deep) or whose object is empty ends the migration untouched.
#include <any>
#include <cstdint>
#include <map>
#include <string>

#include "assets/NetworkService.h"
#include "avatar/InitCharacer.h"
#include "frame/Json.h"
#include "frame/StringMap.h"
#include "platform/Object.h"

class OldJsonToNewJson : public platform::Component {
public:
    QFrame::OrderedJson ResultjsonData;             // not used
    std::map<std::string, std::any> resultDictionary;  // not used
    QFrame::StringMap newDictionary;                // the profile being built
    QFrame::StringMap needRequesDictionary;         // profile key -> item name to ask the API for
    std::int32_t requestCount = 3;                  // attempts left
    std::string oldJsonPath;
    std::string sexStr;                             // "female" or "male"
    platform::Ref<InitCharacer> initInitCharacer;   // takes the new profile

    void Start() override;
    void MyOldJsonToNewJson();
    void RequestSucces(const Tavimo::NetWork::SuccessMap& RequestResultDic);
    void RequestFail(const Tavimo::NetWork::FailMap& RequestFailDic);
    void newJsonSaveOkToNative() {}
    // One 0..255 channel as the shortest text of its float share of 255 ("243" gives "0.9529412"); "0" for a
    // text that is not a number.
    static std::string RGBChangeToNewRGB(const std::string& str);

    static void Register();

private:
    // The garments of the request and its text.
    struct Request {
        std::string top, bottom, shoe, text;
    };
    Request BuildRequest() const;
    // One attempt did not give a complete profile: try again while attempts are left, else the defaults.
    void AttemptFailed();
    // Writes newDictionary as Character.json, deletes the old file and hands the new file on. False (nothing
    // written or deleted) when a Character.json is already there or the write failed.
    bool WriteNewProfile();
    void SendJson(const std::string& path);
    std::string NewProfilePath() const;
};
