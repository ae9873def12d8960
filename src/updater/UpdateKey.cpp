#include "updater/UpdateKey.h"

#include <string_view>

#ifndef VELMORA_UPDATE_PUBLIC_KEY
#error "VELMORA_UPDATE_PUBLIC_KEY is defined by the build (empty for a build without a key)"
#endif

namespace {

// Decoded while compiling: a text that is not a key stops the build rather than turning the
// check off (the configuration has refused it already).
constexpr std::string_view kKeyText = VELMORA_UPDATE_PUBLIC_KEY;
constexpr std::optional<TPublicKey> kKey = ParsePublicKey(kKeyText);
static_assert(kKeyText.empty() || kKey.has_value(),
              "VELMORA_UPDATE_PUBLIC_KEY is not 32 bytes in standard base64");

} // namespace

const std::optional<TPublicKey> &BuiltInUpdateKey() {
    static const std::optional<TPublicKey> key = kKey;
    return key;
}
