/*
 * Builds ID3v2 tags for the tests and takes them apart again. MakeId3v2 lets TagLib render a whole
 * tag, while RawFrame, the body helpers and RawTag assemble one byte by byte. On the reading side
 * TagSize gives the bound that RawFrames walks to, and FrameIds and WithFrame rest on that walk.
 * SyncSafe and SyncSafeBytes are the two directions of one size encoding and have to stay in step.
 */
#include "support/id3v2_fixture.h"

#include <attachedpictureframe.h>
#include <commentsframe.h>
#include <id3v2tag.h>
#include <textidentificationframe.h>

#include <stdexcept>

#include "platform/utf8.h"

namespace quillmar::testing {
namespace {

TagLib::String T(const std::u32string& s) { return TagLib::String(platform::ToUtf8(s), TagLib::String::UTF8); }

// Takes seven bits from each byte, highest first: 00 00 02 01 gives 2 * 128 + 1 = 257. The four
// bytes from `at` must exist, as the index is not checked.
std::uint32_t SyncSafe(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 7) | (static_cast<unsigned char>(b[at + i]) & 0x7F);
  return v;
}

// Undoes SyncSafe for values below 2^28; higher bits are lost. 257 comes out as 00 00 02 01.
std::string SyncSafeBytes(std::uint32_t v) {
  std::string out;
  for (int shift = 21; shift >= 0; shift -= 7) out.push_back(static_cast<char>((v >> shift) & 0x7F));
  return out;
}

}  // namespace

std::string MakeId3v2(const Id3v2Fields& fields) {
  TagLib::ID3v2::Tag t;
  t.setTitle(T(fields.title));
  t.setArtist(T(fields.artist));
  t.setAlbum(T(fields.album));
  if (!fields.year.empty()) {
    // addFrame hands the frame over to the tag, which deletes it, so the frames here are made with
    // new and never deleted.
    auto* year = new TagLib::ID3v2::TextIdentificationFrame("TDRC", TagLib::String::Latin1);
    year->setText(T(fields.year));
    t.addFrame(year);
  }
  if (!fields.comment.empty()) {
    auto* comment = new TagLib::ID3v2::CommentsFrame(TagLib::String::UTF16);
    comment->setLanguage("jpn");
    comment->setText(T(fields.comment));
    t.addFrame(comment);
  }
  t.setGenre(T(fields.genre));
  if (fields.others) {
    auto* track = new TagLib::ID3v2::TextIdentificationFrame("TRCK", TagLib::String::Latin1);
    track->setText("3/12");
    t.addFrame(track);
    auto* picture = new TagLib::ID3v2::AttachedPictureFrame();
    picture->setMimeType("image/png");
    picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    std::string bytes = "\x89PNG\r\n\x1a\n";
    // Since 7 is odd, i * 7 passes through all 256 byte values before it repeats.
    for (int i = 0; i < 600; ++i) bytes.push_back(static_cast<char>(i * 7));  // zeros, "TAG", "ID3" bytes alike
    bytes += "TAGID3";
    picture->setPicture(TagLib::ByteVector(bytes.data(), static_cast<unsigned int>(bytes.size())));
    t.addFrame(picture);
    auto* norm = new TagLib::ID3v2::CommentsFrame(TagLib::String::UTF16);
    norm->setLanguage("eng");
    norm->setDescription("iTunNORM");
    norm->setText(" 000001A2 0000019C 00002C4B");
    t.addFrame(norm);
  }
  // Any version other than 3 is rendered as 2.4.
  const TagLib::ByteVector v = t.render(fields.version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4);
  return std::string(v.data(), v.size());
}

// The size field in bytes 6 to 9 leaves out the ten header bytes, so a field of 257 means 267
// bytes in all.
std::uint64_t TagSize(std::string_view tag) { return 10 + SyncSafe(tag, 6); }

std::vector<RawId3v2Frame> RawFrames(std::string_view tag) {
  const int version = tag[3];
  const std::size_t end = static_cast<std::size_t>(TagSize(tag));
  std::vector<RawId3v2Frame> frames;
  std::size_t p = 10;
  // A zero where an ID should start is padding, and fewer than ten bytes left cannot hold a frame
  // header. `tag` must be as long as its header says.
  while (p + 10 <= end && tag[p] != '\0') {
    std::uint32_t size = 0;
    // The versions write frame sizes differently: 00 00 02 01 is 257 in 2.4 but 513 in 2.3.
    if (version == 4) {
      size = SyncSafe(tag, p + 4);
    } else {
      for (std::size_t i = 0; i < 4; ++i) size = (size << 8) | static_cast<unsigned char>(tag[p + 4 + i]);
    }
    // Checked before the cut because substr would quietly return a shorter frame. A frame ending
    // exactly at `end` is accepted.
    if (p + 10 + size > end) throw std::runtime_error("a frame runs past the tag");
    frames.push_back({std::string(tag.substr(p, 4)), std::string(tag.substr(p, 10 + size))});
    p += 10 + size;
  }
  return frames;
}

std::vector<std::string> FrameIds(std::string_view tag) {
  std::vector<std::string> ids;
  for (const auto& f : RawFrames(tag)) ids.push_back(f.id);
  return ids;
}

// The ID must have four bytes for the header to come to ten: ID, size, two flag bytes.
std::string RawFrame(int version, std::string_view id, std::string_view body) {
  const auto n = static_cast<std::uint32_t>(body.size());
  std::string size;
  if (version == 4) {
    size = SyncSafeBytes(n);
  } else {
    for (int shift = 24; shift >= 0; shift -= 8) size.push_back(static_cast<char>((n >> shift) & 0xFF));
  }
  return std::string(id) + size + std::string("\0\0", 2) + std::string(body);
}

// The version goes in as a byte value, not a digit, and the size counts frames and padding but not
// the header.
std::string RawTag(int version, const std::vector<std::string>& frames, std::size_t padding) {
  std::string body;
  for (const auto& f : frames) body += f;
  body.append(padding, '\0');
  std::string out("ID3", 3);
  out += static_cast<char>(version);
  out += std::string("\0\0", 2);
  return out + SyncSafeBytes(static_cast<std::uint32_t>(body.size())) + body;
}

std::string Latin1Body(std::string_view bytes) { return std::string(1, '\0') + std::string(bytes); }

// Starts with encoding byte 1 and the mark FF FE, so each unit follows low byte first: U+3042
// becomes 42 30. Surrogate pairs are not made, hence the exception.
std::string Utf16Body(std::u32string_view text) {
  std::string out("\x01\xFF\xFE", 3);
  for (char32_t c : text) {
    if (c >= 0x10000) throw std::invalid_argument("only texts of the basic plane");
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

// The language has no terminator, so it must be three bytes long; the zero byte ends the
// description, and the text runs to the frame's end.
std::string CommentBody(std::string_view language, std::string_view description, std::string_view text) {
  return std::string(1, '\0') + std::string(language) + std::string(description) + std::string(1, '\0') +
         std::string(text);
}

std::string WithFrame(std::string_view tag, std::string_view frame) {
  // Becomes the offset just past the last frame. With one 20-byte frame and 64 bytes of padding it
  // is 30, and adding 15 bytes raises the size field from 84 to 99 with the padding kept whole.
  std::size_t last = 10;
  for (const auto& f : RawFrames(tag)) last += f.bytes.size();
  const std::uint32_t size = SyncSafe(tag, 6) + static_cast<std::uint32_t>(frame.size());
  std::string out(tag.substr(0, 6));
  out += SyncSafeBytes(size);
  out += tag.substr(10, last - 10);
  out += frame;
  out += tag.substr(last, TagSize(tag) - last);
  return out;
}

}  // namespace quillmar::testing
