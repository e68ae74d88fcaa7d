#pragma once
// Built-in object templates of the editor's grid cells (platform::Resources::LoadTemplate paths).
//
// Item cell "FeatureItemCell": a toggle with DownLoadIconImage and FeatureItemToggle on its root; children
//   "Icon" (RawImage, the item picture), "Placeholder" (DownLoadBgObj, shown until the icon loads),
//   "Status" (the badge image; its first child "Progress" is the progress fill) and "DownloadButton"
//   (Button bound to DownLoadIconImage.DownLoadAssetBunldeWith; it is both DownLoadBtObj and the
//   toggle's downloadButton, so one object tells whether the pack is on disk), "Checkmark" (toggle graphic).
// Label cell "LabelItemCell": DownLoadIconImage with children "Icon" (RawImage), "Placeholder" and
//   "Title" (Text, titleLb).
#include <string>

namespace EditorCells {

inline const std::string FEATURE_ITEM_CELL_TEMPLATE = "Prefabs/Editor/FeatureItemCell";
inline const std::string LABEL_ITEM_CELL_TEMPLATE = "Prefabs/Editor/LabelItemCell";

}  // namespace EditorCells
