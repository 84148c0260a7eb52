// The safe save on its own, and every save of the program on a disk that
// fills up at any byte: the previous file stays whole and nothing else in
// the directory changes.

#include "engine/safe_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "engine/loop_record.h"
#include "files/composition_file.h"
#include "files/configuration_file.h"
#include "files/scale_file.h"
#include "tests/support/failing_disk.h"
#include "tests/support/playback_rig.h"

namespace sonavine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using testing::directoryContent;
using testing::readFileBytes;
using testing::writeFileBytes;

mode_t permissionsOf(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(SafeWrite, ReplacesTheTargetKeepingItsPermissionsAndLeavesNoTemporary) {
  const mode_t previousMask = umask(022);
  const Bytes content{1, 2, 3};
  struct Case {
    const char* what;
    std::function<void()> prepare;
    mode_t expectedMode;
  };
  const Case cases[] = {
      {"new file: the umask decides", [] {}, 0644},
      {"private file stays private", [] { writeFileBytes("T", {9}); chmod("T", 0600); }, 0600},
      {"shared file stays shared", [] { writeFileBytes("T", {9}); chmod("T", 0666); }, 0666},
      {"a user's file of a temporary-looking name",
       [] { writeFileBytes("T.tmp", {7}); writeFileBytes(".T.tmp", {7}); }, 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    c.prepare();
    auto others = directoryContent();
    others.erase("./T");

    EXPECT_EQ(saveFileSafely("T", content), SaveResult::Saved);

    EXPECT_EQ(readFileBytes("T"), content);
    EXPECT_EQ(permissionsOf("T"), c.expectedMode);
    auto after = directoryContent();
    after.erase("./T");
    EXPECT_EQ(after, others);
  }
  umask(previousMask);
}

TEST(SafeWrite, WhatIsNoRegularFileIsNeverReplaced) {
  fs::create_directory("DIR");
  ASSERT_EQ(mkfifo("FIFO", 0644), 0);
  writeFileBytes("dest", {5});
  fs::create_symlink("dest", "LINK");
  const auto before = directoryContent();

  // A FIFO is refused without waiting for a reader.
  EXPECT_EQ(saveFileSafely("DIR", Bytes{1}), SaveResult::NotCreated);
  EXPECT_EQ(saveFileSafely("FIFO", Bytes{1}), SaveResult::NotCreated);
  EXPECT_EQ(saveFileSafely("NODIR/X", Bytes{1}), SaveResult::NotCreated);
  EXPECT_EQ(directoryContent(), before);
  EXPECT_TRUE(fs::is_fifo("FIFO"));

  // A link is replaced itself; what it pointed at is not written through it.
  EXPECT_EQ(saveFileSafely("LINK", Bytes{1, 1}), SaveResult::Saved);
  EXPECT_FALSE(fs::is_symlink("LINK"));
  EXPECT_EQ(readFileBytes("LINK"), (Bytes{1, 1}));
  EXPECT_EQ(readFileBytes("dest"), Bytes{5});
}

// The temporary's name is as long whatever the target's: a name at the
// system's limit of 255 saves as a short one does.
TEST(SafeWrite, ANameOfAnyLegalLengthSaves) {
  for (size_t length : {1u, 240u, 250u, 255u}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'N');
    EXPECT_EQ(saveFileSafely(name, Bytes{1, 2}), SaveResult::Saved);
    EXPECT_EQ(readFileBytes(name), (Bytes{1, 2}));
    EXPECT_EQ(directoryContent().size(), 1u);
    fs::remove(name);
  }
}

// A program killed in the middle of a save leaves its temporary behind: the
// next save in that folder removes it. Only names of the temporaries' own
// pattern go, never one a save still writes, and nothing in another folder.
TEST(SafeWrite, TheNextSaveInAFolderRemovesTheTemporariesLeftThere) {
  const char* stale[] = {".sonavine-0123456789abcdef.tmp", ".sonavine-ffffffffffffffff.tmp"};
  for (const char* name : stale) writeFileBytes(name, {9});
  const char* others[] = {".sonavine-0123456789abcdeg.tmp", ".sonavine-0123456789ABCDEF.tmp",
                          ".sonavine-0123456789abcde.tmp",  "sonavine-0123456789abcdef.tmp",
                          ".sonavine-0123456789abcdef.tmp~", ".T.12345678.tmp", "T.tmp"};
  for (const char* name : others) writeFileBytes(name, {8});
  fs::create_directory("sub");
  writeFileBytes(std::string("sub/") + stale[0], {9});
  fs::create_directory(".sonavine-aaaaaaaaaaaaaaaa.tmp");
  SafeFile writing;  // a save in progress here
  ASSERT_TRUE(writing.create("B"));
  ASSERT_TRUE(writing.write("b", 1));
  auto expected = directoryContent();
  for (const char* name : stale) expected.erase(std::string("./") + name);
  expected["./T"] = {1};

  EXPECT_EQ(saveFileSafely("T", Bytes{1}), SaveResult::Saved);
  EXPECT_EQ(directoryContent(), expected);
  EXPECT_TRUE(writing.commit());
  EXPECT_EQ(readFileBytes("B"), Bytes{'b'});
}

TEST(SafeWrite, AFileNotCommittedLeavesNothingBehind) {
  writeFileBytes("T", {9});
  const auto before = directoryContent();
  {
    SafeFile file;
    ASSERT_TRUE(file.create("T"));
    ASSERT_TRUE(file.write("abc", 3));
    EXPECT_NE(directoryContent(), before);  // the temporary exists meanwhile
  }
  EXPECT_EQ(directoryContent(), before);
  SafeFile never;
  EXPECT_FALSE(never.commit());
}

// A header whose sizes come at the end: rewritten in place, appending goes
// on after it; a rewrite past what was written fails the whole save.
TEST(SafeWrite, RewritesWhatWasWrittenAndNothingPastIt) {
  {
    SafeFile file;
    ASSERT_TRUE(file.create("T"));
    ASSERT_TRUE(file.write("abcdef", 6));
    ASSERT_TRUE(file.rewrite(1, "XY", 2));
    ASSERT_TRUE(file.write("g", 1));
    ASSERT_TRUE(file.rewrite(5, "Zg", 2));
    ASSERT_TRUE(file.commit());
  }
  EXPECT_EQ(readFileBytes("T"), (Bytes{'a', 'X', 'Y', 'd', 'e', 'Z', 'g'}));
  writeFileBytes("T", {9});
  const auto before = directoryContent();
  for (const auto& [offset, count] : std::vector<std::pair<uint64_t, size_t>>{{3, 1}, {2, 2}, {~uint64_t{0}, 1}}) {
    SafeFile file;
    ASSERT_TRUE(file.create("T"));
    ASSERT_TRUE(file.write("abc", 3));
    EXPECT_FALSE(file.rewrite(offset, "xy", count));
    EXPECT_FALSE(file.write("d", 1));
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(directoryContent(), before);
  }
}

// A file of many megabytes goes to the disk while it is written; a header
// rewritten at the end, over bytes already on their way, is what the file holds.
TEST(SafeWrite, ALargeFileIsWholeWithItsHeaderRewrittenLast) {
  Bytes expected(9 * 1024 * 1024 + 12345);
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<uint8_t>(i * 7 + i / 4096);
  {
    SafeFile file;
    ASSERT_TRUE(file.create("T"));
    for (size_t at = 0, piece = 1; at < expected.size(); at += piece, piece = piece * 3 + 1) {
      piece = std::min(piece, expected.size() - at);
      ASSERT_TRUE(file.write(expected.data() + at, piece));
    }
    const uint8_t header[] = {'R', 'I', 'F', 'F'};
    ASSERT_TRUE(file.rewrite(0, header, sizeof header));
    std::memcpy(expected.data(), header, sizeof header);
    ASSERT_TRUE(file.commit());
  }
  EXPECT_EQ(readFileBytes("T"), expected);
}

// Every save of the program, with the old file it replaces and the message a
// failure shows.
struct SaveCase {
  const char* what;
  const char* target;
  const char* failureText;
  // For a target its user made read-only; none: a beep.
  const char* refusedText;
  std::function<void(testing::PlaybackRig&, ConfigurationFile&)> save;
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.what; }

class EverySave : public ::testing::TestWithParam<SaveCase> {};

TEST_P(EverySave, FailingAtAnyByteKeepsThePreviousFileAndChangesNothingElse) {
  const SaveCase& c = GetParam();
  testing::PlaybackRig rig;
  ConfigurationFile config(rig.model, rig.shell);
  rig.storeLoop(3, {.values = {60, 64, 67}});
  rig.event(0, 3, 5);
  rig.playComposition(20, true);  // something recorded for the MIDI file
  const Bytes old(2500, 0x5A);    // longer than the configuration, shorter than the composition
  writeFileBytes(c.target, old);
  writeFileBytes("neighbour.txt", {1, 2, 3});
  chmod(c.target, 0640);
  const auto before = directoryContent();

  rlim_t limit = 0;
  for (;; ++limit) {
    ASSERT_LT(limit, 100000u);
    rig.shell.clear();
    {
      testing::DiskFullAt full(limit);
      c.save(rig, config);
    }
    if (rig.shell.messages.empty()) break;  // it fits at last
    SCOPED_TRACE(limit);
    ASSERT_EQ(rig.shell.texts(), std::vector<std::string>{c.failureText});
    ASSERT_EQ(directoryContent(), before);
  }
  const Bytes saved = readFileBytes(c.target);
  EXPECT_EQ(saved.size(), limit);
  EXPECT_NE(saved, old);
  EXPECT_EQ(permissionsOf(c.target), 0640u);
  auto after = directoryContent();
  after.erase(std::string("./") + c.target);
  auto others = before;
  others.erase(std::string("./") + c.target);
  EXPECT_EQ(after, others);
}

// A target without write permission is refused with the save's message for
// a file it cannot create, and kept. Tests run as root too, who may write
// anything: a file without any write bit is refused to everyone.
TEST_P(EverySave, AWriteProtectedTargetIsRefusedAndKept) {
  const SaveCase& c = GetParam();
  testing::PlaybackRig rig;
  ConfigurationFile config(rig.model, rig.shell);
  rig.storeLoop(3, {.values = {60, 64, 67}});
  rig.event(0, 3, 5);
  rig.playComposition(20, true);
  writeFileBytes(c.target, Bytes(2500, 0x5A));
  for (mode_t mode : {0444, 0400, 0555}) {
    SCOPED_TRACE(mode);
    chmod(c.target, mode);
    const auto before = directoryContent();
    rig.shell.clear();
    c.save(rig, config);
    if (c.refusedText) {
      EXPECT_EQ(rig.shell.texts(), std::vector<std::string>{c.refusedText});
    } else {
      EXPECT_TRUE(rig.shell.messages.empty());
      EXPECT_EQ(rig.shell.beeps, 1);
    }
    EXPECT_EQ(directoryContent(), before);
    EXPECT_EQ(permissionsOf(c.target), mode);
  }
}

INSTANTIATE_TEST_SUITE_P(
    , EverySave,
    ::testing::Values(
        SaveCase{"composition", "OLD.SON", "Disk or file error ", "Disk or file error ",
                 [](testing::PlaybackRig& rig, ConfigurationFile&) { saveComposition(rig.model, "OLD.SON"); }},
        SaveCase{"scale", "OLD.SCA", "Disk or file error ", "File error ",
                 [](testing::PlaybackRig& rig, ConfigurationFile&) {
                   saveScale(NotesFilter::allAllowed(), "old", rig.shell);
                 }},
        SaveCase{"default configuration", "Sonavine.CFA", "Disk or file error ", "File error ",
                 [](testing::PlaybackRig&, ConfigurationFile& config) { config.writeDefaultConfiguration(); }},
        SaveCase{"configuration field", "Sonavine.CFA", "Disk or file error ", "Disk or file error ",
                 [](testing::PlaybackRig&, ConfigurationFile& config) { config.writeWord(kOutputChoiceOffset, 1); }},
        SaveCase{"MIDI file", "OLD.MID", "Disk or file error ", nullptr,
                 [](testing::PlaybackRig& rig, ConfigurationFile&) { rig.recorder.writeMidiFile("OLD.MID"); }}),
    [](const ::testing::TestParamInfo<SaveCase>& info) {
      std::string name = info.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace
}  // namespace sonavine
