// One member of an archive found by the path its result row shows, for the
// details of that row: the member's own date and, when asked, its bytes.
// Inner archives are walked as the member text search walks them.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "archives/ByteSource.h"
#include "archives/LibArchive.h"

namespace tessaly::archives {

struct TFoundMember {
  std::optional<std::int64_t> modified;  // last write, seconds since 1970 (UTC)
  bool folder = false;
  std::optional<std::uint64_t> size;     // uncompressed, when the header or the data says it
  // The member's bytes, when they were asked for and could be read (at most
  // kMaxMemberBytes); `fault` says why not otherwise.
  std::optional<std::string> bytes;
  LibFault fault = LibFault::None;
};

// The member `memberPath` (the inner archives' names and the member's
// name joined by `/`, as result rows name members) of the archive held in
// `source`, whose file name is `archiveName` (it chooses the format, as in
// the search). Inner archives are opened to kMaxNesting levels within the
// archive's data budget. Nothing when the archive has no such member or is
// not one of the formats whose data is read here.
std::optional<TFoundMember> FindMember(TByteSource& source, const std::string& archiveName,
                                       const std::string& memberPath, bool wantBytes,
                                       const std::atomic<bool>* stop = nullptr);

}  // namespace tessaly::archives
