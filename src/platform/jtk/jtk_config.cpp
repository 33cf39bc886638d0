// Configuration reader of the JT toolkit layer (see JtkConfig in
// jtk_exporter.h).
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/jtk/jtk_exporter.h"

namespace {

// The block that holds the exporter's settings.
const char* const kExporterBlock = "EAITranslator";

// One setting of the exporter block: its name and its values with their
// option codes, the default first.
struct Setting {
  std::string name;
  std::vector<std::pair<std::string, int>> values;
};

const std::vector<Setting>& exporterSettings() {
  static const std::vector<Setting> settings = [] {
    std::vector<Setting> s = {
        {"structureOption",
         {{"MONOLITHIC", JtkMONOLITHIC}, {"PER_PART", JtkPER_PART}, {"PER_NODE", JtkPER_NODE},
          {"FULL_SHATTER", JtkFULL_SHATTER}, {"CUSTOM", JtkCUSTOM}}},
        {"writeWhichFiles", {{"ALL", 3}, {"ASSEMBLY_ONLY", 1}, {"PARTS_ONLY", 2}}},
        {"singlePartsNoAssem", {{"false", 40}, {"true", 41}}},
        {"autoNameSanitize", {{"false", 44}, {"true", 45}}},
        {"jtFileVersion", {}},
    };
    for (int code = 12; code <= 28; ++code) s.back().values.emplace_back(jtkVersionText(code), code);
    return s;
  }();
  return settings;
}

// A setting of the exporter block that takes a number: its name and the
// range it must lie in (above low, at most high).
struct NumberSetting {
  const char* name;
  double low, high;
  const char* what;  // the range in words, for the warning
};

// chordalDeviation: metres; angularTolerance: radians.
const NumberSetting kNumberSettings[2] = {
    {"chordalDeviation", 0.0, 1.0, "a length in metres above 0 and at most 1"},
    {"angularTolerance", 0.0, 1.5707963267948966, "an angle in radians above 0 and at most pi/2"}};

// The number a whole value spells, when it does and lies in the setting's range.
bool numberIn(const std::string& value, const NumberSetting& setting, double* out) {
  if (value.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(value.c_str(), &end);
  if (end != value.c_str() + value.size() || !std::isfinite(v) || v <= setting.low || v > setting.high) return false;
  *out = v;
  return true;
}

bool sameText(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

bool listed(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names)
    if (sameText(n, name)) return true;
  return false;
}

std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

bool hasBlank(const std::string& s) {
  for (char c : s)
    if (std::isspace(static_cast<unsigned char>(c))) return true;
  return false;
}

// The name of a block header line ("Name" or "Name {"), else empty; *brace
// tells whether the line opens the block itself.
std::string headerName(const std::string& line, bool* brace) {
  std::string name = line;
  *brace = false;
  if (!name.empty() && name.back() == '{') {
    *brace = true;
    name = trim(name.substr(0, name.size() - 1));
  }
  if (name.empty() || hasBlank(name) || name.find_first_of("={}\"") != std::string::npos) return std::string();
  return name;
}

// Where the reader stands.
enum class Place {
  Outside,         // between blocks
  AwaitingBrace,   // after a block name alone on its line
  InBlock          // inside a block
};

// What is done with the lines of the block being read.
enum class BlockKind {
  Exporter,   // settings of the exporter
  Passed,     // the application's: skipped without a word
  Unknown     // skipped after a warning
};

}  // namespace

int JtkConfig::load(const JtkString& path) {
  error_.clear();
  warnings_.clear();
  codes_.clear();
  chordalDeviation_ = 0.0;
  angularTolerance_ = 0.0;
  struct stat st;
  if (!path.isEmpty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error_ = JtkString("the configuration file " + path.str() + " is a directory");
    return 0;
  }
  std::ifstream in(path.str());
  if (path.isEmpty() || !in) {
    error_ = JtkString("cannot read the configuration file " + path.str());
    return 0;
  }
  auto warn = [&](int line, const std::string& text) { warnings_.push_back(Warning{line, text}); };

  std::vector<int> codes;
  double numbers[2] = {0.0, 0.0};
  std::map<std::string, int> seenOn;  // lower-case setting name -> line it was set on
  Place place = Place::Outside;
  BlockKind kind = BlockKind::Unknown;
  std::string blockName;
  int blockLine = 0;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    const std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    if (place == Place::AwaitingBrace) {
      place = Place::InBlock;
      if (t == "{") continue;
    }
    if (place == Place::Outside) {
      bool brace = false;
      const std::string name = headerName(t, &brace);
      if (name.empty()) {
        warn(lineNo, "\"" + t + "\" stands outside every block; ignored");
        continue;
      }
      blockName = name;
      blockLine = lineNo;
      if (sameText(name, kExporterBlock)) {
        kind = BlockKind::Exporter;
      } else if (listed(passedBlocks_, name)) {
        kind = BlockKind::Passed;
      } else {
        kind = BlockKind::Unknown;
        warn(lineNo, "unknown block \"" + name + "\"; its settings are ignored");
      }
      place = brace ? Place::InBlock : Place::AwaitingBrace;
      continue;
    }
    // Inside a block.
    if (t == "}") {
      place = Place::Outside;
      continue;
    }
    if (t == "{" || kind != BlockKind::Exporter) continue;
    const size_t eq = t.find('=');
    const std::string name = eq == std::string::npos ? std::string() : trim(t.substr(0, eq));
    if (name.empty() || hasBlank(name)) {
      warn(lineNo, "\"" + t + "\" is not a setting (name = value); ignored");
      continue;
    }
    if (listed(passedSettings_, name)) continue;
    std::string value = trim(t.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    const NumberSetting* number = nullptr;
    for (const NumberSetting& s : kNumberSettings)
      if (sameText(s.name, name)) number = &s;
    // A setting given again keeps its first value.
    auto setAgain = [&](const std::string& settingName) {
      auto seen = seenOn.find(settingName);
      if (seen == seenOn.end()) return false;
      warn(lineNo, settingName + " is set again; the value of line " + std::to_string(seen->second) + " stays");
      return true;
    };
    if (number) {
      if (setAgain(number->name)) continue;
      double v = 0.0;
      if (!numberIn(value, *number, &v)) {
        warn(lineNo, std::string(number->name) + " = \"" + value + "\" is not " + number->what +
                         "; the kernel's own choice stays");
        continue;
      }
      seenOn[number->name] = lineNo;
      numbers[number - kNumberSettings] = v;
      continue;
    }
    const Setting* setting = nullptr;
    for (const Setting& s : exporterSettings())
      if (sameText(s.name, name)) setting = &s;
    if (!setting) {
      warn(lineNo, "unknown setting \"" + name + "\" in block " + blockName + "; ignored");
      continue;
    }
    std::string key = setting->name;
    if (setAgain(key)) continue;
    int code = -1;
    for (const auto& v : setting->values)
      if (sameText(v.first, value)) code = v.second;
    if (code < 0) {
      std::string choices;
      for (const auto& v : setting->values) choices += (choices.empty() ? "" : ", ") + v.first;
      warn(lineNo, setting->name + " = \"" + value + "\" is not one of " + choices + "; the default " +
                       setting->values.front().first + " stays");
      continue;
    }
    seenOn[key] = lineNo;
    codes.push_back(code);
  }
  if (place != Place::Outside && kind != BlockKind::Passed) {
    warn(blockLine, "block " + blockName + " has no closing \"}\"" +
                        (kind == BlockKind::Exporter ? "; the settings up to the end of the file are used"
                                                     : "; it runs to the end of the file"));
  }
  codes_ = codes;
  chordalDeviation_ = numbers[0];
  angularTolerance_ = numbers[1];
  return 1;
}

int JtkConfig::apply(JtkCADExporter* exporter) const {
  if (!exporter) return 0;
  for (int code : codes_) exporter->selectOption(code);
  double chordal = 0.0, angle = 0.0;
  exporter->getBodyTessellation(chordal, angle);
  exporter->setBodyTessellation(chordalDeviation_ > 0.0 ? chordalDeviation_ : chordal,
                                angularTolerance_ > 0.0 ? angularTolerance_ : angle);
  return 1;
}
