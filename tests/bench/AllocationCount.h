#pragma once

// Every allocation the benchmark program makes is counted, so a frame can
// show that it allocates nothing while it runs.
long AllocationCount();
