#pragma once
// Registers the AR components (adapters, the avatar controller).
namespace ArBoot {

void Register();

}  // namespace ArBoot
