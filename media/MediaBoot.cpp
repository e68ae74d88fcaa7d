#include "media/MediaBoot.h"

#include "media/CameraRecorder.h"
#include "media/ImageTaker.h"
#include "media/Scenario.h"

namespace MediaBoot {

void Register() {
    Tavimo::Resources::RegisterScenarioTypes();
    Tavimo::GIF::CameraRecorder::Register();
    Tavimo::GIF::ImageTaker::Register();
}

}  // namespace MediaBoot
