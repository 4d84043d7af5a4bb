#pragma once
// The game's own relay application ids and version, shared by the game client
// (which picks the id by region) and by a relay started without applications.
#include <string_view>

namespace hw::net {

/// One per region code ("eu", "us", "ru"), then the id for any other region.
inline constexpr std::string_view kGameAppIds[] = {"hedgewatch-eu", "hedgewatch-us", "hedgewatch-ru", "hedgewatch"};
/// Clients meet only players of their own build: the game version is the application version.
#ifdef HW_VERSION
inline constexpr const char* kGameVersion = HW_VERSION;
#else
inline constexpr const char* kGameVersion = "0.0.0";
#endif

}  // namespace hw::net
