// The per-file test: the filters around the content test.
#include "engine/FileMatches.h"

#include <cerrno>

#include "engine/ContentConditions.h"
#include "platform/FileFacts.h"

namespace tessaly::engine {

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

ReadVerdict FileMatches(SearchContext& context, const std::string& path, std::int64_t size, bool regular) {
  const SearchCriteria& c = context.criteria;
  if (!c.sizeFilter.enabled && !c.dateFilter.enabled && c.containsText.empty()) return ReadVerdict::Hit();
  // A content test opens a regular file anyway and tells a vanished file
  // (no hit) and a path past the limit by the open's error: no look before
  // it. Anything else (a device, a FIFO) is looked at first and never opened.
  const bool opensAnyway = regular && !c.containsText.empty() && !c.dateFilter.enabled;
  errno = 0;
  if (!opensAnyway && !platform::FileExists(path)) {
    // A path past the system's limit cannot even be looked at; one that
    // vanished since the listing is simply no hit.
    if (errno == ENAMETOOLONG) return ReadVerdict::Unreadable(UnreadableCause::PathTooLong);
    return ReadVerdict::Miss();
  }
  // Cheap conditions first: each failed one spares reading the file. The
  // filters hold for every file, whatever its kind.
  if (!PassesSizeFilter(size, c)) return ReadVerdict::Miss();
  if (!PassesDateFilter(path, c)) return ReadVerdict::Miss();
  return ContentConditionsPass(context, path);
}

}  // namespace tessaly::engine
