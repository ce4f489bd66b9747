/*
 * Parses the command line, runs the one command it names and returns the exit status. Run builds a
 * table of commands whose option callbacks bind CLI11 to the fields of one Args object, so that
 * the parse fills them in place. Two checks then look for options and file names that may have
 * been mixed up. The command's run callback checks the options against each other and, except for
 * undo, goes through RunCommand, which collects the files and lends the undo history to the
 * Context while the command works. A usage error found here returns before the files are
 * collected.
 */
#include "cli/cli.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <functional>
#include <iostream>
#include <vector>

#include "cli/commands.h"
#include "cli/file_list.h"
#include "cli/undo.h"
#include "naming/track_number.h"
#include "platform/utf8.h"

#ifndef QUILLMAR_VERSION
// Used when the build defines no version, so that --version still has a text to print.
#define QUILLMAR_VERSION "0"
#endif

namespace quillmar::cli {
namespace {

/// The files of one command: its arguments, then the paths of --from-file.
struct FileArgs {
  std::vector<std::string> files;
  std::string list;
  bool nul = false;
  // Kept so that OptionAfterFiles can recognise FILE by its address among the parsed options.
  CLI::Option* option = nullptr;  // FILE
};

/// An option after a file is refused: it may be a file named like an option
/// (`--title=x.mp3` from a `*.mp3`), which -- before the files keeps a file.
std::optional<std::string> OptionAfterFiles(const CLI::App* sub, const FileArgs& f) {
  // parse_order gives the options as they were met on the line, so the first one that is not
  // positional after a FILE is the late one. "show a.mp3 --json" returns "--json"; "show --json
  // a.mp3" returns nothing. TITLEFILE of import is positional and does not count.
  bool files = false;
  for (const CLI::Option* o : sub->parse_order()) {
    if (o == f.option) files = true;
    else if (files && !o->get_positional()) return o->get_name();
  }
  return std::nullopt;
}

// CLI11 writes into the fields of `f` during the parse, so `f` must stay where it is until then.
void AddFileArgs(CLI::App* sub, FileArgs& f) {
  f.option = sub->add_option("FILE", f.files, "the files to work on (put -- before them)");
  sub->add_option("--from-file", f.list, "read more paths from LIST, one a line ('-' reads standard input)")
      ->type_name("LIST");
  sub->add_flag("-0,--null", f.nul, "the paths in LIST end with a NUL byte instead of a line end");
}

// Returns the status as well as printing the text, so that a check can leave its function in one
// statement.
int Usage(Context& ctx, const std::string& command, const std::string& text) {
  ctx.err << "quillmar-cli " << command << ": " << text << "\nRun with --help for more information.\n";
  return kUsageError;
}

/// The run of `command` over the files of `f`, once its options are checked.
template <typename Body>
int RunCommand(Context& ctx, const std::string& command, const FileArgs& f, Body&& body) {
  int status = kUsageError;
  auto files = CollectFiles(ctx, command, f.files, f.list, f.nul, status);
  if (!files) return status;
  // A list that changed under the run stopped it: the run did not do all it was asked.
  auto run = [&] {
    const int done = body(*files);
    // A failure status from the body is kept as it is; a stopped list only turns a 0 into 1.
    return done == 0 && files->Stopped() ? 1 : done;
  };
  // show leaves before a history is opened, so the history, run id and command in the Context stay
  // as they were.
  if (command == "show") return run();
  // Each file step of the run goes into the undo history; on the disk once, at the end.
  std::optional<state::UndoHistory> history;
  // Without a default folder there is no history: the command still runs, with ctx.history null,
  // and its steps are not recorded.
  if (const auto folder = state::UndoHistory::DefaultFolder(); !folder.empty()) history.emplace(folder);
  ctx.history = history ? &*history : nullptr;
  ctx.run = state::UndoHistory::NewId();
  ctx.command = command;
  // The history is kept within its bounds as the run goes, not only at its
  // end: a long run's history is never read whole. Above the end's 16 MiB,
  // so that a long run rewrites it seldom.
  constexpr std::uint64_t kTrimDuringRun = 32ull << 20;
  // The callback refers to the local `history`, so it is good only for the length of this call, as
  // is the file list that holds it.
  if (history) files->BetweenChunks([&] { history->TrimWhenLarge(kTrimDuringRun); });
  status = run();
  // The history is a local of this function, so the Context must not keep a pointer to it after
  // the return.
  ctx.history = nullptr;
  // Done whatever status the run gave, since a run that failed on some files may still have
  // changed others.
  if (history) SyncHistory(ctx, *history, true);
  return status;
}

struct ShowArgs {
  bool json = false;
  FileArgs files;
};

void AddShowOptions(CLI::App* sub, ShowArgs& a) { sub->add_flag("--json", a.json, "one JSON object a line"); }

int RunShow(Context& ctx, const ShowArgs& a) {
  return RunCommand(ctx, "show", a.files, [&](FileList& files) { return Show(ctx, files, a.json); });
}

/// A text stays unset unless its option is given.
struct SetArgs {
  SetOptions set;
  std::string title, artist, album, year, comment, genre;
  FileArgs files;
  // The pointers let RunSet ask whether an option was on the line. The strings cannot tell that:
  // they are empty both for --title "" and for no --title.
  CLI::Option *oTitle = nullptr, *oArtist = nullptr, *oAlbum = nullptr, *oYear = nullptr, *oComment = nullptr,
              *oGenre = nullptr, *oFromName = nullptr, *oPrefix = nullptr, *oSuffix = nullptr;
};

// The flags, --from-name, --prefix and --suffix are read straight into SetOptions. The six texts
// go into plain strings first, and RunSet moves on only those that were given.
void AddSetOptions(CLI::App* sub, SetArgs& a) {
  SetOptions& set = a.set;
  a.oTitle = sub->add_option("--title", a.title, "the title (30 bytes)");
  a.oArtist = sub->add_option("--artist", a.artist, "the artist (30 bytes)");
  a.oAlbum = sub->add_option("--album", a.album, "the album (30 bytes)");
  a.oYear = sub->add_option("--year", a.year, "the year (4 bytes)");
  a.oComment = sub->add_option("--comment", a.comment, "the comment (30 bytes)");
  a.oGenre = sub->add_option("--genre", a.genre, "a genre name of the genre files, or a number 0-255")
                 ->type_name("NAME|NUMBER");
  sub->add_flag("--cut", set.cut, "cut a text over its limit on a character boundary instead of refusing it");
  sub->add_flag("--add-tag", set.addTag, "give a file without a tag block one");
  sub->add_flag("--yes", set.yes, "make a read-only file writable");
  sub->add_flag("--substitute", set.substitute,
                "write characters without a code page 932 form as ? instead of refusing them");
  sub->add_flag("--drop-track", set.dropTrack,
                "clear an ID3v1.1 track number, so that the comment may take 30 bytes instead of 28");
  // The range check refuses 0 on the line, which leaves 0 free to mean that no --from-name was
  // given.
  a.oFromName = sub->add_option("--from-name", set.fromName,
                                "the title (and artist, album) from the file name read as naming option N (1-4)")
                    ->check(CLI::Range(1, 4))
                    ->type_name("N");
  // capture_default_str puts the value the field holds now, "(T", into the help text, so the
  // default has to be in place before this call.
  a.oPrefix =
      sub->add_option("--prefix", set.prefix, "with --from-name: the text before the number")->capture_default_str();
  a.oSuffix =
      sub->add_option("--suffix", set.suffix, "with --from-name: the text after the number")->capture_default_str();
  sub->add_flag("--id3v2", set.id3v2,
                "write the changed texts into the ID3v2 tag too, whole (creating the tag where there is none)");
}

int RunSet(Context& ctx, SetArgs& a) {
  SetOptions& set = a.set;
  // Goes by the count and not by the text: --title "" sets an empty title, while leaving --title
  // out keeps the optional unset.
  auto take = [](CLI::Option* o, const std::string& v, std::optional<std::string>& to) {
    if (o->count() > 0) to = v;
  };
  take(a.oTitle, a.title, set.title);
  take(a.oArtist, a.artist, set.artist);
  take(a.oAlbum, a.album, set.album);
  take(a.oYear, a.year, set.year);
  take(a.oComment, a.comment, set.comment);
  take(a.oGenre, a.genre, set.genre);
  // An empty text is let through for the other five fields, but it names no genre.
  if (set.genre && set.genre->empty()) return Usage(ctx, "set", "--genre needs a name or a number.");
  // With --from-name, --title is refused for each naming option, --artist only for option 2 and
  // --album only for option 3, because the file name gives those fields. So "--from-name 4
  // --artist X" passes.
  if (a.oFromName->count() == 0) {
    // Both have default values, so only the counts show whether they were typed.
    if (a.oPrefix->count() + a.oSuffix->count() > 0)
      return Usage(ctx, "set", "--prefix and --suffix go with --from-name only.");
    set.fromName = 0;
  } else if (set.title || (set.fromName == 2 && set.artist) || (set.fromName == 3 && set.album)) {
    return Usage(ctx, "set",
                 "--from-name " + std::to_string(set.fromName) + " gives the " +
                     (set.title    ? "title"
                      : set.artist ? "artist"
                                   : "album") +
                     " already.");
  }
  return RunCommand(ctx, "set", a.files, [&](FileList& files) { return Set(ctx, files, set); });
}

struct RenameArgs {
  RenameOptions rename;
  std::string number, name;
  FileArgs files;
  // Tell RunRename whether --number and --name were on the line, even with an empty text.
  CLI::Option *oNumber = nullptr, *oName = nullptr;
};

void AddRenameOptions(CLI::App* sub, RenameArgs& a) {
  RenameOptions& rename = a.rename;
  // Being required and held to 1 to 5 by the parse, the option is never still at its initial 0
  // when RunRename looks at it.
  sub->add_option("--option", rename.option,
                  "1 title.mp3, 2 (artist)title.mp3, 3 (album+number)title.mp3, 4 number+title.mp3, 5 --name")
      ->required()
      ->check(CLI::Range(1, 5))
      ->type_name("N");
  sub->add_option("--prefix", rename.prefix, "the text before the number")->capture_default_str();
  a.oNumber = sub->add_option("--number", a.number, "the number (default: the file's place in the list, 01, 02 ...)")
                  ->type_name("NN");
  sub->add_option("--suffix", rename.suffix, "the text after the number")->capture_default_str();
  sub->add_flag("--start-from", rename.startFrom, "the number goes up by one from file to file");
  a.oName = sub->add_option("--name", a.name, "the new name, extension included (option 5)");
  sub->add_flag("--dry-run", rename.dryRun, "print old \u2192 new and change nothing");
  sub->add_flag("--full-width", rename.fullWidth,
                "put \\ / : , ; * ? \" < > | into the name in their full-width forms instead of refusing them");
}

int RunRename(Context& ctx, RenameArgs& a) {
  RenameOptions& rename = a.rename;
  // Left unset without --number, which is how Rename learns to number by the place in the list.
  if (a.oNumber->count() > 0) rename.number = a.number;
  if (a.oName->count() > 0) rename.name = a.name;
  // This check and the next tie the two together: past them, a name is set exactly when the option
  // is 5.
  if (rename.option == 5 && !rename.name) return Usage(ctx, "rename", "--option 5 needs --name.");
  if (rename.option != 5 && rename.name) return Usage(ctx, "rename", "--name goes with --option 5 only.");
  // NextTrackNumber is asked only whether the number has a successor; its result is dropped. A
  // number that cannot be counted up is thus refused before the first rename. The test that a
  // number is set must come first, as it is dereferenced after.
  if (rename.startFrom && !(rename.number && naming::NextTrackNumber(platform::FromUtf8(*rename.number))))
    return Usage(ctx, "rename", "--start-from needs --number, a whole number from 0 to 32766.");
  return RunCommand(ctx, "rename", a.files, [&](FileList& files) { return Rename(ctx, files, rename); });
}

struct MoveArgs {
  MoveOptions move;
  FileArgs files;
};

void AddMoveOptions(CLI::App* sub, MoveArgs& a) {
  sub->add_option("--to", a.move.to, "the destination folder")->required()->type_name("DIR");
  sub->add_flag("--create", a.move.create, "create the folder (one level) when it does not exist");
  sub->add_flag("--replace", a.move.replace, "replace a file of the same name in the folder");
}

int RunMove(Context& ctx, const MoveArgs& a) {
  // required() asks only that --to be on the line; an empty DIR passes the parse and is caught
  // here.
  if (a.move.to.empty()) return Usage(ctx, "move", "--to needs a folder.");
  return RunCommand(ctx, "move", a.files, [&](FileList& files) { return Move(ctx, files, a.move); });
}

struct ConvertArgs {
  bool yes = false, toId3 = false, toRiff = false;
  FileArgs files;
};

void AddConvertOptions(CLI::App* sub, ConvertArgs& a) {
  sub->add_flag("--yes", a.yes, "make a read-only file writable");
  auto* id3 = sub->add_flag("--to-id3", a.toId3, "turn each RIFF MP3 into the plain MP3 it holds");
  auto* riff = sub->add_flag("--to-riff", a.toRiff, "turn each MP3 into a RIFF MP3 (the default)");
  // Giving both flags is a parse error, in either order. That lets RunConvert look at toId3 alone:
  // when it is false, either --to-riff or neither flag was given, and both mean the same.
  id3->excludes(riff);
}

int RunConvert(Context& ctx, const ConvertArgs& a) {
  return RunCommand(ctx, "convert", a.files, [&](FileList& files) {
    return a.toId3 ? ConvertToId3(ctx, files, a.yes) : Convert(ctx, files, a.yes);
  });
}

struct ImportArgs {
  ImportOptions import;
  FileArgs files;
};

void AddImportOptions(CLI::App* sub, ImportArgs& a) {
  ImportOptions& import = a.import;
  sub->add_option("TITLEFILE", import.titleFile,
                  "artist, album, then one title a line; or a cue sheet or a CDDB/xmcd file")
      ->required();
  sub->add_flag("--cut", import.cut, "cut a text over its limit instead of refusing it");
  sub->add_flag("--add-tag", import.addTag, "give a file without a tag block one");
  sub->add_flag("--yes", import.yes, "make a read-only file writable");
  sub->add_flag("--substitute", import.substitute,
                "write characters without a code page 932 form as ? instead of refusing them");
}

int RunImport(Context& ctx, const ImportArgs& a) {
  return RunCommand(ctx, "import", a.files, [&](FileList& files) { return Import(ctx, files, a.import); });
}

struct UndoArgs {
  UndoOptions undo;
  std::string run;
};

void AddUndoOptions(CLI::App* sub, UndoArgs& a) {
  sub->add_flag("--list", a.undo.list, "print the runs that can be undone: id, time, command, files");
  sub->add_flag("--json", a.undo.json, "with --list: one JSON object a run");
  sub->add_option("--run", a.run, "take back the run ID instead (undo --list shows the ids)")->type_name("ID");
  sub->add_flag("--dry-run", a.undo.dryRun, "print what would be put back and change nothing");
}

int RunUndo(Context& ctx, UndoArgs& a) {
  UndoOptions& undo = a.undo;
  // Without an ID the optional stays unset, and the choice of the run is left to Undo.
  if (!a.run.empty()) undo.run = a.run;
  // These checks split undo into two uses: listing, which alone takes --json, and taking back,
  // which alone takes --run and --dry-run.
  if (undo.json && !undo.list) return Usage(ctx, "undo", "--json goes with --list.");
  if (undo.list && (undo.run || undo.dryRun)) return Usage(ctx, "undo", "--list takes neither --run nor --dry-run.");
  // Called directly and not through RunCommand: undo has no FILE arguments, and no history is put
  // into the Context for it here.
  return Undo(ctx, undo);
}

/// What the options of every command are read into.
struct Args {
  ShowArgs show;
  SetArgs set;
  RenameArgs rename;
  MoveArgs move;
  ConvertArgs convert;
  ImportArgs import;
  UndoArgs undo;
};

/// One command of the line: its options, added only when it is the one
/// named, and what it runs once they are parsed.
struct Command {
  const char* name;
  const char* description;
  FileArgs* files;  // its FILE arguments and --from-file; none for undo
  std::function<void(CLI::App*)> options;
  std::function<int()> run;
  CLI::App* sub = nullptr;  // null when it is not built
};

/// The commands in the order --help lists them.
std::vector<Command> CommandTable(Context& ctx, Args& a) {
  // The callbacks hold references to `ctx` and `a`, not to the table, so the table can be returned
  // and moved, but it must not be used once either of them is gone.
  std::vector<Command> table;
  table.push_back({"show", "print the tag of each FILE", &a.show.files,
                   [&](CLI::App* sub) { AddShowOptions(sub, a.show); }, [&] { return RunShow(ctx, a.show); }});
  table.push_back({"set", "write tag fields of each FILE as Enter writes them", &a.set.files,
                   [&](CLI::App* sub) { AddSetOptions(sub, a.set); }, [&] { return RunSet(ctx, a.set); }});
  table.push_back({"rename", "rename each FILE after a naming option", &a.rename.files,
                   [&](CLI::App* sub) { AddRenameOptions(sub, a.rename); }, [&] { return RunRename(ctx, a.rename); }});
  table.push_back({"move", "move each FILE into a folder", &a.move.files,
                   [&](CLI::App* sub) { AddMoveOptions(sub, a.move); }, [&] { return RunMove(ctx, a.move); }});
  table.push_back({"convert", "turn each FILE into a RIFF MP3, or with --to-id3 back into a plain MP3",
                   &a.convert.files, [&](CLI::App* sub) { AddConvertOptions(sub, a.convert); },
                   [&] { return RunConvert(ctx, a.convert); }});
  table.push_back({"import", "take artist, album and one title a file from TITLEFILE, as \"Use TXT File\" does",
                   &a.import.files, [&](CLI::App* sub) { AddImportOptions(sub, a.import); },
                   [&] { return RunImport(ctx, a.import); }});
  table.push_back({"undo", "take back the latest run of set, import, rename, move or convert", nullptr,
                   [&](CLI::App* sub) { AddUndoOptions(sub, a.undo); }, [&] { return RunUndo(ctx, a.undo); }});
  return table;
}

/// The first argument before -- that starts with '-' and names a file too.
/// A file named like an option, put on the line by a shell glob, would
/// otherwise change what the run does; nothing legitimate needs that name
/// before the files.
std::optional<std::string> OptionNamingAFile(int argc, const char* const* argv) {
  // Starts at 2 to pass over the program and the command. Values of options are looked at like
  // other arguments, and "--title=x.mp3" is tried as a whole.
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") break;
    std::error_code ec;
    // A lone "-" is let through, as it stands for standard input. symlink_status does not follow
    // links, so a dangling link counts as a file; a path that cannot be examined counts as none.
    if (arg.size() > 1 && arg[0] == '-' && std::filesystem::exists(std::filesystem::symlink_status(arg, ec)))
      return arg;
  }
  return std::nullopt;
}

}  // namespace

void SyncHistory(Context& ctx, state::UndoHistory& history, bool trim) {
  const std::string failed = "quillmar-cli: cannot write the undo history " + history.File().string();
  const std::string lost = "a power cut may lose the undo of this run.\n";
  // A trim (a read and a rewrite of the whole file) goes with the sync,
  // off the user's wait, when the program ends after the run.
  const std::uint64_t trimAbove = trim ? state::UndoHistory::kTrimAbove : 0;
  // The detached sync is handed the full message and the replaced files' descriptors, because a
  // failure in the other process can no longer come back through `ec`. What `ec` holds in that
  // case is a failure to get it going.
  const auto ec = ctx.exitsAfterRun
                      ? history.SyncDetached(failed + " to the disk; " + lost, ctx.replacedFiles, trimAbove)
                      : history.Sync();
  if (ec) ctx.err << failed << " (" << ec.message() << "); " << lost;
  // Trims here only when the sync ran in this process; otherwise the bound went along with
  // SyncDetached. It follows the sync even when that failed.
  if (trim && !ctx.exitsAfterRun) history.TrimWhenLarge();
}

int Run(int argc, const char* const* argv, Context& ctx) {
  CLI::App app{
      "Edits the ID3v1 tags of MP3 files (texts in code page 932), renames, moves and converts them\n"
      "by the rules of the Quillmar window.",
      "quillmar-cli"};
  app.set_version_flag("--version", std::string("quillmar-cli ") + QUILLMAR_VERSION, "show the version and exit");
  // Exactly one command is needed, so a bare "quillmar-cli" ends as a parse error in the catch
  // below.
  app.require_subcommand(1);
  app.fallthrough(false);

  // Only the command named is built, with its options: building them all is
  // most of a short run's work. Without a known command, all are listed.
  const std::string chosen = argc > 1 ? argv[1] : "";
  const bool known = chosen == "show" || chosen == "set" || chosen == "rename" || chosen == "move" ||
                     chosen == "convert" || chosen == "import" || chosen == "undo";
  // Has to outlive the parse and the run: the table's callbacks, its FileArgs pointers and the
  // options of `app` all refer to fields of this object.
  Args args;
  std::vector<Command> commands = CommandTable(ctx, args);
  for (Command& c : commands) {
    // With a known command the others are passed over and their `sub` stays null, which the loops
    // after the parse rely on. With an unknown one, such as "shwo", each is added by name and
    // description only, enough for the help and the error.
    if (known && chosen != c.name) continue;
    c.sub = app.add_subcommand(c.name, c.description);
    if (chosen != c.name) continue;
    c.options(c.sub);
    // Must follow the command's own options. Positionals are filled in the order they are added,
    // so for import the first plain argument goes to TITLEFILE and the rest to FILE.
    if (c.files) AddFileArgs(c.sub, *c.files);
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end here too, with their text on standard output.
    if (e.get_exit_code() == 0) return app.exit(e, ctx.out, ctx.err);
    ctx.err << "quillmar-cli: " << e.what() << "\nRun with --help for more information.\n";
    // One status stands for each failed parse, in place of CLI11's own set of exit codes.
    return kUsageError;
  }

  for (const Command& c : commands) {
    // Passes over undo, which has no files, and the commands that were not built.
    if (!c.files || !c.sub || !c.sub->parsed()) continue;
    if (auto late = OptionAfterFiles(c.sub, *c.files))
      return Usage(ctx, c.sub->get_name(),
                   "the option " + *late + " comes after a file: options go first, then -- and the files.");
  }
  // This check and the one above come before the run callback, so a refused line has changed no
  // file.
  if (known && chosen != "undo") {
    if (auto arg = OptionNamingAFile(argc, argv))
      return Usage(ctx, chosen, "the option " + *arg + " is also the name of a file: put -- before the files.");
  }

  // The run callback reads the Args fields that the parse has just filled, so it cannot be called
  // earlier.
  for (const Command& c : commands)
    if (c.sub && c.sub->parsed()) return c.run();
  // require_subcommand already turns a missing command into a parse error; this gives the function
  // its last return.
  return Usage(ctx, "", "no command is given.");
}

}  // namespace quillmar::cli
