#pragma once
// Built-in object templates of the editor's grid cells (platform::Resources::LoadTemplate paths).
//
// Item cell "FeatureItemCell": a toggle with DownLoadIconImage and FeatureItemToggle on its root; children
//   "Icon" (RawImage, the item picture), "Placeholder" (DownLoadBgObj, shown until the icon loads),
//   "Status" (the badge image; its first child "Progress" is the progress fill) and "DownloadButton"
//   (Button bound to DownLoadIconImage.DownLoadAssetBunldeWith; it is both DownLoadBtObj and the
//   toggle's downloadButton, so one object tells whether the pack is on disk), "Checkmark" (toggle graphic).
// Suit cell "SuitItemCell": as the item cell, with DownLoadSuit and ClothesSuitToggle in place of
//   DownLoadIconImage and FeatureItemToggle (the download button calls DownLoadSuit.DownLoadAssetBunldeWith).
// Category cell "SuitTypeCell": a toggle with DownLoadIconImage and SuitTypeToggle; children "Icon",
//   "Placeholder" and "Checkmark".
// Label cell "LabelItemCell": DownLoadIconImage with children "Icon" (RawImage), "Placeholder" and
//   "Title" (Text, titleLb).
#include <string>

namespace EditorCells {

inline const std::string FEATURE_ITEM_CELL_TEMPLATE = "Prefabs/Editor/FeatureItemCell";
inline const std::string SUIT_ITEM_CELL_TEMPLATE = "Prefabs/Editor/SuitItemCell";
inline const std::string SUIT_TYPE_CELL_TEMPLATE = "Prefabs/Editor/SuitTypeCell";
inline const std::string LABEL_ITEM_CELL_TEMPLATE = "Prefabs/Editor/LabelItemCell";

}  // namespace EditorCells
