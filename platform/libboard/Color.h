#pragma once

namespace LibBoard {

/// A colour of the drawing: red, green, blue and alpha from 0 to 255, or `Color::None`,
/// which paints nothing (a board without background, a shape without pen).
/// A plain value; constant-initialised, so `Color::None` is usable during static
/// initialisation of other objects.
class Color {
 public:
  /// Components outside 0..255 are clamped.
  constexpr Color(int red, int green, int blue, int alpha = 255)
      : red_(Clamp(red)), green_(Clamp(green)), blue_(Clamp(blue)), alpha_(Clamp(alpha)) {}

  static const Color None;

  constexpr bool valid() const { return valid_; }
  constexpr int red() const { return red_; }
  constexpr int green() const { return green_; }
  constexpr int blue() const { return blue_; }
  constexpr int alpha() const { return alpha_; }

 private:
  constexpr explicit Color(bool valid) : valid_(valid) {}
  static constexpr int Clamp(int c) { return c < 0 ? 0 : (c > 255 ? 255 : c); }

  bool valid_ = true;
  int red_ = 0;
  int green_ = 0;
  int blue_ = 0;
  int alpha_ = 255;
};

inline constexpr Color Color::None = Color(false);

}  // namespace LibBoard
