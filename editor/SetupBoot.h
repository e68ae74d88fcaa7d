#pragma once
// Registers the editor's set-up screen types: the top bar, the server-list grids and the feature tabs.
namespace SetupBoot {
void Register();
}
