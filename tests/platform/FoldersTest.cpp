#include "platform/Folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/TempDir.h"

namespace {

void Touch(const std::string& Path) { std::ofstream(Path) << "x"; }

std::string CurrentDir() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? buf : "";
}

// Puts the current directory and the environment back after each test.
class FoldersTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Platform::SetProgramFolder("");
    Platform::SetFreeSpaceQuery(nullptr);
    unsetenv("QUORVEL_SYSTEM_DIR");
    ASSERT_EQ(chdir(SavedDir_.c_str()), 0);
  }
  std::string SavedDir_ = CurrentDir();
};

}  // namespace

TEST_F(FoldersTest, ParentFolderHasAnExplicitRuleForTheRoot) {
  struct {
    const char* Folder;
    const char* Parent;
  } const cases[] = {
      {"/opt/quorvel/bin/", "/opt/quorvel/"},
      {"/opt/", "/"},
      {"/", "/"},  // the root is its own parent, never an empty (relative) path
      {"", ""},
      {"bin/", ""},
      {"a/b/", "a/"},
  };
  for (const auto& c : cases) EXPECT_EQ(Platform::ParentFolder(c.Folder), c.Parent) << c.Folder;
}

TEST_F(FoldersTest, ProgramFolderIsTheExecutablesFolderUnlessOverridden) {
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(Platform::ProgramFolder(), exe.parent_path().string() + "/");

  Platform::SetProgramFolder("/srv/songs");
  EXPECT_EQ(Platform::ProgramFolder(), "/srv/songs/");
  Platform::SetProgramFolder("/srv/songs/");
  EXPECT_EQ(Platform::ProgramFolder(), "/srv/songs/");
  Platform::SetProgramFolder("");
  EXPECT_EQ(Platform::ProgramFolder(), exe.parent_path().string() + "/");
}

TEST_F(FoldersTest, SystemFolderComesFromTheEnvironmentWithATrailingSlash) {
  unsetenv("QUORVEL_SYSTEM_DIR");
  EXPECT_EQ(Platform::SystemFolder(), "/etc/quorvel/");
  setenv("QUORVEL_SYSTEM_DIR", "/var/lib/qv", 1);
  EXPECT_EQ(Platform::SystemFolder(), "/var/lib/qv/");
  setenv("QUORVEL_SYSTEM_DIR", "/var/lib/qv/", 1);
  EXPECT_EQ(Platform::SystemFolder(), "/var/lib/qv/");
  setenv("QUORVEL_SYSTEM_DIR", "", 1);
  EXPECT_EQ(Platform::SystemFolder(), "/etc/quorvel/");
}

TEST_F(FoldersTest, SetCurrentDirAcceptsTrailingSlashAndTheRoot) {
  const TTempDir dir;
  const std::string canonical = std::filesystem::canonical(dir.Path()).string();
  ASSERT_TRUE(Platform::SetCurrentDir(canonical + "/"));
  EXPECT_EQ(CurrentDir(), canonical);
  ASSERT_TRUE(Platform::SetCurrentDir("/"));
  EXPECT_EQ(CurrentDir(), "/");
  EXPECT_FALSE(Platform::SetCurrentDir(canonical + "/missing/"));
  EXPECT_EQ(CurrentDir(), "/");
}

TEST_F(FoldersTest, FileNamesMatchWithoutRegardToCase) {
  const TTempDir dir;
  const std::string folder = dir.Path().string() + "/";
  Touch(folder + "language.INI");
  std::filesystem::create_directory(folder + "FONTNAME.INI");  // a folder is no file

  EXPECT_EQ(Platform::FindFileNoCase(folder, "Language.Ini"), folder + "language.INI");
  EXPECT_EQ(Platform::FindFileNoCase(folder, "fontname.ini"), std::nullopt);
  EXPECT_EQ(Platform::FindFileNoCase(folder, "Language.In"), std::nullopt);
  EXPECT_EQ(Platform::FindFileNoCase(folder + "missing/", "Language.Ini"), std::nullopt);
  EXPECT_EQ(Platform::ResolveFileNoCase(folder + "LANGUAGE.ini"), folder + "language.INI");
  EXPECT_EQ(Platform::ResolveFileNoCase(folder + "fontname.ini"), std::nullopt);
  EXPECT_EQ(Platform::ResolveFileNoCase(folder + "other.ini"), std::nullopt);

  // An exact match is preferred; otherwise the first name in order.
  Touch(folder + "Language.Ini");
  Touch(folder + "LANGUAGE.INI");
  EXPECT_EQ(Platform::FindFileNoCase(folder, "Language.Ini"), folder + "Language.Ini");
  EXPECT_EQ(Platform::FindFileNoCase(folder, "language.ini"), folder + "LANGUAGE.INI");
  // Only the ASCII letters fold: the 0xEA byte does not equal 0xCA.
  Touch(folder + "Portugu\xEAs.txt");
  EXPECT_TRUE(Platform::FindFileNoCase(folder, "PORTUGU\xEAS.TXT").has_value());
  EXPECT_FALSE(Platform::FindFileNoCase(folder, "PORTUGU\xCAS.TXT").has_value());
}

TEST_F(FoldersTest, FindFileNoCaseInTheCurrentDirectory) {
  const TTempDir dir;
  Touch(dir.File("MRD2^G.dll"));
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
  EXPECT_EQ(Platform::FindFileNoCase("", "MRD2^G.DLL"), "MRD2^G.dll");
  EXPECT_EQ(Platform::ResolveFileNoCase("mrd2^g.DLL"), "MRD2^G.dll");
}

TEST_F(FoldersTest, FreeSpaceComesFromTheFileSystemOrTheInstalledQuery) {
  EXPECT_TRUE(Platform::FreeSpaceOfCurrentDrive().has_value());
  Platform::SetFreeSpaceQuery([]() -> std::optional<uint64_t> { return 0; });
  EXPECT_EQ(Platform::FreeSpaceOfCurrentDrive(), std::optional<uint64_t>(0));
  Platform::SetFreeSpaceQuery([]() -> std::optional<uint64_t> { return std::nullopt; });
  EXPECT_EQ(Platform::FreeSpaceOfCurrentDrive(), std::nullopt);
}
