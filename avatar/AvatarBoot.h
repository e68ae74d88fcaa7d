#pragma once
// Registers the avatar model's component types (so templates and scenes load them) and installs the
// services it offers to the app frame.
namespace AvatarBoot {
void Register();
}
