#pragma once
#include <string>
#include <string_view>

namespace db::redis {

// Bumped whenever the server functions change, so clients load the new ones.
inline constexpr std::string_view kLibraryVersion = "10";

// The server side of the Redis backend: one Redis function library. Every
// mutation is one function call that checks the layout's rules, changes the
// record, bumps its version and publishes the change, all in one atomic step.
// openLayout lets trees other than the layout's hold anything (tests only).
std::string LibrarySource(bool openLayout);

}  // namespace db::redis
