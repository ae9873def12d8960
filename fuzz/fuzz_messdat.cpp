// The reader of an update package's control file "mess.dat": the capped whole-file read and the
// parse. Any bytes give a control record or nothing; a record's versions are what the XML held.
#include "FuzzSupport.h"

#include "common/Cp1251.h"
#include "common/Exceptions.h"
#include "common/FileUtils.h"
#include "common/UpdateControl.h"

#include <cstdint>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const std::string file = ToCp1251(ScratchDir()) + "/mess.dat";
    WriteWhole(FromCp1251(file), bytes.data(), bytes.size());
    constexpr int64_t limit = 4096;
    std::string text;
    try {
        text = ReadTextFile(file, limit);
    } catch (const Exception &) {
        FUZZ_CHECK(size > static_cast<std::size_t>(limit));
        return 0;
    }
    FUZZ_CHECK(text == bytes);
    const std::optional<TUpdateControl> control = ParseUpdateControl(text);
    if (control) {
        // Every UpdateTime is some integer; only 0, 1 and 2 let a program install.
        const bool any = UpdateTimeAllows(control->UpdateTime, true) ||
                         UpdateTimeAllows(control->UpdateTime, false);
        FUZZ_CHECK(any == (control->UpdateTime >= 0 && control->UpdateTime <= 2));
    }
    return 0;
}
