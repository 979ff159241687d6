#pragma once

namespace folvane {

// The installer's life: the common controls, then its dialog until it closes.
class CSetupApp {
 public:
  // Runs the whole installer. Always false: there is no message loop after it.
  bool InitInstance();
};

}  // namespace folvane
