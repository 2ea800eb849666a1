// SPDX-FileCopyrightText: 2026 the KORVANE authors
// SPDX-License-Identifier: MIT
// The tables of reasons that each system gives (a row for every reason
// from the system) may say that a reason is made elsewhere: such a row must
// name a test that is there and shows that reason's words, so that no row
// excuses a reason with a text nothing checks.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "player_texts.h"

namespace fs = std::filesystem;

namespace {

std::string source(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The string literals of `text`, escapes left as written.
std::vector<std::string> literals(const std::string& text) {
  std::vector<std::string> found;
  for (size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 1)) {
    size_t end = at + 1;
    while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
    found.push_back(text.substr(at + 1, end - at - 1));
    at = end;
  }
  return found;
}

// A test's name as gtest gives it, "Suite.Name", if `text` is one.
bool is_test_name(const std::string& text) {
  size_t dot = text.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 >= text.size()) return false;
  if (!std::isupper(static_cast<unsigned char>(text[0])) ||
      !std::isupper(static_cast<unsigned char>(text[dot + 1])))
    return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (i != dot && !std::isalnum(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

struct reason_row {
  std::string reason;  // the enumerator's name
  std::string text;    // the row, as written
};

// The rows of reason tables in `text`: each "{file_status::x, ...}" up to its
// closing brace.
std::vector<reason_row> rows_of(const std::string& text) {
  std::vector<reason_row> rows;
  const std::string start = "{file_status::";
  for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
    size_t name = at + start.size(), name_end = name;
    while (name_end < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[name_end])) || text[name_end] == '_'))
      ++name_end;
    int depth = 0;
    size_t end = at;
    for (; end < text.size(); ++end) {
      if (text[end] == '{') ++depth;
      if (text[end] == '}' && --depth == 0) break;
    }
    rows.push_back({text.substr(name, name_end - name), text.substr(at, end - at + 1)});
  }
  return rows;
}

// The body of the test `name` ("Suite.Name") in the project's sources, or "".
std::string body_of(const std::string& name) {
  std::string suite = name.substr(0, name.find('.')), test = name.substr(name.find('.') + 1);
  for (const char* folder : {"app", "aircraft", "switches", "platform", "tests"}) {
    for (const auto& entry :
         fs::directory_iterator(std::string(KORVANE_SOURCE_DIR) + "/" + folder)) {
      if (entry.path().extension() != ".cpp") continue;
      std::string text = source(entry.path().string());
      for (const char* macro : {"TEST(", "TEST_F("}) {
        size_t at = text.find(std::string(macro) + suite + ", " + test + ")");
        if (at == std::string::npos) continue;
        size_t end = text.find("\n}\n", at);
        return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      }
    }
  }
  return "";
}

// The words of the reason named `reason` ("io_error"), from the tests' table.
const char* words_named(const std::string& reason) {
  const struct {
    const char* name;
    file_status status;
  } names[] = {
      {"not_found", file_status::not_found},
      {"ambiguous", file_status::ambiguous},
      {"taken", file_status::taken},
      {"in_use", file_status::in_use},
      {"not_a_file", file_status::not_a_file},
      {"read_only", file_status::read_only},
      {"not_permitted", file_status::not_permitted},
      {"too_short", file_status::too_short},
      {"no_space", file_status::no_space},
      {"io_error", file_status::io_error},
      {"unknown_value", file_status::unknown_value},
      {"not_listed", file_status::not_listed},
      {"other_run", file_status::other_run},
      {"failed", file_status::failed},
  };
  for (const auto& n : names)
    if (reason == n.name) return words_of(n.status);
  return nullptr;
}

TEST(ExcuseRows, EachNamesATestThatShowsItsReason) {
  const char* tables[] = {"platform/win32_test.cpp", "tests/dosbox_run_test.cpp",
                          "tests/whole_run_test.cpp"};
  int named = 0;
  for (const char* table : tables) {
    for (const reason_row& row : rows_of(source(std::string(KORVANE_SOURCE_DIR) + "/" + table))) {
      for (const std::string& literal : literals(row.text)) {
        SCOPED_TRACE(std::string(table) + ": " + row.text);
        EXPECT_NE(literal.rfind("none", 0), 0u) << "an excuse that names no test";
        EXPECT_NE(literal.rfind("not made", 0), 0u) << "an excuse that names no test";
        if (!is_test_name(literal)) continue;
        ++named;
        const char* words = words_named(row.reason);
        ASSERT_NE(words, nullptr) << row.reason;
        std::string body = body_of(literal);
        ASSERT_FALSE(body.empty()) << literal << " is no test of the project";
        EXPECT_NE(body.find(std::string("(") + words + ")"), std::string::npos)
            << literal << " does not show \"(" << words << ")\"";
      }
    }
  }
  EXPECT_GT(named, 0) << "no excuse rows found: the tables have moved";
}

}  // namespace
