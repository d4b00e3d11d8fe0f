/*
 * Exercises the life of an output file on a real directory: OpenOutput creates a temporary file
 * beside the target, WriteOutput fills it, and then either KeepOutput puts it in the target's
 * place or DiscardOutput removes it. Until KeepOutput the target must hold its old bytes. The
 * tests read the target back and count the directory's entries, so a leftover temporary file shows
 * up as one entry too many. RemoveOpenTemporaryFile works without an OutputFile, through state
 * shared by the process, which keeping or discarding must clear.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "batch/platform_io/platform_io.h"
#include "batch/program/output_file.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// A directory of the test's own, removed at the end.
struct Scratch {
  // The directory's name comes from the running test's name, so different tests do not share one.
  // current_test_info() is null outside a test, so a Scratch must be made inside a test body.
  fs::path dir = fs::temp_directory_path() / ("kqa_output_file_test_" + std::to_string(
                                                  std::hash<std::string>()(testing::UnitTest::GetInstance()
                                                                               ->current_test_info()->name())));
  Scratch() {
    // A run that was killed may have left files here, which would upset the counts of Entries().
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Scratch() { fs::remove_all(dir); }
  // Names are UTF-8 throughout; u8path converts them to the platform's own form, which matters on
  // Windows for names outside ASCII.
  std::string Name(const char* file) const { return (dir / fs::u8path(file)).u8string(); }
  size_t Entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {})); }
};

std::string Contents(const std::string& name) {
  // Binary mode keeps \r\n as it is on Windows. A file that cannot be opened reads as empty.
  std::ifstream in(fs::u8path(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Put(const std::string& name, const std::string& bytes) {
  // The unnamed stream closes at the end of the statement, so the bytes are in the file before the
  // caller goes on.
  std::ofstream(fs::u8path(name), std::ios::binary) << bytes;
}

bool Write(OutputFile& f, const std::string& bytes) {
  size_t written = 0;
  std::string reason;
  // A short write counts as a failure even when WriteOutput reports success.
  return WriteOutput(&f, bytes.data(), bytes.size(), &written, &reason) && written == bytes.size();
}

// Mixed marks, CRLF and a last line without an end: a rewrite that normalised any of these would
// change the bytes.
const char kOld[] = "kappa;tempt\r\n1,5;2\r\nno line end";

TEST(OutputFile, DiscardedTheFileKeepsItsBytesAndTheTemporaryFileGoes) {
  Scratch s;
  const std::string name = s.Name("results.csv");
  Put(name, kOld);
  OutputFile f;
  std::string reason;
  ASSERT_TRUE(OpenOutput(name, &f, &reason)) << reason;
  EXPECT_TRUE(f.existed);
  // Recognisable beside the file, for a user to delete after a hard kill.
  EXPECT_EQ(f.temporary.rfind(name + ".kqa_batch-", 0), 0u) << f.temporary;
  EXPECT_EQ(f.temporary.substr(f.temporary.size() - 4), ".tmp");
  ASSERT_TRUE(Write(f, "2,10,24.773175159298862\n"));
  EXPECT_EQ(Contents(name), kOld);  // nothing reaches the file while the run goes on
  EXPECT_TRUE(DiscardOutput(&f, &reason)) << reason;
  EXPECT_EQ(Contents(name), kOld);
  EXPECT_EQ(s.Entries(), 1u);
}

TEST(OutputFile, KeptTheResultsReplaceTheFileWhole) {
  Scratch s;
  // The order matters: the first pass leaves results.csv's counterpart behind, so the case of a
  // new file has to come first.
  for (bool existed : {false, true}) {
    const std::string name = s.Name("Ωμέγα данные 数据.csv");
    if (existed) Put(name, kOld);
    OutputFile f;
    std::string reason;
    ASSERT_TRUE(OpenOutput(name, &f, &reason)) << reason;
    EXPECT_EQ(f.existed, existed);
    ASSERT_TRUE(Write(f, "2,10,"));
    // A second write continues after the first; the two together form one row.
    ASSERT_TRUE(Write(f, "24.773175159298862\n"));
    ASSERT_TRUE(KeepOutput(&f, &reason)) << reason;
    EXPECT_EQ(Contents(name), "2,10,24.773175159298862\n");
    EXPECT_EQ(s.Entries(), 1u);
  }
}

// Two runs onto one file: each writes its own temporary file, and the file
// ends as one of them wrote it, whole.
TEST(OutputFile, TwoAtOnceOntoOneFile) {
  Scratch s;
  const std::string name = s.Name("results.csv");
  Put(name, kOld);
  OutputFile a, b;
  std::string reason;
  ASSERT_TRUE(OpenOutput(name, &a, &reason)) << reason;
  ASSERT_TRUE(OpenOutput(name, &b, &reason)) << reason;
  // One process opens both, so the process number in the temporary name is not enough to keep them
  // apart.
  EXPECT_NE(a.temporary, b.temporary);
  ASSERT_TRUE(Write(a, "a\n"));
  ASSERT_TRUE(Write(b, "b\n"));
  ASSERT_TRUE(KeepOutput(&a, &reason)) << reason;
  EXPECT_EQ(Contents(name), "a\n");
  ASSERT_TRUE(KeepOutput(&b, &reason)) << reason;
  // The last one kept wins, and nothing of the first is mixed in.
  EXPECT_EQ(Contents(name), "b\n");
  EXPECT_EQ(s.Entries(), 1u);
}

TEST(OutputFile, RefusedWithTheFix) {
  Scratch s;
  OutputFile f;
  std::string reason;
  EXPECT_FALSE(OpenOutput(s.dir.u8string(), &f, &reason));
  EXPECT_NE(reason.find("a directory: name a file in it"), std::string::npos) << reason;
  EXPECT_FALSE(OpenOutput(s.Name("missing/results.csv"), &f, &reason));
  EXPECT_NE(reason.find("no such directory"), std::string::npos) << reason;
  EXPECT_FALSE(OpenOutput("", &f, &reason));
  // A refused open leaves nothing behind and does not create the missing directory.
  EXPECT_EQ(s.Entries(), 0u);
}

#if !defined(_WIN32)
TEST(OutputFile, KeepsTheFilesPermissionsAndFollowsALink) {
  Scratch s;
  const std::string name = s.Name("results.csv"), link = s.Name("link.csv");
  Put(name, kOld);
  ASSERT_EQ(chmod(name.c_str(), 0640), 0);
  // The link's target is relative, so it is resolved from the link's own directory, not from the
  // current one.
  ASSERT_EQ(symlink("results.csv", link.c_str()), 0);
  OutputFile f;
  std::string reason;
  ASSERT_TRUE(OpenOutput(link, &f, &reason)) << reason;
  ASSERT_TRUE(Write(f, "new\n"));
  ASSERT_TRUE(KeepOutput(&f, &reason)) << reason;
  struct stat st;
  // lstat looks at the link itself: had the results replaced the link instead of its target, this
  // would be a regular file. The stat below then checks the target's mode.
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Contents(name), "new\n");
  EXPECT_EQ(s.Entries(), 2u);

  ASSERT_EQ(symlink("gone.csv", s.Name("dangling.csv").c_str()), 0);
  EXPECT_FALSE(OpenOutput(s.Name("dangling.csv"), &f, &reason));
  EXPECT_NE(reason.find("a symbolic link to a missing file"), std::string::npos) << reason;
  EXPECT_FALSE(OpenOutput("/dev/null", &f, &reason));
  EXPECT_NE(reason.find("not a regular file"), std::string::npos) << reason;
}


// A second interrupt removes the open file's temporary file at once, and
// once the file is kept or discarded it removes nothing.
TEST(OutputFile, TheSecondInterruptTakesTheOpenTemporaryFile) {
  Scratch s;
  const std::string name = s.Name("results.csv");
  OutputFile f;
  std::string reason;
  ASSERT_TRUE(OpenOutput(name, &f, &reason)) << reason;
  ASSERT_TRUE(fs::exists(fs::u8path(f.temporary)));
  // The call takes no argument: it finds the path that OpenOutput registered. The OutputFile is
  // still open and has to be discarded afterwards.
  RemoveOpenTemporaryFile();
  EXPECT_FALSE(fs::exists(fs::u8path(f.temporary)));
  EXPECT_TRUE(DiscardOutput(&f, &reason)) << reason;  // already gone: not a failure
}
#endif

TEST(OutputFile, NoTemporaryFileIsPendingOnceKeptOrDiscarded) {
  Scratch s;
  for (bool keep : {true, false}) {
    const std::string name = s.Name("results.csv");
    OutputFile f;
    std::string reason;
    ASSERT_TRUE(OpenOutput(name, &f, &reason)) << reason;
    ASSERT_TRUE(keep ? KeepOutput(&f, &reason) : DiscardOutput(&f, &reason)) << reason;
    // Putting a file under the old temporary name reveals a path that is still registered:
    // RemoveOpenTemporaryFile would delete it.
    Put(f.temporary, "another run's\n");  // the name taken again since
    RemoveOpenTemporaryFile();
    EXPECT_EQ(Contents(f.temporary), "another run's\n") << keep;
    fs::remove(fs::u8path(f.temporary));
  }
}

// The longest name a directory holds still gets a temporary name beside it,
// cut at a character.
TEST(OutputFile, ALongNameIsCutForItsTemporaryFile) {
  Scratch s;
  std::string base;
  while (base.size() + 2 <= 255 - 4) base += "\xc3\xa9";  // é: a cut must not split it
  // The loop stops at 250 bytes (125 characters), so the name is 254 bytes long. Adding the
  // temporary suffix would pass the 255 bytes that common file systems allow.
  base += ".csv";
  OutputFile f;
  std::string reason;
  ASSERT_TRUE(OpenOutput(s.Name(base.c_str()), &f, &reason)) << reason;
  const std::string temporary_base = fs::u8path(f.temporary).filename().u8string();
  EXPECT_LE(temporary_base.size(), 255u);
  const std::string suffix = ".kqa_batch-" + std::to_string(CurrentProcessId()) + ".tmp";
  ASSERT_GT(temporary_base.size(), suffix.size());
  EXPECT_EQ(temporary_base.substr(temporary_base.size() - suffix.size()), suffix);
  EXPECT_EQ(base.compare(0, temporary_base.size() - suffix.size(), temporary_base, 0,
                         temporary_base.size() - suffix.size()), 0) << "not the name's start";
  // 0xC3 is the first byte of é; found right before the suffix, it would mean the cut had split a
  // character.
  EXPECT_NE(static_cast<unsigned char>(temporary_base[temporary_base.size() - suffix.size() - 1]), 0xC3u);
  ASSERT_TRUE(Write(f, "new\n"));
  ASSERT_TRUE(KeepOutput(&f, &reason)) << reason;
  EXPECT_EQ(Contents(s.Name(base.c_str())), "new\n");
  EXPECT_EQ(s.Entries(), 1u);
}

}  // namespace
