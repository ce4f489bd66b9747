#include "cli/cli.h"

#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "cli/commands.h"
#include "cli/undo.h"
#include "naming/track_number.h"
#include "platform/utf8.h"

#ifndef QUILLMAR_VERSION
#define QUILLMAR_VERSION "0"
#endif

namespace quillmar::cli {
namespace {

/// The files of one command: its arguments, then the paths of --from-file.
struct FileArgs {
  std::vector<std::string> files;
  std::string list;
  bool nul = false;
};

void AddFileArgs(CLI::App* sub, FileArgs& f) {
  sub->add_option("FILE", f.files, "the files to work on");
  sub->add_option("--from-file", f.list, "read more paths from LIST, one a line ('-' reads standard input)")
      ->type_name("LIST");
  sub->add_flag("-0,--null", f.nul, "the paths in LIST end with a NUL byte instead of a line end");
}

/// All the paths, or nothing after a message.
std::optional<std::vector<std::string>> CollectFiles(Context& ctx, const std::string& command, const FileArgs& f) {
  std::vector<std::string> files = f.files;
  if (!f.list.empty()) {
    std::string bytes;
    std::ifstream file;
    if (f.list != "-") {
      file.open(f.list, std::ios::binary);
      if (!file) {
        ctx.err << "quillmar-cli " << command << ": cannot read the list " << f.list << "; no file was changed.\n";
        return std::nullopt;
      }
    }
    std::istream& in = f.list == "-" ? ctx.in : file;
    std::ostringstream all;
    all << in.rdbuf();
    bytes = std::move(all).str();
    const char end = f.nul ? '\0' : '\n';
    std::size_t start = 0;
    while (start < bytes.size()) {
      std::size_t stop = bytes.find(end, start);
      if (stop == std::string::npos) stop = bytes.size();
      if (stop > start) files.push_back(bytes.substr(start, stop - start));
      start = stop + 1;
    }
  }
  if (files.empty()) {
    ctx.err << "quillmar-cli " << command << ": no FILE is given (name files as arguments or with --from-file).\n";
    return std::nullopt;
  }
  return files;
}

int Usage(Context& ctx, const std::string& command, const std::string& text) {
  ctx.err << "quillmar-cli " << command << ": " << text << "\nRun with --help for more information.\n";
  return kUsageError;
}

}  // namespace

int Run(int argc, const char* const* argv, Context& ctx) {
  CLI::App app{
      "Edits the ID3v1 tags of MP3 files (texts in code page 932), renames, moves and converts them\n"
      "by the rules of the Quillmar window.",
      "quillmar-cli"};
  app.set_version_flag("--version", std::string("quillmar-cli ") + QUILLMAR_VERSION, "show the version and exit");
  app.require_subcommand(1);
  app.fallthrough(false);

  // Only the command named is built, with its options: building them all is
  // most of a short run's work. Without a known command, all are listed.
  const std::string chosen = argc > 1 ? argv[1] : "";
  const bool known = chosen == "show" || chosen == "set" || chosen == "rename" || chosen == "move" ||
                     chosen == "convert" || chosen == "import" || chosen == "undo";
  // The command `name`, with its options (`options`, then the file
  // arguments) only when it is the one named.
  auto command = [&](const char* name, const char* description, FileArgs& files, auto&& options) -> CLI::App* {
    CLI::App* sub = !known || chosen == name ? app.add_subcommand(name, description) : nullptr;
    if (chosen == name) {
      options(sub);
      AddFileArgs(sub, files);
    }
    return sub;
  };

  bool json = false;
  FileArgs showFiles;
  CLI::App* show = command("show", "print the tag of each FILE", showFiles,
                           [&](CLI::App* sub) { sub->add_flag("--json", json, "one JSON object a line"); });

  SetOptions set;
  std::string title, artist, album, year, comment, genre;
  FileArgs setFiles;
  CLI::Option *oTitle = nullptr, *oArtist = nullptr, *oAlbum = nullptr, *oYear = nullptr, *oComment = nullptr,
              *oGenre = nullptr;
  CLI::App* setCmd = command("set", "write tag fields of each FILE as Enter writes them", setFiles, [&](CLI::App* sub) {
    oTitle = sub->add_option("--title", title, "the title (30 bytes)");
    oArtist = sub->add_option("--artist", artist, "the artist (30 bytes)");
    oAlbum = sub->add_option("--album", album, "the album (30 bytes)");
    oYear = sub->add_option("--year", year, "the year (4 bytes)");
    oComment = sub->add_option("--comment", comment, "the comment (30 bytes)");
    oGenre = sub->add_option("--genre", genre, "a genre name of the genre files, or a number 0-255")
                 ->type_name("NAME|NUMBER");
    sub->add_flag("--cut", set.cut, "cut a text over its limit on a character boundary instead of refusing it");
    sub->add_flag("--add-tag", set.addTag, "give a file without a tag block one");
    sub->add_flag("--yes", set.yes, "make a read-only file writable");
  });

  RenameOptions rename;
  std::string number, name;
  FileArgs renameFiles;
  CLI::Option *oNumber = nullptr, *oName = nullptr;
  CLI::App* renameCmd = command("rename", "rename each FILE after a naming option", renameFiles, [&](CLI::App* sub) {
    sub->add_option("--option", rename.option,
                    "1 title.mp3, 2 (artist)title.mp3, 3 (album+number)title.mp3, 4 number+title.mp3, 5 --name")
        ->required()
        ->check(CLI::Range(1, 5))
        ->type_name("N");
    sub->add_option("--prefix", rename.prefix, "the text before the number")->capture_default_str();
    oNumber = sub->add_option("--number", number, "the number (default: the file's place in the list, 01, 02 ...)")
                  ->type_name("NN");
    sub->add_option("--suffix", rename.suffix, "the text after the number")->capture_default_str();
    sub->add_flag("--start-from", rename.startFrom, "the number goes up by one from file to file");
    oName = sub->add_option("--name", name, "the new name, extension included (option 5)");
    sub->add_flag("--dry-run", rename.dryRun, "print old \u2192 new and change nothing");
  });

  MoveOptions move;
  FileArgs moveFiles;
  CLI::App* moveCmd = command("move", "move each FILE into a folder", moveFiles, [&](CLI::App* sub) {
    sub->add_option("--to", move.to, "the destination folder")->required()->type_name("DIR");
    sub->add_flag("--create", move.create, "create the folder (one level) when it does not exist");
    sub->add_flag("--replace", move.replace, "replace a file of the same name in the folder");
  });

  bool convertYes = false;
  FileArgs convertFiles;
  CLI::App* convertCmd = command("convert", "turn each FILE into a RIFF MP3", convertFiles, [&](CLI::App* sub) {
    sub->add_flag("--yes", convertYes, "make a read-only file writable");
  });

  ImportOptions import;
  FileArgs importFiles;
  CLI::App* importCmd =
      command("import", "take artist, album and one title a file from TITLEFILE, as \"Use TXT File\" does", importFiles,
              [&](CLI::App* sub) {
                sub->add_option("TITLEFILE", import.titleFile, "artist, album, then one title a line")->required();
                sub->add_flag("--cut", import.cut, "cut a text over its limit instead of refusing it");
                sub->add_flag("--add-tag", import.addTag, "give a file without a tag block one");
                sub->add_flag("--yes", import.yes, "make a read-only file writable");
              });

  UndoOptions undo;
  std::string undoRun;
  CLI::App* undoCmd = !known || chosen == "undo"
                          ? app.add_subcommand("undo", "take back the latest run of set, import, rename or move")
                          : nullptr;
  if (chosen == "undo") {
    undoCmd->add_flag("--list", undo.list, "print the runs that can be undone: id, time, command, files");
    undoCmd->add_flag("--json", undo.json, "with --list: one JSON object a run");
    undoCmd->add_option("--run", undoRun, "take back the run ID instead (undo --list shows the ids)")->type_name("ID");
    undoCmd->add_flag("--dry-run", undo.dryRun, "print what would be put back and change nothing");
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end here too, with their text on standard output.
    if (e.get_exit_code() == 0) return app.exit(e, ctx.out, ctx.err);
    ctx.err << "quillmar-cli: " << e.what() << "\nRun with --help for more information.\n";
    return kUsageError;
  }

  auto run = [&](const std::string& command, const FileArgs& f, auto&& body) {
    auto files = CollectFiles(ctx, command, f);
    if (!files) return kUsageError;
    if (command == "show" || command == "convert") return body(*files);
    // Each file step of the run goes into the undo history; on the disk once, at the end.
    std::optional<riff::UndoHistory> history;
    if (const auto folder = riff::UndoHistory::DefaultFolder(); !folder.empty()) history.emplace(folder);
    ctx.history = history ? &*history : nullptr;
    ctx.run = riff::UndoHistory::NewId();
    ctx.command = command;
    const int status = body(*files);
    ctx.history = nullptr;
    if (history) {
      if (auto ec = history->Sync())
        ctx.err << "quillmar-cli: cannot write the undo history " << history->File().string() << " (" << ec.message()
                << "); a power cut may lose the undo of this run.\n";
      history->TrimWhenLarge();
    }
    return status;
  };
  if (undoCmd && undoCmd->parsed()) {
    if (!undoRun.empty()) undo.run = undoRun;
    if (undo.json && !undo.list) return Usage(ctx, "undo", "--json goes with --list.");
    if (undo.list && (undo.run || undo.dryRun)) return Usage(ctx, "undo", "--list takes neither --run nor --dry-run.");
    return Undo(ctx, undo);
  }
  if (show && show->parsed()) return run("show", showFiles, [&](const auto& files) { return Show(ctx, files, json); });
  if (setCmd && setCmd->parsed()) {
    auto take = [](CLI::Option* o, const std::string& v, std::optional<std::string>& to) {
      if (o->count() > 0) to = v;
    };
    take(oTitle, title, set.title);
    take(oArtist, artist, set.artist);
    take(oAlbum, album, set.album);
    take(oYear, year, set.year);
    take(oComment, comment, set.comment);
    take(oGenre, genre, set.genre);
    if (set.genre && set.genre->empty()) return Usage(ctx, "set", "--genre needs a name or a number.");
    return run("set", setFiles, [&](const auto& files) { return Set(ctx, files, set); });
  }
  if (renameCmd && renameCmd->parsed()) {
    if (oNumber->count() > 0) rename.number = number;
    if (oName->count() > 0) rename.name = name;
    if (rename.option == 5 && !rename.name) return Usage(ctx, "rename", "--option 5 needs --name.");
    if (rename.option != 5 && rename.name) return Usage(ctx, "rename", "--name goes with --option 5 only.");
    if (rename.startFrom && !(rename.number && naming::NextTrackNumber(platform::FromUtf8(*rename.number))))
      return Usage(ctx, "rename", "--start-from needs --number, a whole number from 0 to 32766.");
    return run("rename", renameFiles, [&](const auto& files) { return Rename(ctx, files, rename); });
  }
  if (moveCmd && moveCmd->parsed()) {
    if (move.to.empty()) return Usage(ctx, "move", "--to needs a folder.");
    return run("move", moveFiles, [&](const auto& files) { return Move(ctx, files, move); });
  }
  if (convertCmd && convertCmd->parsed())
    return run("convert", convertFiles, [&](const auto& files) { return Convert(ctx, files, convertYes); });
  if (importCmd && importCmd->parsed())
    return run("import", importFiles, [&](const auto& files) { return Import(ctx, files, import); });
  return Usage(ctx, "", "no command is given.");
}

}  // namespace quillmar::cli
