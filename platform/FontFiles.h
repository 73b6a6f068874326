#pragma once

// Font file of a fontconfig pattern ("Helvetica", "Liberation Sans:bold"),
// matched by the fontconfig library as fc-match would, falling back to
// Debian's Liberation fonts when fontconfig finds nothing. Null when no font
// file exists. The text stays valid for the life of the process.
const char* FindFontFile(const char* family, bool bold);

// Loads fontconfig's configuration on a thread of its own, so that the first
// text drawn finds it ready; FindFontFile waits for it when it is not, until
// a quit signal comes. When one of the user's fontconfig files is not a
// regular file of a sane size (a FIFO, a link to a device), that is logged
// and fontconfig is not used: the fallback fonts are.
void StartLoadingFontconfig();
