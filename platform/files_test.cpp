// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <filesystem>
#include <set>
#include <string>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "game_folder.h"

namespace fs = std::filesystem;

namespace {

// These tests run the file layer against real files in the current folder. The usual path is to
// put entries on disk, make the program's names known and list the folder through read_dir, call
// operations on dir_, then compare the returned statuses and what the folder holds. Order matters:
// an entry put or removed after read_dir is not reflected in the view, and some tests rely on that
// to reach the system's own answer. The name-matching tests feed rows of matching_case to
// expect_match, where a null `written` means that no entry may change.
struct matching_case {
  std::set<std::string> on_disk;
  file_status opened;
  const char* written;  // the entry that the write lands in
};

class FilesTest : public DiskGameTest {
 protected:
  void expect_match(const matching_case& c);
};

// Opens ME_109G.GL among `on_disk` and writes a byte into what it opened.
void FilesTest::expect_match(const matching_case& c) {
  // The set must not be empty, since its first name labels the case in a failure message.
  SCOPED_TRACE(*c.on_disk.begin());
  // Cases of one test share a folder, so what the last one left is cleared before new entries are
  // put and listed.
  for (const auto& n : entries()) fs::remove(n);
  for (const auto& n : c.on_disk) put(n, "0123");
  read_dir({"ME_109G.GL"});
  game_file f;
  // A failed ASSERT returns from this helper only; the calling test goes on with its next case.
  ASSERT_EQ(open_for_update(dir_, "ME_109G.GL", f), c.opened);
  if (c.opened == file_status::ok) {
    // Offsets count from zero, so writing 'x' at 1 turns "0123" into "0x23", the text looked for
    // below.
    EXPECT_EQ(write_byte(f, 1, 'x'), file_status::ok);
    EXPECT_EQ(close_file(f), file_status::ok);
  }
  // The null test must come before the comparison, as a std::string cannot be compared with a null
  // pointer. With `written` null, every entry must still read "0123".
  for (const auto& n : c.on_disk)
    EXPECT_EQ(get(n), c.written && n == c.written ? "0x23" : "0123") << n;
  EXPECT_EQ(entries(), c.on_disk) << "nothing is created";
}

TEST_F(FilesTest, NamesMatchIgnoringCase) {
  // The last row holds near misses, one letter too long and one too short, so a match on a mere
  // prefix in either direction would show.
  const matching_case cases[] = {
      {{"ME_109G.GL"}, file_status::ok, "ME_109G.GL"},
      {{"me_109g.gl"}, file_status::ok, "me_109g.gl"},
      {{"Me_109g.Gl", "x.gl"}, file_status::ok, "Me_109g.Gl"},
      {{"ME_109G.GLX", "ME_109G.G"}, file_status::not_found, nullptr},
  };
  for (const auto& c : cases) expect_match(c);
}

TEST_F(FilesTest, AnExactNameComesFirstAndTwoInexactOnesAreAmbiguous) {
  // Where case is folded, the spellings below would all land in one file, and the comparison of
  // entries would fail.
  if (!names_differ_by_case()) GTEST_SKIP() << "this file system holds one spelling of a name";
  // In the first row the exact spelling wins over two others. In the second there is none, so
  // neither candidate is chosen and both stay unchanged.
  const matching_case cases[] = {
      {{"ME_109G.GL", "me_109g.gl", "Me_109G.gl"}, file_status::ok, "ME_109G.GL"},
      {{"me_109g.gl", "Me_109G.gl"}, file_status::ambiguous, nullptr},
  };
  for (const auto& c : cases) expect_match(c);
}

TEST_F(FilesTest, RenameNeverReplacesAndKeepsTheProgramsSpelling) {
  put("GAOIL.BM", "parked");
  put("gaoil.bmp", "active");
  put("ROSTER.DAT", "roster");
  // Names with no file yet, such as roster.ger, must be made known too, or using them as a target
  // would give not_listed.
  read_dir({"gaoil.bm", "gaoil.bmp", "roster.dat", "roster.ger", "roster.brt"});

  EXPECT_EQ(rename_file(dir_, "gaoil.bm", "gaoil.bmp"), file_status::taken);
  EXPECT_EQ(rename_file(dir_, "roster.brt", "roster.ger"), file_status::not_found);
  EXPECT_EQ(rename_file(dir_, "roster.dat", "roster.ger"), file_status::ok);
  // The source exists by now as roster.ger, so it is GAOIL.BM on the disk that blocks the
  // lower-case target.
  EXPECT_EQ(rename_file(dir_, "roster.ger", "gaoil.bm"), file_status::taken)
      << "taken in another letter case";
  EXPECT_EQ(entries(), (std::set<std::string>{"GAOIL.BM", "gaoil.bmp", "roster.ger"}));
  EXPECT_EQ(get("GAOIL.BM"), "parked");
  EXPECT_EQ(get("gaoil.bmp"), "active");
  EXPECT_EQ(get("roster.ger"), "roster");

  // The view follows the program's own changes.
  EXPECT_NE(check_file(dir_, "ROSTER.GER"), file_status::not_found);
  EXPECT_EQ(check_file(dir_, "roster.dat"), file_status::not_found);
  // Going back to roster.dat works only if the view gave up that name when the file was renamed
  // away.
  EXPECT_EQ(rename_file(dir_, "roster.ger", "roster.dat"), file_status::ok);
  EXPECT_EQ(get("roster.dat"), "roster");
}

TEST_F(FilesTest, AnAmbiguousNameIsNeitherRenamedNorRemoved) {
  if (!names_differ_by_case()) GTEST_SKIP() << "the file system folds letter case itself";
  put("roster.usa", "1");
  put("ROSTER.USA", "2");
  put("a.txt", "a");
  put("A.TXT", "A");
  read_dir({"roster.dat", "Roster.Usa", "a.txt", "b.txt"});
  // The target is absent, so the status can only come from the source, which fits two entries and
  // neither exactly.
  EXPECT_EQ(rename_file(dir_, "Roster.Usa", "roster.dat"), file_status::ambiguous);
  EXPECT_EQ(remove_file(dir_, "Roster.Usa"), file_status::ambiguous);
  EXPECT_EQ(rename_file(dir_, "a.txt", "b.txt"), file_status::ok) << "the exact name is used";
  EXPECT_EQ(entries(), (std::set<std::string>{"roster.usa", "ROSTER.USA", "A.TXT", "b.txt"}));
  EXPECT_EQ(get("b.txt"), "a");
}

TEST_F(FilesTest, AnEntryMadeBehindTheProgramsBackIsStillNotReplaced) {
  put("roster.dat", "active");
  read_dir({"roster.dat", "roster.ger"});
  put("roster.ger", "saved");  // after the one listing
  // The view still holds roster.ger as absent, so the refusal has to come from the rename on the
  // disk, not from the listing.
  EXPECT_EQ(rename_file(dir_, "roster.dat", "roster.ger"), file_status::taken);
  EXPECT_EQ(get("roster.ger"), "saved");
  EXPECT_EQ(get("roster.dat"), "active");
}

TEST_F(FilesTest, RemoveDeletesFilesButNeverFolders) {
  put("ger.bak", "x");
  // The folder is empty, so a call that also deletes empty folders would remove it; not_a_file has
  // to come first.
  fs::create_directory("usa.bak");
  read_dir({"ger.bak", "usa.bak", "brt.bak"});
  EXPECT_EQ(remove_file(dir_, "GER.BAK"), file_status::ok);
  EXPECT_EQ(remove_file(dir_, "usa.bak"), file_status::not_a_file);
  EXPECT_EQ(remove_file(dir_, "brt.bak"), file_status::not_found);
  EXPECT_EQ(entries(), std::set<std::string>{"usa.bak"});
}

TEST_F(FilesTest, OpenForUpdateNeverCreatesOrTruncatesAndRefusesFolders) {
  put("service0.dat", "abcdefgh");
  fs::create_directory("P51.GL");
#ifndef _WIN32
  // A FIFO is neither a folder nor a regular file, so ruling out folders alone would let it
  // through.
  mkfifo("P47.GL", 0600);
#endif
  read_dir({"service0.dat", "P51.GL", "P47.GL", "B26.GL"});
  game_file f;
  EXPECT_EQ(open_for_update(dir_, "P51.GL", f), file_status::not_a_file);
#ifndef _WIN32
  EXPECT_EQ(open_for_update(dir_, "P47.GL", f), file_status::not_a_file);
#else
  // Made after the listing, only so that the last comparison of entries holds on both systems.
  put("P47.GL", "x");  // Windows has no FIFOs in a folder
#endif
  EXPECT_EQ(open_for_update(dir_, "B26.GL", f), file_status::not_found);
  EXPECT_EQ(write_byte(f, 0, 1), file_status::failed) << "no stream, no write";
  ASSERT_EQ(open_for_update(dir_, "service0.dat", f), file_status::ok);
  EXPECT_EQ(close_file(f), file_status::ok);
  EXPECT_EQ(get("service0.dat"), "abcdefgh");
  EXPECT_EQ(entries(), (std::set<std::string>{"service0.dat", "P51.GL", "P47.GL"}));
}

// Opening never creates: not for a file that went after the listing, nor
// (where there are links) through a link that points nowhere.
TEST_F(FilesTest, AFileGoneSinceTheListingOrALinkToNothingIsNotFoundAndNothingIsMade) {
  put("P51.GL", "x");
#ifndef _WIN32
  // The link itself is an entry and gets listed, but an open that may create would make nowhere.gl
  // through it.
  ASSERT_EQ(symlink("nowhere.gl", "B26.GL"), 0);
#endif
  read_dir({"P51.GL", "B26.GL", "nowhere.gl"});
  fs::remove("P51.GL");
  game_file f;
  EXPECT_EQ(open_for_update(dir_, "P51.GL", f), file_status::not_found);
#ifndef _WIN32
  EXPECT_EQ(open_for_update(dir_, "B26.GL", f), file_status::not_found);
  EXPECT_EQ(entries(), std::set<std::string>{"B26.GL"});
#else
  EXPECT_EQ(entries(), std::set<std::string>{});
#endif
}

TEST_F(FilesTest, BytesAreWrittenAndReadUnchangedAtTheirOffsets) {
  put("service0.dat", "0123456789");
  read_dir({"service0.dat"});
  game_file f;
  ASSERT_EQ(open_for_update(dir_, "service0.dat", f), file_status::ok);
  // 10, 13 and 26 are the bytes that a text-mode stream on Windows may translate or take as the
  // end of the file.
  EXPECT_EQ(write_byte(f, 2, 10), file_status::ok);
  EXPECT_EQ(write_byte(f, 4, 13), file_status::ok);
  EXPECT_EQ(write_byte(f, 6, 26), file_status::ok);
  // Only the low eight bits are kept: 300 - 256 = 44, which is a comma.
  EXPECT_EQ(write_byte(f, 8, 300), file_status::ok);
  EXPECT_EQ(write_byte(f, 0, 0), file_status::ok);
  unsigned char b = 0;
  EXPECT_EQ(read_byte(f, 6, b), file_status::ok);
  EXPECT_EQ(b, 26);
  EXPECT_EQ(read_byte(f, 4, b), file_status::ok);
  EXPECT_EQ(b, 13);
  // A marker value, to show that the failed read leaves b alone. The file has ten bytes, so offset
  // 10 is the first one past its end.
  b = 99;
  EXPECT_EQ(read_byte(f, 10, b), file_status::too_short);
  EXPECT_EQ(b, 99) << "a read at the end stores nothing";
  EXPECT_EQ(flush_file(f), file_status::ok);
  EXPECT_EQ(close_file(f), file_status::ok);
  // The length is given because the text starts with a NUL. The literal is split so that the
  // digits 1 and 7 are not read as part of the escapes before them.
  EXPECT_EQ(get("service0.dat"), std::string("\0"
                                             "1\n3\r5\x1a"
                                             "7,9",
                                             10));
}

TEST_F(FilesTest, AWritePastTheEndEndsTheFileJustAfterIt) {
  put("ARADO.GL", "abc");
  read_dir({"ARADO.GL"});
  game_file f;
  ASSERT_EQ(open_for_update(dir_, "ARADO.GL", f), file_status::ok);
  // Offset 3 equals the size of "abc", so this appends; the write at 10 then leaves a gap from 4
  // to 9 and a size of 11.
  EXPECT_EQ(write_byte(f, 3, 'd'), file_status::ok);
  EXPECT_EQ(write_byte(f, 10, 0xDC), file_status::ok);
  EXPECT_EQ(close_file(f), file_status::ok);
  std::string after = get("ARADO.GL");
  // This must stop the test on a wrong size, since after[10] is read below.
  ASSERT_EQ(after.size(), 11u);
  EXPECT_EQ(after.substr(0, 4), "abcd");
  EXPECT_EQ(static_cast<unsigned char>(after[10]), 0xDC);
}

// A name left out before the listing is a fault of the program: every
// operation on it says so, and touches nothing.
TEST_F(FilesTest, ANameNotMadeKnownIsRefusedAndNothingChanges) {
  put("Extra.Txt", "e");
  read_dir({"roster.dat"});
  EXPECT_EQ(rename_file(dir_, "extra.txt", "roster.dat"), file_status::not_listed);
  // roster.dat is not on the disk either, so an unknown target is reported ahead of a missing
  // source.
  EXPECT_EQ(rename_file(dir_, "roster.dat", "extra.txt"), file_status::not_listed);
  game_file f;
  EXPECT_EQ(open_for_update(dir_, "extra.txt", f), file_status::not_listed);
  EXPECT_EQ(remove_file(dir_, "extra.txt"), file_status::not_listed);
  EXPECT_EQ(entries(), std::set<std::string>{"Extra.Txt"});
}

TEST_F(FilesTest, KnownNamesAreCountedAndAnyBeyondTheLimitIsRefused) {
  // A refused name takes up no room: the loop below still fits max_game_names names.
  EXPECT_FALSE(know_name(dir_, "toolongname.dat"));
  char name[file_name_size];
  for (int i = 0; i < max_game_names; ++i) {
    std::snprintf(name, sizeof name, "file%02d.dat", i);
    EXPECT_TRUE(know_name(dir_, name));
  }
  // The table is full here, so this succeeds only because a known name needs no new place.
  EXPECT_TRUE(know_name(dir_, "FILE00.DAT")) << "already known, in another case";
  // Short enough to be accepted, so it is the count that refuses it.
  EXPECT_FALSE(know_name(dir_, "one.more"));
  EXPECT_EQ(dir_.count, max_game_names);
}

TEST_F(FilesTest, TheDirectoryCanBeSynced) {
  read_dir({"roster.dat"});
  EXPECT_FALSE(found_any(dir_));
  EXPECT_EQ(sync_game_dir(dir_), file_status::ok);
}

}  // namespace

// The folder is one run's from its reading to its close: another run (here
// on a thread of its own) waits for it, and gives up when it waits too long.
TEST_F(FilesTest, AFolderIsForOneRunAtATime) {
  put("roster.dat", "d");
  read_dir({"roster.dat"});
  file_status waited = file_status::ok;
  // On Windows the lock is a mutex, which the thread that owns it could take again, so a second
  // run on this thread would not be kept out.
  std::thread([&] {
    game_dir other;
    know_name(other, "roster.dat");
    waited = read_game_dir(other, 50);
    close_game_dir(other);
  }).join();
  EXPECT_EQ(waited, file_status::other_run);

  // `waited` still holds other_run, so the last check passes only if this run really got the
  // folder.
  std::thread later([&] {
    game_dir other;
    know_name(other, "roster.dat");
    waited = read_game_dir(other, 5000);
    EXPECT_EQ(check_file(other, "roster.dat"), file_status::ok);
    close_game_dir(other);
  });
  // The other run may already be waiting or may not have started; its 5000 ms allow for both. The
  // lock is let go on the thread that took it, as a Windows mutex requires.
  close_game_dir(dir_);
  later.join();
  EXPECT_EQ(waited, file_status::ok);
}

// A claimed file stays where the program puts it, and its claim goes with it.
TEST_F(FilesTest, AClaimedFileIsRenamedAndReplacesAsOthersDo) {
  put("roster.dat", "d");
  put("roster.ger", "s");
  put("ger.bak", "b");
  read_dir({"roster.dat", "roster.ger", "ger.bak", "roster.brt"});
  EXPECT_EQ(claim_file(dir_, "roster.brt"), file_status::not_found);
  for (const char* n : {"roster.dat", "roster.ger", "ger.bak"})
    ASSERT_EQ(claim_file(dir_, n), file_status::ok) << n;
  // The target is claimed as well, and Windows does not replace a file that is held open, so its
  // claim cannot stay in the way of the replacement.
  EXPECT_EQ(replace_file(dir_, "roster.ger", "ger.bak"), file_status::ok);
  EXPECT_EQ(rename_file(dir_, "roster.dat", "roster.ger"), file_status::ok);
  // The same file moves a second time: "d" goes from roster.dat to roster.ger to roster.brt under
  // the one claim.
  EXPECT_EQ(rename_file(dir_, "roster.ger", "roster.brt"), file_status::ok);
  close_game_dir(dir_);
  EXPECT_EQ(entries(), (std::set<std::string>{"roster.brt", "ger.bak"}));
  EXPECT_EQ(get("roster.brt"), "d");
  EXPECT_EQ(get("ger.bak"), "s");
}

namespace {

// A name taken behind the view's back, as by another program: the rename,
// made through the claim where there is one, still never replaces it.
TEST_F(FilesTest, ARenameThroughAClaimNeverReplaces) {
  put("roster.dat", "d");
  read_dir({"roster.dat", "roster.ger"});
  ASSERT_EQ(claim_file(dir_, "roster.dat"), file_status::ok);
  // Put after both the listing and the claim, so neither of them can tell that the name is taken.
  put("roster.ger", "another program's");
  EXPECT_EQ(rename_file(dir_, "roster.dat", "roster.ger"), file_status::taken);
  close_game_dir(dir_);
  EXPECT_EQ(get("roster.dat"), "d");
  EXPECT_EQ(get("roster.ger"), "another program's");
}

#ifdef _WIN32
// While the run holds them, no other program (nor another handle of this
// one) can delete or move a claimed roster, nor delete a load file open for
// update; once they are let go, it can.
TEST_F(FilesTest, AClaimedRosterAndAnOpenLoadFileStayWhereTheyAre) {
  put("roster.dat", "d");
  put("ME_109G.GL", "0123");
  read_dir({"roster.dat", "ME_109G.GL"});
  ASSERT_EQ(claim_file(dir_, "roster.dat"), file_status::ok);
  game_file f;
  ASSERT_EQ(open_for_update(dir_, "ME_109G.GL", f), file_status::ok);
  // With an error_code, a refusal is stored rather than thrown, and the test can go on to check
  // it.
  std::error_code deleted, moved, deleted_load;
  fs::remove("roster.dat", deleted);
  fs::rename("roster.dat", "roster.x", moved);
  fs::remove("ME_109G.GL", deleted_load);
  EXPECT_TRUE(deleted);
  EXPECT_TRUE(moved);
  EXPECT_TRUE(deleted_load);
  EXPECT_EQ(entries(), (std::set<std::string>{"roster.dat", "ME_109G.GL"}));
  EXPECT_EQ(close_file(f), file_status::ok);
  // Closing the folder also lets go of the claim, which is why the deletion below succeeds.
  close_game_dir(dir_);
  std::error_code later;
  fs::remove("roster.dat", later);
  EXPECT_FALSE(later);
}
#endif

}  // namespace
