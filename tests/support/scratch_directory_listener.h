#pragma once
// Puts every test case in a fresh scratch directory of its own, so cases of
// one executable that ctest runs in parallel never share files (the program
// works in its current directory). Installed by the test mains.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace sonavine::testing {

class ScratchDirectoryListener : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo& info) override {
    base_ = std::filesystem::current_path();
    std::string name = std::string(info.test_suite_name()) + "." + info.name();
    for (char& c : name)
      if (c == '/') c = '_';
    const auto dir = base_ / (name + "." + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    const auto dir = std::filesystem::current_path();
    std::filesystem::current_path(base_);
    if (info.result()->Passed()) std::filesystem::remove_all(dir);
  }

 private:
  std::filesystem::path base_;
};

}  // namespace sonavine::testing
