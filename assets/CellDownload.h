#pragma once
// The pack download both download cells run (feature items and suits): the network listener and the queue
// request, with callbacks that hold the cell weakly so a cell destroyed mid-download is never called.
#include <string>

#include "assets/DownLoadIconImage.h"
#include "frame/Help.h"
#include "frame/NetWorkCheck.h"
#include "platform/Object.h"

namespace CellDownload {

inline void StopListening(int& netToken) {
    if (netToken) NetWorkCheck::netWorkCheckDelegate.Unsubscribe(netToken);
    netToken = 0;
}

// Listens for the network going away (the listener's token in `netToken`) and asks the queue for the cell's
// pack, saved as `saveName`.
template <class Cell>
void Start(Cell& cell, int& netToken, const std::string& saveName) {
    StopListening(netToken);
    platform::Ref<Cell> self(&cell);
    netToken = NetWorkCheck::netWorkCheckDelegate.Subscribe([self](int index) {
        if (auto* c = self.get()) c->NetWorkChange(index);
    });
    // Set before the queue is asked: a download it refuses answers at once, and that answer clears the flag.
    cell.isDownLoading = true;
    DownLoadAssetTypeBundle::instance()->StartDownLoadAssetTyptBundle(
        Help::GetCurrentPlanfromAssetsBundleUrl(cell.assetBundleUrlAll),
        [self](const Tavimo::NetWork::DownloadResultMap& m) {
            if (auto* c = self.get()) c->AssetBunldeDownLoadResult(m);
        },
        [self](float p) {
            if (auto* c = self.get()) c->AssetBunldeLoadProgess(p);
        },
        saveName);
}

}  // namespace CellDownload
