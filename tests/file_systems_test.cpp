// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// Runs in a row where renames cannot refuse to replace a file by themselves:
// with RENAME_NOREPLACE refused (and hard links too), as the preloaded
// fail_ops makes it, and on the FUSE file systems that refuse it for real,
// NTFS through ntfs-3g and exFAT through exfat-fuse, mounted from small
// images. Each run must do what the roster model and the gauge table say,
// and two runs at once must end as one after the other; ext4 and tmpfs
// stand beside them for the lock that keeps runs apart. Last, a FUSE file
// system of the tests' own that lies about the service byte's write.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "program.h"
#include "roster_model.h"
#include "standin.h"
#include "switches/gauges.h"

namespace fs = std::filesystem;

namespace {

struct file_system {
  const char* name;
  const char* fail;   // KORVANE_FAIL for the preload, or "" for none
  const char* mount;  // shell commands that mount an image at "$M" from "$I", or ""
};

void PrintTo(const file_system& f, std::ostream* out) {
  *out << f.name;
}

const file_system file_systems[] = {
    {"link_fallback", "rename * EINVAL", ""},
    {"check_fallback", "rename * EINVAL;link * EPERM", ""},
    {"ext4", "", "truncate -s 16M \"$I\" && mkfs.ext4 -q -F \"$I\" && mount -o loop \"$I\" \"$M\""},
    {"tmpfs", "", "mount -t tmpfs tmpfs \"$M\""},
    {"ntfs3g", "", "truncate -s 16M \"$I\" && mkntfs -q -F -f \"$I\" && ntfs-3g \"$I\" \"$M\""},
    {"exfat_fuse", "",
     "truncate -s 16M \"$I\" && mkfs.exfat \"$I\" && D=$(losetup -f --show \"$I\") && "
     "echo \"$D\" > \"$I.loop\" && mount.exfat-fuse \"$D\" \"$M\""},
};

class FileSystemTest : public testing::TestWithParam<file_system> {
 protected:
  void SetUp() override {
    game_ = root_.path;
    if (!*GetParam().mount) return;
    if (geteuid() != 0) GTEST_SKIP() << "mounting an image needs root";
    mount_point_ = root_ / "mnt";
    image_ = root_ / "image";
    fs::create_directory(mount_point_);
    std::string command = "I='" + image_ + "' M='" + mount_point_ + "'; (" + GetParam().mount +
                          ") >'" + image_ + ".log' 2>&1";
    if (std::system(command.c_str()) != 0) {
      std::string why = read_file(image_ + ".log");
      std::printf("skipped: %s could not be mounted here: %s\n", GetParam().name, why.c_str());
      mount_point_.clear();
      GTEST_SKIP() << "the image could not be mounted: " << why;
    }
    game_ = mount_point_;
  }
  void TearDown() override {
    if (mount_point_.empty()) return;
    std::string command = "umount '" + mount_point_ + "'; [ -f '" + image_ +
                          ".loop' ] && losetup -d \"$(cat '" + image_ + ".loop')\"; true";
    if (std::system(command.c_str()) != 0) std::printf("could not unmount %s\n", GetParam().name);
  }
  std::vector<std::string> environment() const {
    if (!*GetParam().fail) return {};
    return {"LD_PRELOAD=" FAIL_OPS, std::string("KORVANE_FAIL=") + GetParam().fail,
            "ASAN_OPTIONS=verify_asan_link_order=0"};
  }

  temp_dir root_;
  std::string game_, mount_point_, image_;
};

INSTANTIATE_TEST_SUITE_P(On, FileSystemTest, testing::ValuesIn(file_systems),
                         [](const auto& test) { return std::string(test.param.name); });

// The roster files, without the service file.
roster_files rosters(const std::string& game) {
  roster_files files = roster_files_in(game);
  files.erase("service0.dat");
  return files;
}

TEST_P(FileSystemTest, RunsInARowDoWhatTheModelSays) {
  // The fallbacks are made to be taken by a preloaded library.
  if (*GetParam().fail) SKIP_WITHOUT_PRELOAD();
  std::mt19937 random(1944);
  for (int sequence = 0; sequence < 3; ++sequence) {
    SCOPED_TRACE("sequence " + std::to_string(sequence));
    std::string game = game_ + "/game" + std::to_string(sequence);
    int byte = static_cast<int>(random() % 3);
    make_standin(game, {.service_byte = byte});
    // Saved rosters and backups besides the stand-in's, each marked with its service.
    for (int s = 0; s < 3; ++s) {
      if (random() % 2) write_file(game + "/" + backup_of(s), code_of(s) + std::string(" b"));
      if (s == byte && random() % 2) write_file(game + "/" + saved_of(s), "older");
    }
    for (int run = 0; run < 6; ++run) {
      int y = static_cast<int>(random() % 3);
      SCOPED_TRACE("run " + std::to_string(run) + " for " + code_of(y));
      auto before = snapshot(game);
      roster_files rosters_before = rosters(game);
      int x = static_cast<unsigned char>(before["service0.dat"].at(6));

      run_result result = run_program(KORVANE_BINARY, game, keys_of(y), environment());
      EXPECT_EQ(result.status, 0) << report_of(result.output);

      auto after = snapshot(game);
      roster_files expected = model_run(rosters_before, x, y);
      EXPECT_EQ(rosters(game), expected);
      EXPECT_EQ(static_cast<unsigned char>(after["service0.dat"].at(6)), y);
      bool metric = numbered(y).metric_gauges;
      for (const gauge_file& g : gauge_files) {
        EXPECT_EQ(after.count(metric ? g.active : g.parked), 1u) << g.parked;
        EXPECT_EQ(after.count(metric ? g.parked : g.active), 0u) << g.parked;
      }
      EXPECT_EQ(after.size(), before.size() - rosters_before.size() + expected.size())
          << "no file made, none lost";
    }
  }
}

// One run held inside its roster step while another starts, then runs
// released together: the lock on the folder holds on each file system.
TEST_P(FileSystemTest, TwoRunsAtOnceEndAsOneAfterTheOther) {
  SKIP_WITHOUT_PRELOAD();
  std::vector<std::string> slow = environment();
  if (slow.empty()) slow = {"LD_PRELOAD=" FAIL_OPS, "ASAN_OPTIONS=verify_asan_link_order=0"};
  std::string rules = *GetParam().fail ? std::string(GetParam().fail) + ";" : "";
  slow.push_back("KORVANE_FAIL=" + rules + "slow roster.brt 1000");
  temp_dir scratch;
  std::string game = game_ + "/held";
  make_standin(game, {});
  auto expected = one_after_the_other(game, scratch.path, "2\n", "1\n");
  two_runs held = run_two_at_once({KORVANE_BINARY}, game, "2\n", game, "1\n", slow, 300);
  EXPECT_EQ(held.first.status, 0) << report_of(held.first.output);
  EXPECT_EQ(held.second.status, 0) << report_of(held.second.output);
  EXPECT_EQ(snapshot(game), expected);

  std::mt19937 random(1945);
  expect_random_pairs_one_after_the_other(game_, scratch.path, random, 8, environment());
}

// A file system that drops the one-byte write of the service byte, or
// makes it one byte further on, below the page cache: the byte is read back
// from the file system, the switch is undone, and the report says so.
TEST(LyingFileSystem, AServiceByteItDoesNotHoldIsUndoneAndSaid) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a FUSE file system needs root here";
  if (std::system("/usr/bin/python3 -c 'import fusepy' 2>/dev/null") != 0 ||
      !fs::exists("/dev/fuse"))
    GTEST_SKIP() << "no /dev/fuse or no python3-fusepy here";
  for (const char* how : {"drop", "misplace"}) {
    SCOPED_TRACE(how);
    temp_dir root;
    std::string source = root / "source", mount_point = root / "mnt";
    fs::create_directories(mount_point);
    fs::create_directories(source);
    make_standin(source + "/game", {});
    std::string mount = std::string("/usr/bin/python3 '" LYING_FS "' '") + source + "' '" +
                        mount_point + "' service0.dat " + how + " >'" + root.path +
                        "/fs.log' 2>&1 &";
    ASSERT_EQ(std::system(mount.c_str()), 0);
    bool mounted = false;
    for (int i = 0; i < 100 && !mounted; ++i) {
      mounted = std::system(("mountpoint -q '" + mount_point + "'").c_str()) == 0;
      if (!mounted) usleep(50 * 1000);
    }
    ASSERT_TRUE(mounted) << read_file(root / "fs.log");
    std::string game = mount_point + "/game";
    auto rosters_before = rosters(game);
    run_result run = run_program(KORVANE_BINARY, game, "2\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(report_of(run.output), "Rosters not switched: service0.dat (I/O error).");
    EXPECT_EQ(rosters(game), rosters_before);
    EXPECT_EQ(static_cast<unsigned char>(read_file(game + "/service0.dat").at(6)), 2);
    EXPECT_EQ(std::system(("umount '" + mount_point + "'").c_str()), 0);
  }
}

}  // namespace
