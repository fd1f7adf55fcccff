// `tessaly --search --rows --matches` end to end: the first matching line of
// each kind of document and the place it is shown at, a paragraph counted
// as one line whoever extracts the text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "RunTessaly.h"
#include "tests/extract/ZipWriter.h"

namespace fs = std::filesystem;

namespace {

using tessaly::test::RunResult;
using tessaly::test::Tessaly;

bool OnPath(const std::string& program) {
  const std::string dirs = std::getenv("PATH") ? std::getenv("PATH") : "";
  for (std::size_t at = 0; at <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', at), dirs.size());
    if (::access((dirs.substr(at, end - at) + "/" + program).c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

struct Case {
  const char* what;
  std::string name;     // the file in the searched folder
  std::string fixture;  // copied from the test data; empty: a ZIP of `member`
  std::string text;
  std::string row;   // the hit's name
  std::string line;  // its first matching line as printed
};

const std::string kMemberText = "first line\nsecond line\nthe quokka line\n";

// The hit's row and its first matching line, searched in a folder that
// holds only the case's file.
void Check(const Case& c) {
  SCOPED_TRACE(c.what);
  const fs::path root = fs::temp_directory_path() / ("tessaly-places-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  if (c.fixture.empty())
    std::ofstream(root / c.name) << tessaly::test::MakeZip({tessaly::test::Stored("docs/notes.txt", kMemberText)});
  else
    fs::copy_file(c.fixture, root / c.name);
  const RunResult r = Tessaly({"--search", "-l", root.string(), "-t", "*", "-c", c.text, "-a", "all", "--rows",
                               "--matches", "--max-matches", "1", "--no-cache"});
  fs::remove_all(root);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\t')), c.row) << r.out;
  EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), c.line + "\n") << r.out;
}

TEST(ConsolePlaces, FirstMatchingLineOfEachKind) {
  const std::string data = TESSALY_TEST_DATA;
  const Case cases[] = {
      // A note's paragraph stays in the line of the paragraph it is in.
      {"OpenDocument text", "letter.odt", data + "/packages/letter.odt", "echidnapie", "letter.odt",
       "\tline 3: Two  spaces and echidnapie."},
      {"OpenDocument, two-byte letters folded", "sample.odt", data + "/content/sample.odt", "überall", "sample.odt",
       "\tline 3: Café Überall."},
      // catdoc prints a paragraph a line, without blank lines between.
      {"Word 97 through catdoc", "sample.doc", data + "/content/sample.doc", "walrus", "sample.doc",
       "\tline 2: The walrus signed the lease."},
      {"EPUB: the title page's lines come first", "voyage.epub", data + "/packages/voyage.epub", "echidnapie",
       "voyage.epub", "\tline 8: A storm rose over the echidnapie reef."},
  };
  for (const Case& c : cases) {
    if (c.name.ends_with(".doc") && !OnPath("catdoc")) {
      std::cout << "catdoc is not installed: \"" << c.what << "\" skipped\n";
      continue;
    }
    Check(c);
  }
}

// A member's row carries its matching lines, placed within the member.
TEST(ConsolePlaces, TextMemberOfAZip) {
  Check({"a text member of a ZIP", "pack.zip", "", "quokka", "docs/notes.txt", "\tline 3: the quokka line"});
}

}  // namespace
