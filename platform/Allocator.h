#pragma once

namespace sys {

// Keeps the C library from handing freed heap back to the kernel after every
// free at the top of the heap. The GL driver allocates and frees its vertex
// buffers on every flush; trimmed each time, the pages fault back in on the
// next draw, which cost a text-heavy frame most of its time. Runs once, when
// the first GL surface is made; later calls do nothing.
void TuneAllocator();

}  // namespace sys
