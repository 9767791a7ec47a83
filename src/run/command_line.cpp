#include "run/command_line.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "build_info.h"
#include "input/area_table.h"
#include "output/csv_text.h"
#include "platform/system.h"
#include "platform/text_encoding.h"
#include "run/help_wrap.h"
#include "run/messages.h"

namespace biomasse {

namespace {

// Reads a whole decimal number, nothing before or after it, within [min, max].
bool readWholeNumber(const std::string& text, int64_t min, int64_t max, int64_t* value) {
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  int64_t number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || number < min || number > max) return false;
  *value = number;
  return true;
}

// A share of the biomass: a decimal number (with "." whatever the locale),
// above 0 and at most 1.
bool readFraction(const std::string& text, double* value) {
  double number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || !(number > 0 && number <= 1)) return false;
  *value = number;
  return true;
}

// A file name: not empty, and not looking like an option (a file whose name
// starts with "-" is given as "./-name"); "-" alone only where it stands for
// standard output.
bool readFileName(const std::string& text, bool dashIsStandardOutput, std::string* path) {
  if (text.empty() || (text[0] == '-' && !(dashIsStandardOutput && text == "-"))) return false;
  *path = text;
  return true;
}

bool sameWord(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// A word of a fixed list, in any case; the list's words in order for the messages.
template <typename T>
struct Choices {
  std::vector<std::pair<std::string, T>> words;

  bool read(const std::string& text, T* value) const {
    for (const auto& [word, meaning] : words) {
      if (sameWord(text, word)) {
        *value = meaning;
        return true;
      }
    }
    return false;
  }
  std::string accepted() const {
    std::vector<std::string> list;
    for (const auto& entry : words) list.push_back(entry.first);
    return messages::usageOneOf(list);
  }
};

// What a command line asks for: a run over a data directory, or the
// conversion of a result table (--convert-table). Every option states the
// actions it applies to; one given to an action that would ignore it is a
// usage error.
enum class Action : unsigned { Run = 1, ConvertTable = 2 };
constexpr unsigned ForRun = static_cast<unsigned>(Action::Run);
constexpr unsigned ForBoth = static_cast<unsigned>(Action::Run) | static_cast<unsigned>(Action::ConvertTable);
constexpr unsigned ForConversion = static_cast<unsigned>(Action::ConvertTable);

// The options. CLI11 finds them on the command line; each value is read
// here, so that a value not accepted is reported in German, naming the
// option and what it accepts. No CLI11 text reaches the user.
class ValueOptions {
 public:
  explicit ValueOptions(CLI::App& app) : app_(app) {}

  // take reads the value into its variable, false when it does not accept it.
  CLI::Option* add(const std::string& names, const std::string& description, const std::string& typeName,
                   std::string accepts, unsigned actions, std::function<bool(const std::string&)> take) {
    CLI::Option* option = app_.add_option(names, description)->type_name(typeName);
    scoped_.push_back({option, actions});
    Entry entry{option, std::move(accepts)};
    option->check(CLI::Validator(
        [this, entry, take](std::string& value) -> std::string {
          if (take(value)) return "";
          if (rejected_.empty()) rejected_ = messages::usageBadValue(shownName(entry.option), entry.accepts, value);
          return "-";
        },
        ""));
    entries_.push_back(std::move(entry));
    return option;
  }
  CLI::Option* addFlag(const std::string& names, bool& flag, const std::string& description, unsigned actions) {
    CLI::Option* option = app_.add_flag(names, flag, description)->disable_flag_override();
    scoped_.push_back({option, actions});
    return option;
  }
  // The data directory, the one argument without a name.
  CLI::Option* addPositional(const std::string& name, std::string& value, const std::string& description,
                             const std::string& typeName, unsigned actions) {
    CLI::Option* option = app_.add_option(name, value, description)->type_name(typeName);
    scoped_.push_back({option, actions});
    return option;
  }

  // After parsing: the first option given that the action ignores, as the
  // usage error; empty when there is none.
  std::string ignoredOption(Action action, const std::string& actionName) const {
    for (const Scoped& scoped : scoped_) {
      if (scoped.option->count() == 0 || (scoped.actions & static_cast<unsigned>(action)) != 0) continue;
      std::vector<std::string> taken = namesFor(action);
      std::erase(taken, actionName);  // the option that chooses the action
      return messages::usageOptionIgnored(shownName(scoped.option), actionName, taken);
    }
    return "";
  }
  // The options that apply to an action, as the help and the messages name them.
  std::vector<std::string> namesFor(Action action) const {
    std::vector<std::string> names;
    for (const Scoped& scoped : scoped_) {
      if ((scoped.actions & static_cast<unsigned>(action)) != 0) names.push_back(shownName(scoped.option));
    }
    return names;
  }

  // The German text for a CLI11 parse error; args are the command line's
  // arguments after the program name.
  std::string usageError(const CLI::ParseError& error, const std::vector<std::string>& args,
                         const std::string& dataDir) const {
    if (dynamic_cast<const CLI::ValidationError*>(&error) && !rejected_.empty()) return rejected_;
    if (dynamic_cast<const CLI::ExtrasError*>(&error)) return extrasError(dataDir);
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
      // A value option as the last argument has no value.
      if (!args.empty()) {
        if (const Entry* entry = entryNamed(args.back())) {
          return messages::usageMissingValue(shownName(entry->option), entry->accepts);
        }
      }
      for (const Entry& entry : entries_) {
        if (entry.option->count() > 1) return messages::usageRepeated(shownName(entry.option));
      }
      // A flag given a value (--quiet=ja).
      for (const std::string& arg : args) {
        size_t equals = arg.find('=');
        if (arg.rfind("--", 0) != 0 || equals == std::string::npos) continue;
        CLI::Option* option = app_.get_option_no_throw(arg.substr(0, equals));
        if (option && option->get_expected_max() == 0) return messages::usageFlagWithValue(shownName(option));
      }
    }
    return messages::usageUnreadable();
  }

 private:
  struct Entry {
    CLI::Option* option;
    std::string accepts;
  };
  struct Scoped {
    CLI::Option* option;
    unsigned actions;  // of Action, or-ed
  };

  // "--max-files (-n)": the long name, and the short one when there is one;
  // "DATA_DIR" for the argument without a name.
  static std::string shownName(const CLI::Option* option) {
    if (option->get_lnames().empty() && option->get_snames().empty()) return option->get_name();
    if (option->get_lnames().empty()) return "-" + option->get_snames().front();
    std::string name = "--" + option->get_lnames().front();
    if (!option->get_snames().empty()) name += " (-" + option->get_snames().front() + ")";
    return name;
  }

  // The value option an argument names: "--jobs", "-j", or a run of short
  // flags that ends in it ("-qj").
  const Entry* entryNamed(const std::string& arg) const {
    std::string name;
    if (arg.rfind("--", 0) == 0) {
      name = arg.substr(0, arg.find('='));  // "--precision=" has no value either
    } else if (arg.size() >= 2 && arg[0] == '-') {
      name = std::string("-") + arg.back();
    } else {
      return nullptr;
    }
    const CLI::Option* option = app_.get_option_no_throw(name);
    for (const Entry& entry : entries_) {
      if (entry.option == option) return &entry;
    }
    return nullptr;
  }

  // Arguments left over: an option that does not exist, or more than the one
  // data directory.
  std::string extrasError(const std::string& dataDir) const {
    std::vector<std::string> extra = app_.remaining(false);
    for (const std::string& arg : extra) {
      bool number = arg.size() > 1 && std::isdigit(static_cast<unsigned char>(arg[1]));
      if (arg.size() > 1 && arg[0] == '-' && !number) return messages::usageUnknownOption(arg.substr(0, arg.find('=')));
    }
    return messages::usageTooManyArguments(dataDir, extra);
  }

  CLI::App& app_;
  std::vector<Entry> entries_;
  std::vector<Scoped> scoped_;
  std::string rejected_;  // the first value not accepted
};

// On Windows "/?" and "-?" ask for the help, as with the system's own programs.
bool asksForHelpTheWindowsWay(int argc, char** argv) {
  if (!windowsConventions()) return false;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "/?" || argument == "-?") return true;
  }
  return false;
}

// The plots' areas and the CSV dialect.
void addTableFormOptions(ValueOptions& values, RunOptions& run) {
  const messages::HelpTexts& help = messages::helpTexts();
  values.add("--flaeche", help.plotArea, help.areaValue, messages::usageArea(), ForRun,
             [&](const std::string& text) { return readArea(text, &run.plotAreaHa); });
  values.add("--flaechen", help.areas, help.fileValue, messages::usageFileName(false), ForRun,
             [&](const std::string& text) { return readFileName(text, false, &run.areasPath); });
  const Choices<CsvDialect> dialects{{{std::string(csvDialectName(CsvDialect::Standard)), CsvDialect::Standard},
                                      {std::string(csvDialectName(CsvDialect::Semicolon)), CsvDialect::Semicolon}}};
  values.add("--csv-dialect", help.csvDialect, help.modeValue, dialects.accepted(), ForBoth,
             [&run, dialects](const std::string& text) { return dialects.read(text, &run.csvDialect); });
}

// The areas are one area or a table, not both. Empty when the options fit
// together, else the usage error.
std::string tableFormProblem(const RunOptions& run) {
  if (run.plotAreaHa > 0 && !run.areasPath.empty()) return messages::areaOptionsTogether();
  return "";
}

}  // namespace

namespace {

// What commandLineOptions reads of the definition before the parse.
using DefinitionReader = std::function<void(const CLI::App&)>;

bool parseCommandLineWith(int argc, char** argv, CommandLine* commandLine, int* exitStatus,
                          const DefinitionReader& readDefinition);

}  // namespace

bool parseCommandLine(int argc, char** argv, CommandLine* commandLine, int* exitStatus) {
  return parseCommandLineWith(argc, argv, commandLine, exitStatus, nullptr);
}

std::vector<OptionDefinition> commandLineOptions() {
  std::vector<OptionDefinition> definitions;
  CommandLine unused;
  int status = 0;
  std::string program = "biomasse";
  char* argv[] = {program.data(), nullptr};
  parseCommandLineWith(1, argv, &unused, &status, [&](const CLI::App& app) {
    for (const CLI::Option* option : app.get_options()) {
      OptionDefinition definition;
      for (const std::string& name : option->get_snames()) definition.names.push_back("-" + name);
      for (const std::string& name : option->get_lnames()) definition.names.push_back("--" + name);
      definition.positional = definition.names.empty();
      if (definition.positional) definition.names.push_back(option->get_name());
      if (option->get_expected_max() > 0) definition.valueName = option->get_type_name();
      definition.shownInHelp = !option->get_group().empty();
      definitions.push_back(std::move(definition));
    }
  });
  return definitions;
}

namespace {

bool parseCommandLineWith(int argc, char** argv, CommandLine* commandLine, int* exitStatus,
                          const DefinitionReader& readDefinition) {
  RunOptions& run = commandLine->run;
  DisplayOptions& display = commandLine->display;

  const messages::HelpTexts& help = messages::helpTexts();
  CLI::App app(help.description, "biomasse");
  // Every argument that begins with "/" is a path, on Windows too ("/Daten/Lauf7",
  // "//server/share/Data"): no options in the Windows style.
  app.allow_windows_style_options(false);
  app.footer(help.footer);
  for (const auto& [label, text] : help.labels) app.get_formatter()->label(label, text);
  app.get_formatter()->column_width(34);
  app.option_defaults()->group(help.group);
  app.set_help_flag("-h,--help", help.help)->group(help.group);
  app.set_version_flag("--version", std::string("biomasse ") + build::Version, help.version)->group(help.group);
  ValueOptions values(app);

  values.addPositional("DATA_DIR", run.dataDir, help.dataDir, help.directoryValue, ForRun);
  values.add("-o,--output", help.output, help.fileValue, messages::usageFileName(true), ForBoth,
             [&](const std::string& text) { return readFileName(text, true, &run.outputPath); });
  values.add("-n,--max-files", help.maxFiles, help.numberValue, messages::usageWholeNumber(0, INT64_MAX), ForRun,
             [&](const std::string& text) { return readWholeNumber(text, 0, INT64_MAX, &run.maxFiles); });

  const Choices<Precision> precisions{{{"legacy", Precision::Legacy}, {"double", Precision::Double}}};
  values.add("--precision", help.precision, help.modeValue, precisions.accepted(), ForRun,
             [&](const std::string& text) { return precisions.read(text, &run.precision); });

  values.add("-j,--jobs", help.jobs, help.numberValue, messages::usageWholeNumber(1, MaxJobs), ForRun,
             [&](const std::string& text) {
               int64_t jobs = 0;
               if (!readWholeNumber(text, 1, MaxJobs, &jobs)) return false;
               run.jobs = static_cast<int>(jobs);
               return true;
             });

  values.add("--log", help.log, help.fileValue, messages::usageFileName(false), ForRun,
             [&](const std::string& text) { return readFileName(text, false, &run.logPath); });
  values.add("--report", help.report, help.fileValue, messages::usageFileName(false), ForRun,
             [&](const std::string& text) { return readFileName(text, false, &run.reportPath); });

  const Choices<TableFormat> formats{
      {{"legacy", TableFormat::Legacy}, {"csv", TableFormat::Csv}, {"long", TableFormat::Long}}};
  values.add("--format", help.format, help.formatValue, formats.accepted(), ForRun,
             [&](const std::string& text) { return formats.read(text, &run.format); });
  values.add("--trees", help.trees, help.fileValue, messages::usageFileName(false), ForRun,
             [&](const std::string& text) { return readFileName(text, false, &run.treesPath); });
  values.add("--carbon-fraction", help.carbonFraction, help.fractionValue, messages::usageFraction(), ForRun,
             [&](const std::string& text) { return readFraction(text, &run.carbonFraction); });

  const Choices<DisplayMode> modes{{{"auto", DisplayMode::Auto},
                                    {"window", DisplayMode::Window},
                                    {"terminal", DisplayMode::Terminal},
                                    {"none", DisplayMode::None}}};
  values.add("--display", help.display, help.modeValue, modes.accepted(), ForRun,
             [&](const std::string& text) { return modes.read(text, &display.mode); });
  CLI::Option* convert = values.add(
      "--convert-table", help.convertTable, help.fileValue, messages::usageFileName(false), ForConversion,
      [&](const std::string& text) { return readFileName(text, false, &commandLine->convertTable); });
  addTableFormOptions(values, run);
  values.addFlag("--close-when-done", display.closeWhenDone, help.closeWhenDone, ForRun);
  values.addFlag("-q,--quiet", display.quiet, help.quiet, ForBoth);
  // The help of --convert-table names what it takes, from the definitions above.
  std::vector<std::string> taken = values.namesFor(Action::ConvertTable);
  std::erase(taken, "--convert-table");
  convert->description(help.convertTable + messages::helpConversionTakes(taken));

  try {
    if (readDefinition) {  // the definition only, no parse
      readDefinition(app);
      return false;
    }
    if (asksForHelpTheWindowsWay(argc, argv)) throw CLI::CallForHelp();
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    writeStandardOutputText(wrapHelp(app.help(), standardOutputColumns()));
    *exitStatus = 0;
    return false;
  } catch (const CLI::CallForVersion&) {
    writeStandardOutputText(std::string("biomasse ") + build::Version + "\n");
    *exitStatus = 0;
    return false;
  } catch (const CLI::ParseError& e) {
    std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    // The parser's own words may repeat an argument as it was given.
    writeStandardError(terminalText(messages::usagePrefix() + values.usageError(e, args, run.dataDir) + "\n" +
                                    messages::usageHelpHint() + "\n"));
    *exitStatus = 2;
    return false;
  }
  const bool converting = !commandLine->convertTable.empty();
  if (std::string ignored = values.ignoredOption(converting ? Action::ConvertTable : Action::Run,
                                                 converting ? "--convert-table" : messages::runActionName());
      !ignored.empty()) {
    writeStandardError(terminalText(messages::usagePrefix() + ignored + "\n" + messages::usageHelpHint() + "\n"));
    *exitStatus = 2;
    return false;
  }
  if (converting && run.outputPath.empty()) {
    writeStandardError(messages::usagePrefix() + messages::convertNeedsOutput() + "\n" + messages::usageHelpHint() +
                       "\n");
    *exitStatus = 2;
    return false;
  }
  if (run.format != TableFormat::Legacy && run.outputPath.empty()) {
    writeStandardError(messages::usagePrefix() + messages::formatNeedsOutput(formatName(run.format)) + "\n" +
                       messages::usageHelpHint() + "\n");
    *exitStatus = 2;
    return false;
  }
  if (std::string problem = tableFormProblem(run); !problem.empty()) {
    writeStandardError(messages::usagePrefix() + problem + "\n" + messages::usageHelpHint() + "\n");
    *exitStatus = 2;
    return false;
  }
  if (run.jobs == 0) run.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  *exitStatus = 0;
  return true;
}

}  // namespace

}  // namespace biomasse
