// The test binary's own fsync: it notes what each call flushed and then does the real one, so a
// test can see that a write reached the disk.
#pragma once

#include <string>
#include <vector>

namespace fsync_spy {

struct TFlush {
  std::string Path;  // what the descriptor named when it was flushed
  bool Folder;
};

// Starts noting the flushes of this process, forgetting those noted before.
void Start();
// The flushes since Start, in order; noting stops. While nothing is noted, the spy only calls
// the real fsync, so that it stays safe in a signal handler, as the real one is.
std::vector<TFlush> Flushes();

}  // namespace fsync_spy
