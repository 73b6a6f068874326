#pragma once

// The game cannot show a single screen without its bundle's string table and
// atlases. Before anything else starts, this checks that they are there; when
// they are not, it logs where the bundle was looked for, what is missing and
// how to build it, and returns false.
bool CheckBundle();
