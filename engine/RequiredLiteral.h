// The literal texts a regular expression's every match holds, read from the
// pattern as typed: a prefilter, so that the literal scanner finds the few
// lines worth handing to the regular-expression engine.
//
// The reading is deliberately shallow: it takes runs of plain characters at
// the pattern's top level (groups and classes only end a run) and gives up
// on whatever it does not fully understand, so a pattern it misreads gets
// no prefilter rather than a wrong one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaly::engine {

struct RequiredLiterals {
  // One literal per top-level alternative (duplicates dropped): every
  // match holds at least one of them. Empty: no prefilter is known (a
  // pattern that can match the empty text, or one not understood).
  std::vector<std::string> texts;
  // The literals are to be found case-blind (A to Z only): the pattern is,
  // or turns itself, case-blind. Case-blind literals hold only ASCII and
  // none of k and s, whose Unicode case partners (the Kelvin sign, the
  // long s) the scanner's folding does not know.
  bool caseBlind = false;
};

// Alternatives beyond this many get no prefilter (a scan per literal).
inline constexpr std::size_t kMaxRequiredLiterals = 4;

// The required literals of RE2 pattern `pattern` (UTF-8), matched with
// RE2's case folding unless `caseSensitive`. The pattern must compile.
RequiredLiterals RequiredLiteralsOf(std::string_view pattern, bool caseSensitive);

}  // namespace tessaly::engine
