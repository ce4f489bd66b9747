#pragma once

namespace quillmar::app {

/// Key codes and modifier bits of key events.
namespace keys {
inline constexpr int Enter = 13;
inline constexpr int Escape = 27;
inline constexpr int Up = 38;
inline constexpr int Down = 40;
inline constexpr int Delete = 46;
inline constexpr int D1 = 49;  // main-row digits 1..5 are 49..53
inline constexpr int H = 72;
inline constexpr int M = 77;
inline constexpr int S = 83;
inline constexpr int U = 85;
inline constexpr int Shift = 1;
inline constexpr int Ctrl = 2;
inline constexpr int Alt = 4;
}  // namespace keys

}  // namespace quillmar::app
