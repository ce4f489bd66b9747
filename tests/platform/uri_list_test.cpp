#include "platform/uri_list.h"

#include <gtest/gtest.h>

namespace quillmar::platform {
namespace {

using Paths = std::vector<std::string>;

TEST(UriList, LocalFilesInTheDropsOrder) {
  EXPECT_EQ(LocalPathsOfUriList("file:///home/u/b.mp3\r\nfile:///home/u/a.mp3\r\n"),
            (Paths{"/home/u/b.mp3", "/home/u/a.mp3"}));
  // A last line without its line end, and LF-only lines, still count.
  EXPECT_EQ(LocalPathsOfUriList("file:///x\nfile:///y"), (Paths{"/x", "/y"}));
}

TEST(UriList, PercentEscapesGiveTheNamesOwnBytes) {
  EXPECT_EQ(LocalPathsOfUriList("file:///m/%E6%9B%B2%20one.mp3\r\n"), (Paths{"/m/\xE6\x9B\xB2 one.mp3"}));
  // Bytes that are not UTF-8 survive; a broken escape stays as written.
  EXPECT_EQ(LocalPathsOfUriList("file:///m/%FF%fe%G1%4"), (Paths{"/m/\xFF\xFE%G1%4"}));
}

TEST(UriList, OnlyLocalFilesAreTaken) {
  EXPECT_EQ(LocalPathsOfUriList("# comment\r\nhttp://example.org/a.mp3\r\nfile://server/share/a.mp3\r\n"
                                "file://localhost/ok.mp3\r\nFILE:///upper.mp3\r\nfile:/short.mp3\r\n"
                                "file:///with%00nul\r\n\r\nnot a uri\r\n"),
            (Paths{"/ok.mp3", "/upper.mp3", "/short.mp3"}));
  EXPECT_EQ(LocalPathsOfUriList(""), Paths{});
}

}  // namespace
}  // namespace quillmar::platform
