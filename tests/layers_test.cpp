// The folders are layers: ui <- dialogs <- game <- app, and core <- solver <- game, where core
// and solver know no view. A file may include its own layer and the layers below it, never one
// above or beside it, so that each library links only what it may know. The build enforces the
// same rule through per-library include roots; this test states it where a reader looks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What each layer may include besides itself.
const std::map<std::string, std::set<std::string>> kAllowed = {
    {"ui", {}},
    {"core", {}},
    {"solver", {"core"}},
    {"dialogs", {"ui"}},
    {"game", {"ui", "dialogs", "core", "solver"}},
    {"app", {"ui", "dialogs", "core", "solver", "game"}},
};

// The folder of a line `#include "folder/file"`, or empty for any other line.
std::string IncludedFolder(const std::string& line) {
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return "";
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return "";
  size_t open = line.find_first_not_of(" \t", at + 7);
  if (open == std::string::npos || line[open] != '"') return "";
  size_t slash = line.find('/', open + 1), close = line.find('"', open + 1);
  if (slash == std::string::npos || close == std::string::npos || slash > close) return "";
  return line.substr(open + 1, slash - open - 1);
}

// Every `#include "layer/..."` in the sources of `layer` that names a layer it may not use.
std::vector<std::string> ForbiddenIncludes(const fs::path& root, const std::string& layer) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(root / layer)) {
    const auto ext = entry.path().extension();
    if (ext != ".h" && ext != ".cpp") continue;
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const std::string target = IncludedFolder(line);
      if (target.empty()) continue;
      if (target == layer || !kAllowed.count(target)) continue;
      if (!kAllowed.at(layer).count(target))
        found.push_back(entry.path().filename().string() + ":" + std::to_string(number) + " " +
                        line);
    }
  }
  return found;
}

TEST(Layers, NoFileIncludesALayerAboveItsOwn) {
  const fs::path root = GETORDE_SOURCE_DIR;
  for (const auto& [layer, allowed] : kAllowed) {
    ASSERT_TRUE(fs::is_directory(root / layer)) << layer;
    for (const std::string& bad : ForbiddenIncludes(root, layer))
      ADD_FAILURE() << layer << "/" << bad;
  }
}

TEST(Layers, TheCheckSeesAForbiddenInclude) {
  // A scratch tree with one include from the windowing layer into the game.
  const fs::path root = fs::temp_directory_path() / ("layers_test_" + std::to_string(::getpid()));
  fs::create_directories(root / "ui");
  std::ofstream(root / "ui" / "view.cpp") << "#include \"ui/view.h\"\n#include \"game/board.h\"\n";
  std::vector<std::string> found = ForbiddenIncludes(root, "ui");
  fs::remove_all(root);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], "view.cpp:2 #include \"game/board.h\"");
}

}  // namespace
