/*
 * Tests reading title, artist, album and number back out of a file name, the reverse of
 * NewFileName. The option tells which layout to expect, and the caller supplies the prefix and
 * suffix that stand around the number. A name that does not fit the layout gives an empty
 * optional. Results are compared as one line of text made by Fields.
 */
#include "naming/name_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/utf8.h"

namespace quillmar::naming {
namespace {

using platform::ToUtf8;

// Prefix, suffix and name box are left out, so these tests say nothing about what the reader puts
// there.
std::string Fields(const NameParts& p) {
  return "title=" + ToUtf8(p.title) + " artist=" + ToUtf8(p.artist) + " album=" + ToUtf8(p.album) +
         " number=" + ToUtf8(p.number);
}

struct Written {
  std::u32string title, artist, album, prefix, number, suffix;
};

// Names the program writes, read back: each option gives back the fields it put in.
TEST(FieldsFromFileName, ReadsBackWhatEveryOptionWrote) {
  // Several texts hold brackets of their own to make the borders hard to find. With option 3 the
  // fourth row becomes "((T01)(T03))(live) 1999.mp3", where the album must come back as "(T01)"
  // and the number as "03".
  const std::vector<Written> cases = {
      {U"Blue", U"Sky", U"Alb", U"(T", U"07", U")"},
      {U"夜明けのソナタ", U"スピッツ", U"ハチミツ", U"(T", U"01", U")"},
      {U"Hello & Goodbye", U"The (Real) Band", U"Best (Disc 2)", U"(T", U"12", U")"},
      {U"(live) 1999", U"A", U"(T01)", U"(T", U"03", U")"},
      {U"Become 1", U"ｶﾅ", U"", U"", U"05", U""},
      {U"曲", U"歌手", U"盤", U"No.", U"100", U" - "},
      {U"全角　空白　", U"a", U"b", U"[", U"9", U"]"},
  };
  for (const Written& w : cases) {
    const NameParts written{w.title, w.artist, w.album, w.prefix, w.number, w.suffix, U""};
    // Option 5 is left out because its name is the name box as typed, with no fields to read back.
    for (int option = 1; option <= 4; ++option) {
      const std::u32string name = NewFileName(option, written);
      SCOPED_TRACE(ToUtf8(name) + " option " + std::to_string(option));
      const auto got = FieldsFromFileName(option, name, w.prefix, w.suffix);
      // Stops here on an empty result, because `*got` below would then be undefined behaviour.
      ASSERT_TRUE(got.has_value());
      // Starts empty, so a part that the option does not write must come back empty as well. For
      // option 1 that leaves the title alone.
      NameParts want;
      want.title = w.title;
      if (option == 2) want.artist = w.artist;
      if (option == 3) want.album = w.album;
      if (option == 3 || option == 4) want.number = w.number;
      EXPECT_EQ(Fields(*got), Fields(want));
    }
  }
}

TEST(FieldsFromFileName, TrailingSpacesOptionsTwoAndThreeDroppedStayDropped) {
  // Option 2 writes "(Art)Song.mp3", so the two spaces are lost before the name is read. Option 1
  // writes "Song  .mp3" and keeps them, which is why three spaces stand before "artist=" in its
  // expected line.
  const NameParts written{U"Song  ", U"Art", U"Alb", U"(T", U"01", U")", U""};
  EXPECT_EQ(Fields(*FieldsFromFileName(2, NewFileName(2, written), U"(T", U")")),
            "title=Song artist=Art album= number=");
  EXPECT_EQ(Fields(*FieldsFromFileName(1, NewFileName(1, written), U"(T", U")")),
            "title=Song   artist= album= number=");
}

TEST(FieldsFromFileName, WithoutASuffixDigitsAtTheTitlesStartGoToTheNumber) {
  // With prefix and suffix both empty, the run of digits alone marks the number: "052" is taken,
  // leading zero included, and the title keeps the space that follows it.
  EXPECT_EQ(Fields(*FieldsFromFileName(4, U"052 Become 1.mp3", U"", U"")), "title= Become 1 artist= album= number=052");
}

TEST(FieldsFromFileName, AnExtensionInCapitalsFits) {
  EXPECT_EQ(Fields(*FieldsFromFileName(4, U"(T02)Rain.MP3", U"(T", U")")), "title=Rain artist= album= number=02");
}

struct Unfit {
  int option;
  const char* name;
  const char* prefix;
  const char* suffix;
};

TEST(FieldsFromFileName, NamesThatDoNotFitGiveNothing) {
  // Each name breaks one demand of its layout. In "(Sky(T)Blue.mp3", for example, the prefix "(T"
  // is followed at once by the suffix, with no digit between them.
  const std::vector<Unfit> cases = {
      {1, "Blue.wav", "(T", ")"},         // not an MP3 name
      {1, ".mp3", "(T", ")"},             // no title
      {1, "mp3", "(T", ")"},              //
      {2, "Sky)Blue.mp3", "(T", ")"},     // no "("
      {2, "(Sky Blue.mp3", "(T", ")"},    // no ")" closes it
      {2, "(Sky).mp3", "(T", ")"},        // no title
      {3, "(Sky)Blue.mp3", "(T", ")"},    // no number
      {3, "(Sky(T)Blue.mp3", "(T", ")"},  // no digits
      {3, "(Sky(Tab))Blue.mp3", "(T", ")"},
      {3, "(Sky[01])Blue.mp3", "(T", ")"},  // other prefix and suffix than the boxes hold
      {4, "Blue.mp3", "(T", ")"},
      {4, "(T01Blue.mp3", "(T", ")"},
      {4, "(Tx1)Blue.mp3", "(T", ")"},
      {4, "(T01).mp3", "(T", ")"},
      {5, "Blue.mp3", "(T", ")"},
      {0, "Blue.mp3", "(T", ")"},
  };
  for (const Unfit& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " option " + std::to_string(c.option));
    EXPECT_FALSE(FieldsFromFileName(c.option, platform::FromUtf8(c.name), platform::FromUtf8(c.prefix),
                                    platform::FromUtf8(c.suffix))
                     .has_value());
  }
}

}  // namespace
}  // namespace quillmar::naming
