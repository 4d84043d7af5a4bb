#pragma once
// Small files only their owner may read (the session, the write queue),
// replaced atomically: written to a temporary, flushed to disk, renamed over.
#include <optional>
#include <string>

namespace hw::backend {

bool WritePrivateFile(const std::string& path, const std::string& text);
std::optional<std::string> ReadFileText(const std::string& path);

}  // namespace hw::backend
