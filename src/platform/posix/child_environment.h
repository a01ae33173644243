// The environment block for a program this process starts (current_environment() as "NAME=value" entries),
// made before a fork: between fork and exec the child may not allocate.
#pragma once

#include <string>
#include <vector>

namespace kovra::platform {

class ChildEnvironment {
 public:
  ChildEnvironment();
  char* const* get() const { return const_cast<char* const*>(pointers_.data()); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

}  // namespace kovra::platform
