// The themed gadgets' computations as tables.
#include <gtest/gtest.h>

#include "controls/GadgetRules.h"

namespace {

using namespace MVNControls;
using OWL::TPoint;
using OWL::TRect;
using OWL::TSize;

// Tables of inputs and expected results check the calculations behind themed gadgets. They cover
// how a face is split between caption and image, how large a gadget wants to be, which state
// number each part is drawn in, and where glyph and wash go. The functions tested take plain
// values and return plain values, so no window is needed and a case can be added as one more row.
TEST(GadgetLayout, TheFourLayoutStylesSplitTheFace) {
  const TRect face(10, 20, 110, 60);
  const TSize caption(30, 12);
  struct Case {
    int style;
    // With the caption left, it takes 30 pixels and the image starts 2 further on, at 42. With the
    // caption right, the image takes 16 and the caption starts at 26 + 2 = 28. With the caption
    // below, the two parts touch at 48, without a gap.
    TRect caption, image;
  } cases[] = {
      {kCaptionLeft, {10, 20, 40, 60}, {42, 20, 110, 60}},
      {kCaptionAbove, {10, 20, 110, 32}, {10, 34, 110, 62}},
      {kCaptionRight, {28, 20, 110, 60}, {10, 20, 26, 60}},
      {kCaptionBelow, {10, 48, 110, 60}, {10, 20, 110, 48}},
  };
  for (const Case& c : cases) {
    GadgetSplit split = LayoutGadget(face, kGadgetImage | kGadgetCaption, c.style, caption, 16);
    EXPECT_EQ(split.caption, c.caption) << "style " << c.style;
    EXPECT_EQ(split.image, c.image) << "style " << c.style;
  }
  // A gadget with a single part gives it the whole face, whatever the caption size and image width
  // passed in.
  EXPECT_EQ(LayoutGadget(face, kGadgetImage, kCaptionLeft, caption, 16).image, face);
  EXPECT_EQ(LayoutGadget(face, kGadgetCaption, kCaptionLeft, caption, 16).caption, face);
}

TEST(GadgetDesiredSize, GrowsOnlyAlongShrinkWrappedDirections) {
  const TSize base(6, 6), image(16, 16), caption(40, 13);
  struct Case {
    int textStyle, layout;
    bool shrinkWidth, shrinkHeight;
    // Sizes add up along the layout direction and take the larger part across it. Caption below
    // gives 6 + max(16, 40) = 46 wide and 6 + 16 + 13 = 35 high. A direction that is not
    // shrink-wrapped keeps the base 6.
    TSize expected;
  } cases[] = {
      {kGadgetImage, kCaptionLeft, true, true, {22, 22}},
      {kGadgetImage, kCaptionLeft, true, false, {22, 6}},
      {kGadgetImage, kCaptionLeft, false, false, {6, 6}},
      {kGadgetImage | kGadgetCaption, kCaptionLeft, true, true, {62, 22}},
      {kGadgetImage | kGadgetCaption, kCaptionRight, true, false, {62, 6}},
      {kGadgetImage | kGadgetCaption, kCaptionBelow, true, true, {46, 35}},
      {kGadgetImage | kGadgetCaption, kCaptionAbove, false, true, {6, 35}},
      {kGadgetCaption, kCaptionLeft, true, true, {46, 19}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GadgetDesiredSize(base, c.textStyle, c.layout, image, caption, c.shrinkWidth, c.shrinkHeight),
              c.expected)
        << c.textStyle << " " << c.layout << " " << c.shrinkWidth << c.shrinkHeight;
}

TEST(GadgetStates, TheBackgroundStateTakesTheLastTrueRule) {
  struct Case {
    bool hot, pressed;
    int button;
    bool disabled;
    // Hot gives 2, pressed or button down gives 3 and disabled gives 4, each overriding the one
    // before. The last row has them all true and ends at 4.
    int state;
  } cases[] = {
      {false, false, kButtonUp, false, 1}, {true, false, kButtonUp, false, 2},
      {true, true, kButtonUp, false, 3},   {false, false, kButtonDown, false, 3},
      {true, false, kButtonIndeterminate, false, 2}, {true, true, kButtonDown, true, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(GadgetBackgroundState(c.hot, c.pressed, c.button, c.disabled), c.state);
}

TEST(GadgetStates, TheImageFaceFollowsTheButtonAndTheFlatStyle) {
  struct Case {
    bool disabled;
    int button;
    bool flat, inside, capture, pressed;
    int state;
    // Only a flat button that is down with the pointer inside shifts its image by a pixel. Capture
    // alone keeps the normal face unshifted.
    TPoint offset;
  } cases[] = {
      {true, kButtonDown, false, false, false, false, kFaceDisabled, {0, 0}},
      {false, kButtonIndeterminate, false, false, false, false, kFaceIndeterminate, {0, 0}},
      {false, kButtonDown, true, true, false, false, kFaceNormal, {1, 1}},
      {false, kButtonDown, true, false, true, false, kFaceNormal, {0, 0}},
      {false, kButtonDown, true, false, false, false, kFaceDown, {0, 0}},
      {false, kButtonDown, false, false, false, true, kFaceNormal, {0, 0}},
      {false, kButtonDown, false, true, false, false, kFaceDown, {0, 0}},
      {false, kButtonUp, false, true, true, true, kFaceNormal, {0, 0}},
  };
  for (const Case& c : cases) {
    ImageFace face = GadgetImageFace(c.disabled, c.button, c.flat, c.inside, c.capture, c.pressed);
    EXPECT_EQ(face.state, c.state);
    EXPECT_EQ(face.offset, c.offset);
  }
  // The disabled flag counts only when the third argument is true; when that is false, even a
  // button that is down gets the normal face.
  EXPECT_EQ(GadgetCaptionState(true, kButtonDown, true), kFaceDisabled);
  EXPECT_EQ(GadgetCaptionState(true, kButtonDown, false), kFaceNormal);
  EXPECT_EQ(GadgetCaptionState(false, kButtonDown, true), kFaceDown);
  EXPECT_EQ(GadgetCaptionState(false, kButtonIndeterminate, true), kFaceIndeterminate);
}

TEST(GadgetGeometry, TheImageIsCentredAndTheWashInsetByTwo) {
  // The spare space is halved in whole numbers: (23 - 16) / 2 = 3.
  EXPECT_EQ(GlyphOrigin(TRect(0, 0, 23, 22), TSize(16, 16)), TPoint(3, 3));
  // An image larger than its face still is centred, so it starts before the face: 10 + (10 - 16) /
  // 2 = 7.
  EXPECT_EQ(GlyphOrigin(TRect(10, 10, 20, 20), TSize(16, 16)), TPoint(7, 7));
  EXPECT_EQ(DownWashRect(TRect(0, 0, 24, 22)), TRect(2, 2, 22, 20));
}

}  // namespace
