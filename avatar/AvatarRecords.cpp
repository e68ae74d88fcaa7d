/*
 * Turns an avatar description's feature list into a lookup by type number, and registers the two
 * description records with the JSON facade by name.
 */
#include "avatar/AvatarRecords.h"

namespace Tavimo::Characters {

std::map<int, FeatureData> CharacterData::ToMap() const {
    std::map<int, FeatureData> map;
    for (const auto& f : feature)
        if (f) map.emplace(f->type, *f);  // emplace keeps the first of a type
    return map;
}

void RegisterRecordTypes() {
    QFrame::Json::RegisterType<CharacterData>("Tavimo::Characters::CharacterData");
    QFrame::Json::RegisterType<FeatureData>("Tavimo::Characters::FeatureData");
}

}  // namespace Tavimo::Characters
