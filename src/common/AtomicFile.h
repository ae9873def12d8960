#pragma once

#include <string>

// Replaces fileName with bytes so that a crash leaves either the old file or the new one, never a
// truncated one: the bytes go to a fresh temporary file of an unpredictable name in the same
// folder (created exclusively, never through a link), are flushed to disk and renamed over the
// file, and the folder is synced after the rename. Where the folder does not let us create files
// but the file itself may be written, the file is overwritten in place instead, as a plain save
// would. A file name that is a symbolic link stays a link: its target is replaced. The file keeps
// its permissions. Raises EFCreateError when any step fails; the old file is then unchanged
// (except after a failed in-place overwrite, which has no old copy to fall back on).
void ReplaceFileAtomically(const std::string &fileName, const std::string &bytes);
