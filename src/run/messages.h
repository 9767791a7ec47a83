// Every text the run shows the user, in one place. UTF-8.
#pragma once

#include <cstdint>
#include <string>

namespace biomasse::messages {

std::string dataDirUnreadable(const std::string& dir, const std::string& reason);
std::string resultFileUnopenable(const std::string& path, const std::string& reason);
std::string resultFileWriteFailed(const std::string& path, const std::string& reason);
std::string resultFileCloseFailed(const std::string& path, const std::string& reason);

std::string skippedDirectory(const std::string& path);
std::string skippedDanglingLink(const std::string& path);
std::string skippedNotRegular(const std::string& path);
std::string skippedUnreadable(const std::string& path, const std::string& reason);
std::string skippedVanished(const std::string& path, const std::string& reason);
std::string passedOverLines(const std::string& path, int64_t count);
std::string noInputFiles(const std::string& dir);

std::string summary(int64_t files, int64_t skipped, int64_t rows, int64_t warnings, const std::string& seconds);

}  // namespace biomasse::messages
