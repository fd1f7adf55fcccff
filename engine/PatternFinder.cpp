// Literal and regular-expression finders.
//
// Regular expressions go to RE2: it compiles a pattern to automata that
// read each byte of the text a bounded number of times, so no pattern and
// no file can make a search take more than linear time. The pattern is
// compiled as the user typed it first, so that its message names the
// user's mistake, and then in the form the search needs: multi-line (`^`
// and `$` at line ends), never crossing a line feed, and for whole words
// framed by a character that is no letter or digit, or a line end, on
// either side (the word itself is the first group).
//
// Most patterns hold literal text every match must contain
// (RequiredLiteral.h). The text scanner, much faster than any automaton,
// looks for it, and the engine reads only the stretches of text around it.
#include "engine/PatternFinder.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "engine/RequiredLiteral.h"
#include "engine/TextFinder.h"

namespace tessaly::engine {
namespace {

// Memory RE2 may spend on one pattern's automata: enough for any pattern a
// user types, a bound for one that blows up (the search then says so).
constexpr std::int64_t kPatternMemory = 64 << 20;

class LiteralFinder : public TPatternFinder {
 public:
  LiteralFinder(const std::string& text, bool caseSensitive)
      : finder_(text, caseSensitive), spansLines_(text.find('\n') != std::string::npos) {}
  std::optional<FoundSpan> Find(std::string_view block, std::size_t from) const override {
    // A match lies within one line: a text holding a line feed has none,
    // however the text arrives.
    if (spansLines_) return std::nullopt;
    const std::size_t n = finder_.length();
    if (block.size() < n || block.size() - n < from) return std::nullopt;
    const std::size_t p =
        finder_.Find(reinterpret_cast<const std::uint8_t*>(block.data()), block.size(), from, block.size() - n);
    if (p == SIZE_MAX) return std::nullopt;
    return FoundSpan{p, p + n};
  }

 private:
  TextFinder finder_;
  bool spansLines_;
};

RE2::Options OptionsFor(bool caseSensitive) {
  RE2::Options o;
  o.set_encoding(RE2::Options::EncodingUTF8);
  o.set_case_sensitive(caseSensitive);
  o.set_never_nl(true);
  o.set_log_errors(false);
  o.set_max_mem(kPatternMemory);
  return o;
}

// Bytes the engine reads past a prefilter's candidate before the literals
// are looked for again: where candidates are dense it runs over the text as
// it would without them, where they are sparse it reads only their lines.
constexpr std::size_t kRegexWindow = 8192;

class RegexFinder : public TPatternFinder {
 public:
  RegexFinder(const std::string& pattern, const FinderOptions& options, bool prefilter)
      : groups_(options.wholeWords ? 2 : 1),
        re_(options.wholeWords ? "(?m)(?:^|[^\\pL\\pN])(" + pattern + ")(?:$|[^\\pL\\pN])"
                               : "(?m)(?:" + pattern + ")",
            OptionsFor(options.caseSensitive)) {
    if (!re_.ok()) throw std::invalid_argument("the regular expression cannot be used: " + re_.error());
    if (!prefilter) return;
    const RequiredLiterals required = RequiredLiteralsOf(pattern, options.caseSensitive);
    for (const std::string& text : required.texts) literals_.emplace_back(text, !required.caseBlind);
  }

  std::optional<FoundSpan> Find(std::string_view block, std::size_t from) const override {
    if (literals_.empty()) return Search(block, from, block.size());
    // Every match holds one of the literals, and no match spans a line
    // feed: only the lines that hold a literal can match. The engine runs
    // from the first such line (as late as `from`) to a line end at least
    // kRegexWindow bytes on; nothing it passes over needs looking at again.
    std::array<std::size_t, kMaxRequiredLiterals> next;
    next.fill(kUnknown);
    std::size_t pos = from;
    while (pos < block.size()) {
      std::size_t hit = SIZE_MAX;
      for (std::size_t i = 0; i < literals_.size(); ++i) {
        if (next[i] == kUnknown || (next[i] != SIZE_MAX && next[i] < pos)) next[i] = FindLiteral(i, block, pos);
        hit = std::min(hit, next[i]);
      }
      if (hit == SIZE_MAX) return std::nullopt;
      const void* before = ::memrchr(block.data() + pos, '\n', hit - pos);
      const std::size_t start =
          before ? static_cast<std::size_t>(static_cast<const char*>(before) - block.data()) + 1 : pos;
      const std::size_t reach = std::min(block.size(), hit + kRegexWindow);
      const void* after = std::memchr(block.data() + reach, '\n', block.size() - reach);
      const std::size_t end =
          after ? static_cast<std::size_t>(static_cast<const char*>(after) - block.data()) : block.size();
      if (const auto found = Search(block, start, end)) return found;
      pos = end + 1;
    }
    return std::nullopt;
  }

 private:
  static constexpr std::size_t kUnknown = SIZE_MAX - 1;

  // The first start of literal `i` at or after `from`, or SIZE_MAX.
  std::size_t FindLiteral(std::size_t i, std::string_view block, std::size_t from) const {
    const TextFinder& finder = literals_[i];
    const std::size_t n = finder.length();
    if (block.size() < n || block.size() - n < from) return SIZE_MAX;
    return finder.Find(reinterpret_cast<const std::uint8_t*>(block.data()), block.size(), from, block.size() - n);
  }

  // The engine's first match starting in [from, end) of `block`, which
  // stays the context of `^`, `$` and word boundaries at the range's edges.
  std::optional<FoundSpan> Search(std::string_view block, std::size_t from, std::size_t end) const {
    re2::StringPiece found[2];
    while (from <= end) {
      if (!re_.Match(re2::StringPiece(block.data(), block.size()), from, end, RE2::UNANCHORED, found, groups_))
        return std::nullopt;
      const re2::StringPiece& m = found[groups_ - 1];
      const auto start = static_cast<std::size_t>(m.data() - block.data());
      // A pattern that matches the empty text matches everywhere; a line
      // is found by it only where it matches something, else every file
      // would hold it.
      if (!m.empty()) return FoundSpan{start, start + m.size()};
      from = start + 1;
    }
    return std::nullopt;
  }

  int groups_;
  RE2 re_;
  std::vector<TextFinder> literals_;  // the prefilter: none when the pattern has no required literal
};

// The pattern as the engine gets it for a search line by line: every line
// is a text of its own, so `\A` and `\z` (the text's start and end) are the
// line's, as `^` and `$` (else a block of lines would answer by where it
// was cut). `\C`, one byte of any value, could take a line feed into a
// match: it is refused. Quoted text (\Q...\E) is left as it is; none of
// the three can stand in a class of a pattern that compiles.
std::string LineByLine(const std::string& pattern) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '\\' || i + 1 == pattern.size()) {
      out += pattern[i];
      continue;
    }
    const char d = pattern[i + 1];
    if (d == 'Q') {
      const std::size_t e = pattern.find("\\E", i + 2);
      const std::size_t stop = e == std::string::npos ? pattern.size() : e + 2;
      out.append(pattern, i, stop - i);
      i = stop - 1;
      continue;
    }
    if (d == 'C')
      throw std::invalid_argument("the regular expression cannot be used: \\C (any byte) would match across lines");
    if (d == 'A') out += '^';
    else if (d == 'z') out += '$';
    else out.append(pattern, i, 2);
    ++i;
  }
  return out;
}

}  // namespace

std::unique_ptr<TPatternFinder> MakePatternFinder(const std::string& word, const FinderOptions& options) {
  if (!options.regex && !options.wholeWords) return std::make_unique<LiteralFinder>(word, options.caseSensitive);
  std::string pattern = options.regex ? word : RE2::QuoteMeta(word);
  if (options.regex) {
    // As typed: its own message for the user's mistake.
    const RE2 typed(pattern, OptionsFor(options.caseSensitive));
    if (!typed.ok()) throw std::invalid_argument("the regular expression cannot be used: " + typed.error());
    pattern = LineByLine(pattern);
  }
  return std::make_unique<RegexFinder>(pattern, options, options.prefilter);
}

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
    if (j > i) words.push_back(text.substr(i, j - i));
    i = j;
  }
  return words;
}

}  // namespace tessaly::engine
