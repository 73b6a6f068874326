#pragma once

// Font file of a fontconfig pattern ("Helvetica", "Liberation Sans:bold"),
// asked of fc-match, falling back to Debian's Liberation fonts when fontconfig
// is missing. Null when no font file exists. The text stays valid for the life
// of the process.
const char* FindFontFile(const char* family, bool bold);
