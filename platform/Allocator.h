#pragma once

namespace sys {

// Keeps the C library from handing freed heap back to the kernel after every
// free at the top of the heap. The GL driver allocates and frees its vertex
// buffers on every flush; trimmed each time, the pages fault back in on the
// next draw, which cost a text-heavy frame most of its time. Runs once, when
// the first GL surface is made; later calls do nothing.
void TuneAllocator();

// Sets the heap up for a start-up that fills some hundred megabytes with
// decoded images and texture storage: every thread allocates from one heap,
// which serves blocks up to a large texture's size itself, so the pixels the
// workers decode and the GL thread frees once uploaded are reused for the
// next textures; and the heap is reserved ahead with huge pages asked for,
// so that filling it takes one page fault per 2 MiB rather than per 4 KiB.
// Page faults were most of the texture upload time. Call it first in main,
// before any thread starts; an allocator that takes none of this (a
// sanitizer's) only runs slower.
void ShareOneHeap();

}  // namespace sys
