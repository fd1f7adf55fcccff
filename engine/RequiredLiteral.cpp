// Reading required literals off a pattern's top level.
//
// A top-level alternative is a sequence of items; a plain character that no
// quantifier makes optional is in every match of it, and so is a run of such
// characters with nothing between them. A group, a class, an escape that
// stands for a class or an assertion, and a character the case-blind scan
// could miss all end a run without being taken; `+` and `{n,}` keep their
// character and end the run after it (copies may follow), `*`, `?` and
// `{0,m}` drop it. The longest run of each alternative is its literal.
#include "engine/RequiredLiteral.h"

#include <algorithm>
#include <cstring>

namespace tessaly::engine {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool IsAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || ((c | 32) >= 'a' && (c | 32) <= 'z');
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Bytes of the UTF-8 character led by `lead` (1 for a stray byte).
std::size_t CharLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

// True when a flag group turns case folding on somewhere: (?i), (?mi-s),
// (?i:...). A false alarm only makes the literals case-blind.
bool TurnsCaseBlind(std::string_view p) {
  for (std::size_t i = 0; i + 2 < p.size(); ++i) {
    if (p[i] != '(' || p[i + 1] != '?') continue;
    for (std::size_t j = i + 2; j < p.size() && std::strchr("imsU", p[j]) && p[j] != '\0'; ++j)
      if (p[j] == 'i') return true;
  }
  return false;
}

// The index after the class opened at p[i] == '[', or kNone. A `]` right
// after the opening (and its `^`) is a member; [:name:] is skipped whole.
std::size_t SkipClass(std::string_view p, std::size_t i) {
  ++i;
  if (i < p.size() && p[i] == '^') ++i;
  if (i < p.size() && p[i] == ']') ++i;
  while (i < p.size()) {
    if (p[i] == '\\') {
      i += 2;
      continue;
    }
    if (p[i] == '[' && i + 1 < p.size() && p[i + 1] == ':') {
      const std::size_t end = p.find(":]", i + 2);
      if (end != kNone) {
        i = end + 2;
        continue;
      }
    }
    if (p[i] == ']') return i + 1;
    ++i;
  }
  return kNone;
}

// The index after the group opened at p[i] == '(', or kNone.
std::size_t SkipGroup(std::string_view p, std::size_t i) {
  int depth = 0;
  while (i < p.size()) {
    const char c = p[i];
    if (c == '\\') {
      i += 2;
      continue;
    }
    if (c == '[') {
      i = SkipClass(p, i);
      if (i == kNone) return kNone;
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) return i + 1;
    ++i;
  }
  return kNone;
}

// The index after a repetition {n}, {n,} or {n,m} opened at p[i] == '{',
// with n in `least`; kNone when the brace is a plain character.
std::size_t RepetitionEnd(std::string_view p, std::size_t i, int* least) {
  std::size_t j = i + 1;
  if (j >= p.size() || !IsDigit(p[j])) return kNone;
  *least = 0;
  while (j < p.size() && IsDigit(p[j])) {
    *least = std::min(*least * 10 + (p[j] - '0'), 100000);
    ++j;
  }
  if (j < p.size() && p[j] == ',') {
    ++j;
    while (j < p.size() && IsDigit(p[j])) ++j;
  }
  return j < p.size() && p[j] == '}' ? j + 1 : kNone;
}

// The index after an escape at p[i] == '\\' that stands for no literal
// (a class, an assertion, a control or coded character), or kNone when the
// escape is not one of those.
std::size_t NonLiteralEscapeEnd(std::string_view p, std::size_t i) {
  if (i + 1 >= p.size()) return kNone;
  const char d = p[i + 1];
  if (std::strchr("dDwWsSbBAznrtfva", d) && d != '\0') return i + 2;
  if (d == 'p' || d == 'P' || d == 'x') {
    if (i + 2 < p.size() && p[i + 2] == '{') {
      const std::size_t close = p.find('}', i + 3);
      return close == kNone ? kNone : close + 1;
    }
    return std::min(p.size(), i + (d == 'x' ? 4 : 3));
  }
  return kNone;
}

}  // namespace

RequiredLiterals RequiredLiteralsOf(std::string_view p, bool caseSensitive) {
  RequiredLiterals out;
  out.caseBlind = !caseSensitive || TurnsCaseBlind(p);
  // Quoted text and the any-byte escape (which crosses line feeds) are
  // left to the engine alone.
  if (p.find("\\Q") != kNone || p.find("\\E") != kNone || p.find("\\C") != kNone) return out;
  const bool blind = out.caseBlind;
  std::vector<std::string> found;
  std::string best, run;
  enum class Last { Other, Char, Quantifier } last = Last::Other;
  std::size_t lastLength = 0;  // bytes of the run's last character
  auto endRun = [&] {
    if (run.size() > best.size()) best = run;
    run.clear();
  };
  auto endAlternative = [&] {
    endRun();
    if (best.empty()) return false;
    if (std::find(found.begin(), found.end(), best) == found.end()) found.push_back(best);
    best.clear();
    last = Last::Other;
    return true;
  };
  std::size_t i = 0;
  while (i < p.size()) {
    const auto c = static_cast<unsigned char>(p[i]);
    std::size_t next = kNone;
    int least = 0;
    switch (c) {
      case '|':
        if (!endAlternative()) return out;
        ++i;
        continue;
      case ')':
        return out;
      case '(':
      case '[':
        next = c == '(' ? SkipGroup(p, i) : SkipClass(p, i);
        if (next == kNone) return out;
        endRun();
        last = Last::Other;
        i = next;
        continue;
      case '.':
      case '^':
      case '$':
        endRun();
        last = Last::Other;
        ++i;
        continue;
      case '*':
      case '?':
      case '+':
        if (last == Last::Quantifier) {
          if (c != '?') return out;  // not a pattern that compiles
          ++i;                       // a lazy quantifier's mark
          continue;
        }
        if (last == Last::Char && c != '+') run.resize(run.size() - lastLength);
        endRun();
        last = Last::Quantifier;
        ++i;
        continue;
      case '{':
        next = RepetitionEnd(p, i, &least);
        if (next == kNone) break;  // a plain brace
        if (last == Last::Quantifier) return out;
        if (last == Last::Char && least == 0) run.resize(run.size() - lastLength);
        endRun();
        last = Last::Quantifier;
        i = next;
        continue;
      case '\\':
        if (i + 1 < p.size() && static_cast<unsigned char>(p[i + 1]) < 0x80 &&
            !IsAsciiAlnum(static_cast<unsigned char>(p[i + 1])) && p[i + 1] != '\0') {
          ++i;  // an escaped punctuation character stands for itself
          break;
        }
        next = NonLiteralEscapeEnd(p, i);
        if (next == kNone) return out;
        endRun();
        last = Last::Other;
        i = next;
        continue;
      default:
        break;
    }
    // A plain character.
    const auto b = static_cast<unsigned char>(p[i]);
    const std::size_t length = std::min(CharLength(b), p.size() - i);
    const bool usable = b != '\n' && b != '\0' && (!blind || (b < 0x80 && !std::strchr("kKsS", b)));
    if (usable) {
      run.append(p.substr(i, length));
      last = Last::Char;
      lastLength = length;
    } else {
      endRun();
      last = Last::Other;
    }
    i += length;
  }
  if (!endAlternative() || found.size() > kMaxRequiredLiterals) return out;
  out.texts = std::move(found);
  return out;
}

}  // namespace tessaly::engine
