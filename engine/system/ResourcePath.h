#pragma once

// The application bundle: a directory of generated assets. By default it is
// the "bundle" directory next to the running program; the environment
// variable VELKURANO_BUNDLE or SetBundleDirectory overrides that. A directory
// from the environment that does not exist is logged once, at the first look-up.
namespace sys {

// Directory the bundle is read from (no trailing slash).
const char* BundleDirectory();
// Null restores the default.
void SetBundleDirectory(const char* directory);

}  // namespace sys

// Full path of the bundle file `name` (with `type` as its extension when type
// is not null), or null when the bundle has no such file. Names are matched
// case-sensitively and may not leave the bundle. The returned text stays
// valid for at least the next 15 calls.
const char* GetResourcePath(const char* name, const char* type);
