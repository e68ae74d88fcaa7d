#pragma once
// The records of a film folder: the role list "Character_match", the costume files of its roles and the
// host's cast message, plus the small records of which avatar and which animation copy belong to a role.
//
// Everything here is read from the host's film folder and is untrusted. The role list keeps only roles whose
// key is a decimal role number from 1 to the number of entries (no sign, no leading zero) and whose record is
// a JSON object; every other entry is skipped with a log line, so the roles kept are the ones counted.
// Names from the folder (costume files, animation names) must be plain file names before they are joined
// onto the folder; a name that is not is skipped with a log line.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "avatar/AssetType.h"
#include "frame/StringMap.h"
#include "platform/Object.h"

namespace Tavimo::Characters {
class Character;
}
namespace Tavimo::Resources {
class Scenario;
}

namespace TavimoFilm {

class FilmDefine {
public:
    static inline const std::string FilmConfigFileName = "Character_match";
};

// Role numbers in numeric order ("2" before "10"); the keys kept are canonical decimals.
struct RoleKeyOrder {
    bool operator()(const std::string& a, const std::string& b) const {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    }
};

class FilmConfig {
public:
    struct FilmCharacterConfig {
        std::string default_aim;     // the role's animation name
        std::string default_sex;     // "1": male; any other integer: female
        std::string configure_json;  // the role's costume file in the folder, or ""
    };
    struct CharacterInfoConfig {
        QFrame::StringMap female, male;
        const QFrame::StringMap& For(Tavimo::Resources::Sex sex) const {
            return sex == Tavimo::Resources::Sex::male ? male : female;
        }
    };
    struct FriendSelectConfig {
        std::string r;  // role number as text
        std::string p;  // path of a profile file
    };

    std::map<std::string, FilmCharacterConfig, RoleKeyOrder> _filmCharacterConfigDic;
    std::map<int, CharacterInfoConfig> _characterInfoConfigDic;

    int FilmRoleCount() const { return static_cast<int>(_filmCharacterConfigDic.size()); }

    // Reads <folder>/Character_match. A missing file logs
    // "FilmConfig::LoadFilmCharacterConfig jsonPath => <path> not exist" and leaves the list empty; so does a
    // file that is not a JSON object (logged).
    void LoadFilmCharacterConfig(const std::string& filmFolder);
    // Reads the costume file `fileName` of the folder for `role`. False (and no costume) for a name that is
    // not a plain file name, a missing file ("FilmConfig::LoadCharacterInfoConfig jsonPath => <path> not
    // exist") or a file that is not a JSON object; each is logged.
    bool AddCharacterInfoConfig(int role, const std::string& filmFolder, const std::string& fileName);
    const CharacterInfoConfig* GetCharacterInfoConfig(int role) const;
    // The record of a role key, or null when the list has no such key.
    const FilmCharacterConfig* GetRole(const std::string& key) const;

    // Whether the role's default avatar is male: `default_sex` read as an integer is 1. A text that is not
    // an integer counts as female and is logged with the role key.
    static bool DefaultIsMale(const FilmCharacterConfig& config, const std::string& roleKey);
    // The cast message {"r": ..., "p": ...}, or nothing for a text that is not a JSON object holding both.
    static std::optional<FriendSelectConfig> ParseFriendSelect(const std::string& json);
};

class FilmRole {
public:
    int Pos = 0;
    platform::Ref<Tavimo::Characters::Character> Character;
};

class FilmRoleAnim {
public:
    int Pos = 0;
    Tavimo::Resources::Sex Sex = Tavimo::Resources::Sex::female;
    platform::Ref<Tavimo::Resources::Scenario> Scenario;
};

}  // namespace TavimoFilm
