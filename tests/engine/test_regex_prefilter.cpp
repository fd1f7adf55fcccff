// The required literals read off a pattern, and the prefilter built on them:
// it may only spare the engine work, never change a line found.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/PatternMatcher.h"
#include "engine/RequiredLiteral.h"
#include "engine/SearchCriteria.h"

namespace tessaly::engine {
namespace {

TEST(RequiredLiterals, Table) {
  struct Case {
    const char* pattern;
    bool caseSensitive;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"quarterl(y|ies) results?", false, {"quarterl"}},  // s ends a case-blind run
      {"quarterl(y|ies) results?", true, {"quarterl"}},
      {"invoice-20(24|25)", true, {"invoice-20"}},
      {"cat|dog|cat", false, {"cat", "dog"}},
      {"ab+c", true, {"ab"}},
      {"ab?c", true, {"a"}},
      {"xa{0,3}bc", true, {"bc"}},
      {"ab{2}c", true, {"ab"}},
      {"ab*?c", true, {"a"}},
      {"a{,2}", true, {"a{,2}"}},  // no repetition: plain braces
      {"a\\.b\\+", true, {"a.b+"}},
      {"\\d+ apples", true, {" apples"}},
      {"\\d+ apples", false, {" apple"}},
      {"\\pL+x\\p{Greek}yz", true, {"yz"}},
      {"[a)]bc|[]x]yz|[[:alpha:])]qq", true, {"bc", "yz", "qq"}},
      {"kelvin", false, {"elvin"}},  // the Kelvin sign folds to k
      {"kelvin", true, {"kelvin"}},
      {"été", true, {"été"}},
      {"été", false, {"t"}},
      {"(?i)Straße", true, {"tra"}},  // turned case-blind by its flag
      {"^start$", false, {"tart"}},
      {"line\\nfeed", true, {"line"}},
      // No prefilter: nothing required, or not understood.
      {"foo|", true, {}},
      {"(foo)", true, {}},
      {"x*", true, {}},
      {"a|b|c|d|e", true, {}},
      {"\\Qa.b\\E", true, {}},
      {"ab\\Ccd", true, {}},
      {"\\x{41}", true, {}},
      {"\\101bc", true, {}},
      {"sk", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    const RequiredLiterals r = RequiredLiteralsOf(c.pattern, c.caseSensitive);
    EXPECT_EQ(r.texts, c.want);
  }
  EXPECT_TRUE(RequiredLiteralsOf("abc", false).caseBlind);
  EXPECT_FALSE(RequiredLiteralsOf("abc", true).caseBlind);
  EXPECT_TRUE(RequiredLiteralsOf("(?i:x)abc", true).caseBlind);
}

MatcherSetup RegexSetup(const std::string& pattern, bool caseSensitive, bool whole, bool all, bool prefilter) {
  SearchCriteria c;
  c.containsText = pattern;
  c.regex = true;
  c.caseSensitive = caseSensitive;
  c.wholeWords = whole;
  c.allWords = all;
  c.matchLines = 3;
  MatcherSetup s = SetupFor(c);
  s.finder.prefilter = prefilter;
  return s;
}

std::pair<bool, std::vector<TextMatch>> Feed(const TPatternMatcher& matcher, const std::string& text,
                                             std::size_t piece) {
  auto sink = matcher.NewSink();
  for (std::size_t i = 0; i < text.size(); i += piece)
    if (!sink->Append(std::string_view(text).substr(i, piece))) break;
  const bool matched = sink->Finish();
  return {matched, *MatchesOf(*sink)};
}

TEST(RegexPrefilter, FindsWhatTheEngineAloneFinds) {
  const std::string filler(9000, 'q');  // candidates far apart from their match
  const std::string longLine(kMaxLineBytes - 2, 'x');
  const std::vector<std::string> texts = {
      "the Quarterly Results\nquarterlies result\n",
      "quarterl\nquarterly\n" + filler + "\nresults quarterly results\n",
      "K\xE2\x84\xAA" "elvin and \xC5\xBFtrasse\nkelvin\nSTRASSE\n",  // Kelvin sign, long s
      "un \xC3\xA9t\xC3\xA9\nUN \xC3\x89T\xC3\x89 x\n",
      "cat\ndog cat\nconcatenate\n",
      "ab\nabbbc\naxc\nac\n",
      // The literal is cut by the line cut: "dog" straddles it, "cat" follows.
      longLine + "dogcat\nend\n",
      "start\n start\nstart \nSTART\n",
      "a.b+ a.b+\n12 apples\n3 APPLES\n",
  };
  const std::vector<std::string> patterns = {
      "quarterl(y|ies) results?", "kelvin", "(?i)stra(ss|ß)e", "été", "cat|dog", "ab+c", "a.?c", "^start$",
      "\\bstart\\b", "a\\.b\\+", "\\d+ apples", "dog|cat", "x*", "ſtrasse", "result|quarterl",
  };
  for (const std::string& pattern : patterns)
    for (const bool caseSensitive : {false, true})
      for (const bool whole : {false, true})
        for (const bool all : {false, true}) {
          const TPatternMatcher fast(RegexSetup(pattern, caseSensitive, whole, all, true));
          const TPatternMatcher plain(RegexSetup(pattern, caseSensitive, whole, all, false));
          for (std::size_t t = 0; t < texts.size(); ++t)
            for (const std::size_t piece : {std::size_t{1} << 22, std::size_t{1}, std::size_t{7}}) {
              if (piece == 1 && texts[t].size() > 20000) continue;
              SCOPED_TRACE(pattern + " text " + std::to_string(t) + " pieces " + std::to_string(piece) +
                           (caseSensitive ? " case" : "") + (whole ? " whole" : "") + (all ? " all" : ""));
              EXPECT_EQ(Feed(fast, texts[t], piece), Feed(plain, texts[t], piece));
            }
        }
}

TEST(RegexPrefilter, CaseFoldingBeyondTheScannersRule) {
  // The engine folds the Kelvin sign into k and the long s into s: lines
  // written with them are still found by a prefiltered search.
  const TPatternMatcher matcher(RegexSetup("kelvins", false, false, false, true));
  const auto [matched, lines] = Feed(matcher, "x\n\xE2\x84\xAA" "ELVIN\xC5\xBF\n", 1 << 20);
  ASSERT_TRUE(matched);
  EXPECT_EQ(lines[0].line, 2u);
}

}  // namespace
}  // namespace tessaly::engine
