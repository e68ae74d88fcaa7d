#pragma once
// One stored part of a profile, made ready for its assembly task: the part's bundle and save names, and the
// call back into the assembler that counts the parts still on their way.
#include <string>

#include "avatar/AssetType.h"
#include "avatar/AvatarRecords.h"
#include "frame/Help.h"

namespace Tavimo::Characters {

template <class Assembler>
BodyTypeData PartToAssemble(Assembler* assembler, Resources::AssetType member, const std::string& sex,
                            const std::string& value, platform::Color color, bool otherBody) {
    BodyTypeData data;
    data._assetType = member;
    data._character = assembler->_Character;
    data._assetBundleName = value;
    data._assetBundleSaveName = Help::GetSaveBundleName(value);
    data._sex = sex;
    data._color = color;
    data.bOtherBody = otherBody;
    data.MyHanderAssembleCharacterItemBack = [self = platform::Ref<Assembler>(assembler)](BodyTypeData& d) {
        if (auto* s = self.get()) s->HanderAssembleCharacterItemBack(d);
    };
    return data;
}

}  // namespace Tavimo::Characters
