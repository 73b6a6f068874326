#pragma once
#include <cstddef>
#include <string>

// Who the player is on the game network when the settings do not say.

// The alias of a player who has not chosen one: "Player" and the last four
// characters of the player id ("Player 3fa9"). Never the login name, which
// opponents would see.
std::string DefaultAlias(const std::string& playerId);

// The id kept in the data directory's "player-id" file, made once (random,
// "L:" and 16 hex digits) and kept from then on. A file that does not hold
// a usable id is replaced and the replacement logged.
std::string StablePlayerId(const std::string& dataDir);

// The name of the player's cloud copy of the profile on the server, kept in
// the data directory's "cloud-id" file, made once (32 random hex digits:
// whoever knows it can read and write the copy). The same id set on another
// machine shares the copy.
std::string StableCloudStoreId(const std::string& dataDir);
// 16..64 letters, digits, '-' or '_'.
bool UsableCloudStoreId(const std::string& id);

// An alias as the game stores it: control characters dropped, then cut to
// fit `size` bytes with the NUL, never inside a UTF-8 character.
void CopyAlias(const std::string& alias, char* out, size_t size);
