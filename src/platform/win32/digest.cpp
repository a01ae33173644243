// SHA-256 through the system's CNG primitives (bcrypt).
#include "platform/digest.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstdlib>

namespace kovra::platform {

std::array<std::uint8_t, 32> sha256(std::string_view data) {
  std::array<std::uint8_t, 32> digest{};
  BCRYPT_ALG_HANDLE alg = nullptr;
  // The algorithm is part of every supported Windows: failing here means a broken system, not bad input.
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) std::abort();
  NTSTATUS st = BCryptHash(alg, nullptr, 0, reinterpret_cast<PUCHAR>(const_cast<char*>(data.data())),
                           static_cast<ULONG>(data.size()), digest.data(), static_cast<ULONG>(digest.size()));
  BCryptCloseAlgorithmProvider(alg, 0);
  if (!BCRYPT_SUCCESS(st)) std::abort();
  return digest;
}

}  // namespace kovra::platform
