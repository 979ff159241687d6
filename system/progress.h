#pragma once

#include <cstdint>

// How a long piece of work in the model tells how far it has come, and hears that the
// user wants it stopped. The program shows it in a progress window; tests record it.
namespace folvane {

class Progress {
 public:
  virtual ~Progress() = default;
  // Done out of total steps (files, or bytes: the work chooses and keeps to it).
  virtual void Advance(std::uint64_t done, std::uint64_t total) = 0;
  // True once the user asked to stop; the work ends at the next point where stopping
  // leaves everything whole.
  virtual bool Cancelled() { return false; }
  // The work is over: what shows it may go before the work reports its outcome.
  virtual void Finished() {}
};

// Work that nobody watches.
class NoProgress final : public Progress {
 public:
  void Advance(std::uint64_t, std::uint64_t) override {}
};

}  // namespace folvane
