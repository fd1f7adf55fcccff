// Member lookup: one libarchive walk per archive level, comparing each
// header's name with the wanted path; an inner archive on the way is read
// into memory and walked in turn.
#include "archives/MemberLookup.h"

#include <algorithm>

#include "archives/ArchiveKinds.h"
#include "archives/ArchiveLimits.h"

namespace tessaly::archives {
namespace {

std::string WithoutSlash(std::string name) {
  while (!name.empty() && name.back() == '/') name.pop_back();
  return name;
}

class Lookup {
 public:
  Lookup(bool wantBytes, const std::atomic<bool>* stop) : wantBytes_(wantBytes), stop_(stop) {}

  std::optional<TFoundMember> Find(TByteSource& source, const TArchiveKind& kind, const std::string& path,
                                   int depth) {
    if (kind.data == MemberData::None) return std::nullopt;
    std::optional<TSliceSource> slice;
    TByteSource* data = MemberDataOf(source, kind, slice);
    if (!data) return std::nullopt;
    TLibArchive archive(*data, MemberFamilyOf(kind), stop_);
    LibEntry entry;
    while (archive.Next(entry)) {
      // A single compressed file's one member carries the name its row shows.
      const std::string name = archive.Raw() ? path.substr(0, path.find('/')) : WithoutSlash(entry.name);
      if (name.empty()) continue;
      if (name == path) return Found(archive, entry);
      if (entry.folder || depth >= kMaxNesting || path.compare(0, name.size() + 1, name + "/") != 0) continue;
      const TArchiveKind* inner = ArchiveKindOf(name);
      if (!inner) continue;
      std::string bytes;
      if (ReadBounded(archive, entry, bytes) != LibFault::None) return std::nullopt;
      TMemorySource held(bytes);
      held.SetName(name);
      return Find(held, *inner, path.substr(name.size() + 1), depth + 1);
    }
    return std::nullopt;
  }

 private:
  TFoundMember Found(TLibArchive& archive, const LibEntry& entry) {
    TFoundMember member;
    member.modified = entry.modified;
    member.folder = entry.folder;
    member.size = entry.size;
    if (!wantBytes_ || entry.folder) return member;
    std::string bytes;
    member.fault = entry.encrypted ? LibFault::PasswordRequired : ReadBounded(archive, entry, bytes);
    if (member.fault == LibFault::None) {
      member.size = bytes.size();
      member.bytes = std::move(bytes);
    }
    return member;
  }

  // The current member's data within the member limit and what is left of
  // the archive's budget.
  LibFault ReadBounded(TLibArchive& archive, const LibEntry& entry, std::string& bytes) {
    if (entry.size && *entry.size > kMaxMemberBytes) return LibFault::TooLarge;
    const std::uint64_t limit = std::min(kMaxMemberBytes, kMaxArchiveBytes - used_);
    const std::uint64_t before = archive.DataRead();
    const LibFault fault = archive.ReadData(bytes, limit);
    used_ += std::min(archive.DataRead() - before, kMaxArchiveBytes - used_);
    return fault;
  }

  bool wantBytes_;
  const std::atomic<bool>* stop_;
  std::uint64_t used_ = 0;
};

}  // namespace

std::optional<TFoundMember> FindMember(TByteSource& source, const std::string& archiveName,
                                       const std::string& memberPath, bool wantBytes,
                                       const std::atomic<bool>* stop) {
  const TArchiveKind* kind = ArchiveKindOf(archiveName);
  const std::string path = WithoutSlash(memberPath);
  if (!kind || path.empty()) return std::nullopt;
  if (source.Name().empty()) source.SetName(archiveName);
  return Lookup(wantBytes, stop).Find(source, *kind, path, 1);
}

}  // namespace tessaly::archives
