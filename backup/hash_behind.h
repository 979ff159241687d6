#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "system/crypto.h"

// SHA-256 of a file's pieces on a thread of its own, in the order given, while the caller
// goes on with the same bytes (the CRC, the write) and reads the next piece into another
// buffer. The caller owns the buffers: a piece's bytes stay as they are until the hasher
// has taken them, which WaitFor tells, and so the number of buffers the caller turns
// through bounds what waits.
namespace folvane {

class HashBehind {
 public:
  using Ticket = std::uint64_t;

  HashBehind();
  HashBehind(const HashBehind&) = delete;
  HashBehind& operator=(const HashBehind&) = delete;
  // Waits for the pieces given so far: their buffers may go once it has returned.
  ~HashBehind();

  // Hands the next piece to the hasher; its ticket tells when the bytes are free again.
  Ticket Add(std::span<const std::uint8_t> bytes);
  // Returns once the piece of this ticket, and every one before it, is hashed. A ticket
  // of 0 (none given) returns at once.
  void WaitFor(Ticket ticket);
  // The digest of every piece given since the hasher was made or last finished, once they
  // are all hashed; none when the platform failed at any of them. The next piece starts
  // a new digest.
  std::optional<Sha256Digest> Finish();

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::span<const std::uint8_t>> pieces_;
  Ticket given_ = 0;
  Ticket hashed_ = 0;
  bool stopping_ = false;
  // Only the worker touches it while pieces wait; Finish takes it once they are done.
  Sha256 hasher_;
  std::thread worker_;
};

}  // namespace folvane
