#pragma once

#include "common/PackageSignature.h"

#include <optional>

// The public key of the vendor's update signatures, built into both programs when they are
// configured (the CMake cache variable VELMORA_UPDATE_PUBLIC_KEY). With a key built in, the update
// installer installs only packages signed with it; nothing the programs read at run time can
// replace or remove it. A developer's build may have none: its installer does not verify.
const std::optional<TPublicKey> &BuiltInUpdateKey();
