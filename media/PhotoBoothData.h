#pragma once
// The photo booth's saved record and what the editor remembers before saving.
//
// PhotoBoothData is the file "/photoBoothConfig.json" of the app data folder: every member a text except the
// two lists, which are absent (written as null) when nothing of their kind was chosen. Numbers in it are
// written by FormatNumber: rounded to 7 significant digits, then "0.00000" with "." whatever the locale, so
// the "," inside `character_pos` and `pos` is never ambiguous. ParseNumber reads them back the same way.
//
// PhototBoothEntityManager holds at most one avatar root, one background, one expression, one pose and the
// stickers in placing order; GetPhotoConfigData turns them into a new record.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/Json.h"
#include "frame/Singletons.h"
#include "platform/Object.h"

namespace PhotoBooth {

class PhotoBoothDefine {
public:
    // App data folder + "/photoBoothConfig.json" (asked each time: tests move the folder).
    static std::string savePath();
    static constexpr int stickerLimit = 10;
};

struct CharacterConfig {
    std::string res;
    std::string res_url;
    std::string action;  // "1" expression, "2" pose
};

struct StickerData {
    std::string res;
    std::string res_url;
    std::string pos;       // x,y of the anchored position, each x 1000 / screen width
    std::string scale;     // local scale x x 1000 / screen width
    std::string rotation;  // degrees about the viewing axis, 0 up to 360
    std::string isFlip;    // "True" or "False"
};

struct PhotoBoothData {
    std::string is_double;
    std::string gender;
    std::string create_date;
    std::string character_rot;
    std::string character_pos;
    std::string character_sca;  // the root's depth (local z) x 1000
    std::string character_bg;
    std::string character_bg_url;
    std::optional<std::vector<std::optional<CharacterConfig>>> charater_config;
    std::optional<std::vector<std::optional<StickerData>>> sticker_config;
};

// Members in file order; an absent list is null, a list item that is null stays null. Reading ignores
// unknown members and keeps the starting value of missing ones; a member of the wrong JSON type throws.
void to_json(QFrame::OrderedJson& j, const CharacterConfig& v);
void from_json(const QFrame::OrderedJson& j, CharacterConfig& v);
void to_json(QFrame::OrderedJson& j, const StickerData& v);
void from_json(const QFrame::OrderedJson& j, StickerData& v);
void to_json(QFrame::OrderedJson& j, const PhotoBoothData& v);
void from_json(const QFrame::OrderedJson& j, PhotoBoothData& v);

// The indented file text of a record.
std::string ToFileText(const PhotoBoothData& data);
// The record of a file text; nothing for a text that is not a JSON object of the record.
std::optional<PhotoBoothData> FromFileText(const std::string& text);

// A 32-bit float as the file writes it: 7 significant digits, then exactly five decimals ("1234.56800").
// A value that writes as zero has no sign; infinities and NaN write as "0.00000".
std::string FormatNumber(float value);
// A whole text in the file's number form ("-12.5", "3"), "." as the decimal point; nothing otherwise.
std::optional<float> ParseNumber(const std::string& text);

struct CharacterRootEntity {
    platform::Ref<platform::GameObject> characterRootGo;
};
struct BackGroundEntity {
    std::string resName;
};
struct PhotoEntity {
    std::string resName;
    int type = 0;  // 1 expression, 2 pose
};
struct StickerEntity {
    std::string resName;
    platform::Ref<platform::GameObject> stickGo;
};

class PhototBoothEntityManager : public QFrame::Singleton<PhototBoothEntityManager> {
public:
    void SetCharacterRootEntiy(platform::GameObject* go);
    void SetBackGroundEntity(const std::string& resName);
    // Overwrites the first entity of the same type, or appends one.
    void AddPhotoEntity(const std::string& resName, int type);
    const PhotoEntity* FindEntity(int type) const;
    void AddStickerEntity(const std::string& resName, platform::GameObject* go);
    // Removes the first entity of that widget; false when there is none.
    bool RemoveStickerEntity(const platform::GameObject* go);
    bool HasStickerEntity(const platform::GameObject* go) const;
    PhotoBoothData GetPhotoConfigData() const;
    void Clear();

    const std::vector<StickerEntity>* stickers() const { return _stickEntityLst.get(); }
    const std::vector<PhotoEntity>* photos() const { return _photoEntityLst.get(); }
    const BackGroundEntity* background() const { return _backGroundEntity.get(); }

private:
    std::unique_ptr<CharacterRootEntity> _characterRootEntity;
    std::unique_ptr<BackGroundEntity> _backGroundEntity;
    std::unique_ptr<std::vector<PhotoEntity>> _photoEntityLst;
    std::unique_ptr<std::vector<StickerEntity>> _stickEntityLst;
};

}  // namespace PhotoBooth
