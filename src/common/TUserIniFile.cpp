#include "common/TUserIniFile.h"

#include "common/AtomicFile.h"
#include "common/Cp1251.h"
#include "common/FileUtils.h"
#include "common/TFileStream.h"

#include <QFileInfo>

std::optional<TParamMap> TUserIniFile::Load(const std::string &fileName) {
    if (!QFileInfo::exists(FromCp1251(fileName)))
        return std::nullopt;
    const int64_t size = FileSizeOf(fileName);
    if (size > kSettingsFileLimit)
        ThrowSettingsTooLarge(fileName);
    return TextToParams(ReadTextFile(fileName, kSettingsFileLimit));
}

void TUserIniFile::Save(const TParamMap &params, const std::string &fileName) {
    ReplaceFileAtomically(fileName, ParamsToFileText(params, fileName));
}
