// The process's file mode mask held at 077 for a while: whatever this process, or a child started
// meanwhile, creates is the user's alone. The mask is process-wide, so holders on several threads share
// one hold: the first sets it, the last puts the user's own back.
#pragma once

namespace kovra::platform {

class PrivateFileMask {
 public:
  PrivateFileMask();
  ~PrivateFileMask();
  PrivateFileMask(const PrivateFileMask&) = delete;
  PrivateFileMask& operator=(const PrivateFileMask&) = delete;
};

}  // namespace kovra::platform
