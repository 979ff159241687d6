/*
 * Hashes queued byte pieces in order on a worker thread; given_ counts pieces added and hashed_
 * counts pieces finished, and every wait compares the two under the one mutex.
 */
#include "backup/hash_behind.h"

namespace folvane {

HashBehind::HashBehind() : worker_([this] { Work(); }) {}

HashBehind::~HashBehind() {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return hashed_ == given_; });
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

HashBehind::Ticket HashBehind::Add(std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  pieces_.push_back(bytes);
  changed_.notify_all();
  // Tickets run 1, 2, 3 and so on, so ticket 0 is already met.
  return ++given_;
}

void HashBehind::WaitFor(Ticket ticket) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return hashed_ >= ticket; });
}

std::optional<Sha256Digest> HashBehind::Finish() {
  std::unique_lock lock(mutex_);
  // Waits until the worker is idle, since the worker uses the hasher outside the lock.
  changed_.wait(lock, [&] { return hashed_ == given_; });
  return hasher_.Finish();
}

void HashBehind::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !pieces_.empty(); });
    if (pieces_.empty()) return;
    std::span<const std::uint8_t> piece = pieces_.front();
    lock.unlock();
    hasher_.Update(piece);
    lock.lock();
    // The piece leaves the queue and hashed_ rises only after Update, so WaitFor returns only once
    // its bytes are consumed.
    pieces_.pop_front();
    ++hashed_;
    changed_.notify_all();
  }
}

}  // namespace folvane
