/*
 * Checks saving a NotesFilter to a .SCA file and loading it back. saveScale and loadScale turn the
 * name they are given into a file name, move one byte per note, 128 in all, and report failures
 * through the shell passed to them. Loading looks in the current directory first and then in the
 * common scales' folder. The tests compare the filter, the file's bytes and the messages; on a
 * failure the filter or the existing file must stay as it was.
 */
#include "files/scale_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/loop_record.h"
#include "tests/support/recording_shell.h"
#include "tests/support/failing_disk.h"
#include "tests/support/file_bytes.h"
#include "tests/support/odd_files.h"

namespace sonavine {
namespace {

namespace fs = std::filesystem;
using testing::readFileBytes;
using testing::writeFileBytes;

class ScaleFileTest : public ::testing::Test {
 protected:
  testing::RecordingShell shell;
};

TEST_F(ScaleFileTest, SavedUnderTheNormalisedNameAndLoadedBack) {
  NotesFilter filter;
  // Allows notes 0, 3, 6 and so on, so byte 3 of the file is 1 and byte 4 is 0.
  for (int n = 0; n < kNotesFilterSize; n += 3) filter.allowed[n] = 1;
  saveScale(filter, "my scale", shell);

  const std::vector<uint8_t> bytes = readFileBytes("MY_SCALE.SCA");
  ASSERT_EQ(bytes.size(), 128u);
  EXPECT_EQ(bytes[3], 1);
  EXPECT_EQ(bytes[4], 0);

  // Starts with all notes allowed, so the load has to clear entries as well as set them. The name
  // differs from the saved one in case only, and both lead to MY_SCALE.SCA.
  NotesFilter loaded = NotesFilter::allAllowed();
  loadScale(loaded, "My Scale", shell);
  EXPECT_EQ(loaded, filter);
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_EQ(shell.openWhileShown, std::vector<std::string>{});
}

TEST_F(ScaleFileTest, EmptyNameIsNoName) {
  saveScale(NotesFilter::allAllowed(), "", shell);
  EXPECT_EQ(readFileBytes("NO_NAME.SCA"), std::vector<uint8_t>(128, 1));
}

TEST_F(ScaleFileTest, ShortFileChangesOnlyTheNotesItHolds) {
  // Ten bytes cover notes 0 to 9. Notes 10 to 127 keep the 1 they had, and the short length is no
  // error.
  writeFileBytes("TEN.SCA", {0, 0, 0, 0, 0, 0, 0, 0, 0, 7});
  NotesFilter filter = NotesFilter::allAllowed();
  loadScale(filter, "ten", shell);
  for (int n = 0; n < 9; ++n) EXPECT_EQ(filter.allowed[n], 0) << n;
  EXPECT_EQ(filter.allowed[9], 7);  // other values than 0 and 1 are kept as they are
  for (int n = 10; n < kNotesFilterSize; ++n) EXPECT_EQ(filter.allowed[n], 1) << n;
  EXPECT_TRUE(shell.messages.empty());
}

// A name not in the current directory comes from the common scales' folder;
// one of the user's own under the same name comes first.
TEST_F(ScaleFileTest, TheCommonScalesFolderAnswersANameTheDirectoryLacks) {
  fs::create_directory(kCommonScalesFolder);
  writeFileBytes(std::string(kCommonScalesFolder) + "/MAJOR.SCA", std::vector<uint8_t>(128, 0));
  NotesFilter filter = NotesFilter::allAllowed();
  loadScale(filter, "major", shell);
  EXPECT_EQ(filter, NotesFilter{});

  // The filter is all zeros after the first load, so finding all ones shows that the user's file
  // was taken.
  writeFileBytes("MAJOR.SCA", std::vector<uint8_t>(128, 1));
  loadScale(filter, "major", shell);
  EXPECT_EQ(filter, NotesFilter::allAllowed());
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_EQ(shell.openWhileShown, std::vector<std::string>{});
}

TEST_F(ScaleFileTest, FileErrorsNameTheFile) {
  NotesFilter filter = NotesFilter::allAllowed();
  loadScale(filter, "absent", shell);
  // A directory under the target name makes the save fail.
  fs::create_directory("TAKEN.SCA");
  saveScale(filter, "taken", shell);

  ASSERT_EQ(shell.texts(), (std::vector<std::string>{"File error ", "File error "}));
  EXPECT_EQ(shell.messages[0].caption, "ABSENT.SCA");
  EXPECT_EQ(shell.messages[1].caption, "TAKEN.SCA");
  EXPECT_EQ(shell.messages[0].icon, MessageIcon::None);
  EXPECT_EQ(shell.messages[0].owner, MessageOwner::None);
  EXPECT_EQ(filter, NotesFilter::allAllowed());
  EXPECT_EQ(shell.openWhileShown, std::vector<std::string>{});
}

TEST_F(ScaleFileTest, AFifoOrADirectoryCannotBeLoaded) {
  for (testing::OddFile kind : testing::kOddFiles) {
    SCOPED_TRACE(testing::describe(kind));
    shell.clear();
    // Removes the previous round's entry; in the first round there is nothing to remove, which is
    // no error.
    fs::remove("ODD.SCA");
    ASSERT_TRUE(testing::makeOddFile(kind, "ODD.SCA"));
    NotesFilter filter = NotesFilter::allAllowed();
    loadScale(filter, "odd", shell);
    ASSERT_EQ(shell.texts(), std::vector<std::string>{"File error "});
    EXPECT_EQ(shell.messages[0].caption, "ODD.SCA");
    EXPECT_EQ(filter, NotesFilter::allAllowed());
    EXPECT_EQ(shell.openWhileShown, std::vector<std::string>{});
  }
}

TEST_F(ScaleFileTest, WriteThatNeverReachesTheDiskIsReported) {
  writeFileBytes("FULL.SCA", {0, 1, 0});
  {
    // 64 is half of the 128 bytes needed. The three old bytes must survive, and the message
    // differs from the "File error " of a file that cannot be opened.
    testing::DiskFullAt full(64);
    saveScale(NotesFilter::allAllowed(), "full", shell);
  }
  EXPECT_EQ(shell.texts(), std::vector<std::string>{"Disk or file error "});
  EXPECT_EQ(readFileBytes("FULL.SCA"), (std::vector<uint8_t>{0, 1, 0}));
  EXPECT_EQ(shell.openWhileShown, std::vector<std::string>{});
}

}  // namespace
}  // namespace sonavine
