#pragma once

// The game cannot show a single screen without its bundle's string table and
// atlases. Before anything else starts, this checks that they are there, that
// the table has the keys the first screens use and that each atlas is a whole
// PNG (loading the table, which the game then keeps); when not, it logs where
// the bundle was looked for, what is missing or broken and how to build it,
// and returns false.
bool CheckBundle();
