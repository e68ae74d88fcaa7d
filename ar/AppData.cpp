/*
 * Stores the guide flag inverted, so an absent key, read as 0, means true.
 */
#include "ar/AppData.h"

#include "platform/Settings.h"

bool AppData::IsARBodyFirstGuide() { return platform::Settings::GetInt(kARBodyFirstGuideKey, 0) == 0; }

void AppData::SetIsARBodyFirstGuide(bool value) { platform::Settings::SetInt(kARBodyFirstGuideKey, value ? 0 : 1); }
