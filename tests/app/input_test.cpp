/*
 * Plays scripted or injected input into a window fixture and checks what the engine makes of it.
 * Frames turn the input into a state and a press counter for each code, a pointer position, cursor
 * visibility and window events. A test sets up its input, steps frames and then reads the
 * runtime's state, so the frame count before a check decides the expected number. Dropped files
 * are passed straight to the event handler, and the drag test works on a bare pixel array without
 * a window.
 */
#include <gtest/gtest.h>

#include "display/window_fixture.h"
#include "platform/text_encoding.h"
#include "script/system_variables.h"

namespace tamsel::test {
namespace {

// One expectation: after `frame` frames in total, input code `code` has this state counter and
// this press counter. A positive state counts frames held, a negative one frames released.
struct Expect {
  int frame;
  int code;
  int64_t state;
  int64_t presses;
};

// Runs a script and checks input codes after the named frames (in frame order).
void checkScript(const std::string& text, const std::vector<Expect>& expects) {
  WindowFixture f;
  f.script(text);
  int frame = 0;
  for (const Expect& e : expects) {
    // Frames only run forward, so entries that share a frame are all checked against the same
    // sample, and an entry with a smaller frame than its predecessor would be checked too late.
    while (frame < e.frame) {
      f.frame();
      ++frame;
    }
    SCOPED_TRACE("frame " + std::to_string(e.frame) + ", code " + std::to_string(e.code));
    EXPECT_EQ(f.input().stateCounter[e.code], e.state);
    EXPECT_EQ(f.input().pressCounter[e.code], e.presses);
  }
}

// Code 65 is never touched and reaches -6 after six frames, which shows that a press of 13 does
// not disturb the other counters.
TEST(InputStates, KeysCountFramesHeldAndReleased) {
  // Never pressed: -1, -2, ...; a press is 1 with one more press; a release is -1.
  checkScript("3 key 13 down\n5 key 13 up\n",
              {{1, 13, -1, 0}, {2, 13, -2, 0}, {3, 13, 1, 1}, {4, 13, 2, 1}, {5, 13, -1, 1}, {6, 13, -2, 1},
               {6, 65, -6, 0}});
}

// Both events of each pair fall in frame 2. The press still has to show as 1 for that frame, with
// the release put off to frame 3, or a quick tap would be lost to the game. Key 160 drives code 16
// as well as its own.
TEST(InputStates, ATapBetweenTwoSamplesIsDownInOneAndReleasedInTheNext) {
  checkScript("2 key 65 down\n2 key 65 up\n2 button left down\n2 button left up\n2 key 160 down\n2 key 160 up\n",
              {{1, 65, -1, 0}, {2, 65, 1, 1}, {2, 1, 1, 1}, {2, 16, 1, 1}, {2, 160, 1, 1},
               {3, 65, -1, 1}, {3, 1, -1, 1}, {3, 16, -1, 1}});
}

// Code 0 counts as held while at least one key is down. Releasing 65 in frame 3 leaves 66 held, so
// the count goes on to 3 with a single press, and only frame 4 turns it to -1.
TEST(InputStates, AnyKeyCodeFollowsSeveralKeys) {
  checkScript("1 key 65 down\n2 key 66 down\n3 key 65 up\n4 key 66 up\n",
              {{1, 0, 1, 1}, {2, 0, 2, 1}, {3, 0, 3, 1}, {4, 0, -1, 1}});
}

// Code 0 must ignore such a key too: it reads -3 after three frames, as if nothing had been
// pressed.
TEST(InputStates, KeysOutsideTheSampledSetNeverStep) {
  // 20 (Caps Lock) is not among the sampled keys; it stays as it was at start.
  checkScript("1 key 20 down\n", {{3, 20, 0, 0}, {3, 0, -3, 0}});
}

// The wheel has no release event, so its code is down for one frame: 6 reads 1 in frame 4 and -1
// in frame 5. The overridden forward step leaves code 5 at -4 with no press. Movement acts the
// same way on code 7.
TEST(InputStates, MouseButtonsAndTheWheel) {
  // Forward then backward in one frame leaves only the backward code down.
  checkScript("2 button left down\n3 button left up\n4 wheel forward\n4 wheel backward\n6 mouse 10 10\n",
              {{2, 1, 1, 1}, {3, 1, -1, 1}, {4, 6, 1, 1}, {4, 5, -4, 0}, {5, 6, -1, 1}, {6, 7, 1, 1}, {7, 7, -1, 1}});
}

TEST(InputStates, KeyboardPollingOffKeepsTheCounters) {
  WindowFixture f;
  f.script("1 key 13 down\n");
  f.frames(2);
  // With polling off the counters freeze: three more frames leave 13 and code 0 at 2, neither
  // counted on nor released.
  f.input().keyboardPolling = 0;
  f.frames(3);
  EXPECT_EQ(f.input().stateCounter[13], 2);
  EXPECT_EQ(f.input().stateCounter[0], 2);
  EXPECT_EQ(f.input().pressCounter[13], 1);
}

TEST(InputStates, JoystickCentreIsExactAndPollingStartsOff) {
  WindowFixture f;
  InjectedInput axes;
  axes.kind = InjectedInputKind::JoystickAxes;
  axes.code = 1;
  axes.x = 0x7FFF;
  // One below the centre value 0x7FFF, the smallest deflection there is, so a dead zone of any
  // size would fail the test.
  axes.y = 0x7FFE;
  f.inject(axes);
  InjectedInput buttons;
  buttons.kind = InjectedInputKind::JoystickButtons;
  buttons.code = 1;
  // Bit 31 is the highest button bit. Buttons follow the four directions, so it is read at offset
  // 4 + 31 in the joystick's block of codes.
  buttons.buttons = 1u << 31;
  f.inject(buttons);
  const int base = kJoystickCodeBase + kJoystickCodesEach * 1;
  f.frame();
  // Zero rather than a negative count: codes that are not polled are not stepped at all.
  EXPECT_EQ(f.input().stateCounter[base], 0) << "joystick polling starts off";

  f.input().joystickPolling = 1;
  f.frame();
  EXPECT_EQ(f.input().stateCounter[base + 0], 1) << "0x7FFE is already up";
  EXPECT_EQ(f.input().stateCounter[base + 1], -1);
  EXPECT_EQ(f.input().stateCounter[base + 2], -1) << "0x7FFF is no direction";
  EXPECT_EQ(f.input().stateCounter[base + 3], -1);
  EXPECT_EQ(f.input().stateCounter[base + 4 + 31], 1);
  EXPECT_EQ(f.input().stateCounter[kJoystickCodeBase + 4], -1) << "an idle slot reads released";
}

// The press in frame 2 happens at x = -500 and is ignored. The one in frame 5 starts inside, so it
// counts 1 there and 2 in frame 6, although the pointer has left by then.
TEST(InputStates, APressFarOutsideTheWindowIsNotSeen) {
  WindowFixture f;
  f.script("1 mouse -500 10\n2 button left down\n4 button left up\n4 mouse 10 10\n5 button left down\n"
           "6 mouse -500 10\n");
  f.frames(3);
  EXPECT_LT(f.input().stateCounter[1], 0);
  f.frames(3);
  EXPECT_EQ(f.input().stateCounter[1], 2) << "a hold that began inside goes on outside";
}

TEST(InputSnapshot, PointerIsInGameScreenCoordinatesThroughTheLetterbox) {
  WindowFixture f;
  f.runtime().settings.keepDesktopResolution = true;
  setScreenMode(f.runtime(), 1);
  f.frame();
  f.script("1 mouse 400 300\n2 mouse 0 0\n");
  // The presenter sets the offsets; here they follow from the fitted size directly.
  f.display().letterboxX = (f.display().targetWidth - f.display().presentWidth) / 2;
  f.frame();
  // A reference, so the checks after the second frame see the updated position.
  const DisplayWindow& w = f.display().windows[0];
  EXPECT_EQ(w.mouseX, 400);
  EXPECT_EQ(w.mouseY, 300);
  EXPECT_FALSE(w.outside);
  f.frame();
  EXPECT_EQ(w.mouseX, 0);
  EXPECT_EQ(w.mouseY, 0);
}

TEST(InputSnapshot, PointerPositionsNearTheIntegerLimitsAreClampedFarOutside) {
  WindowFixture f;
  f.frame();
  f.script("1 mouse 2147483647 -2147483647\n");
  f.frame();
  const DisplayWindow& w = f.display().windows[0];
  EXPECT_TRUE(w.outside);
  // Clamping must keep the side the pointer is on: x stays at or beyond the right edge and y stays
  // negative, both within 16777216 of zero.
  EXPECT_GE(w.mouseX, w.width);
  EXPECT_LE(w.mouseX, 1 << 24);
  EXPECT_LT(w.mouseY, 0);
  EXPECT_GE(w.mouseY, -(1 << 24));
}

TEST(InputSnapshot, NoActiveWindowReleasesEverything) {
  WindowFixture f;
  f.script("1 key 13 down\n");
  f.frame();
  // The script never releases key 13, so the -1 below comes from the loss of the active window
  // alone.
  f.display().windows[0].active = 0;
  f.frame();
  EXPECT_EQ(f.input().stateCounter[13], -1);
  EXPECT_EQ(f.display().activeWindow, -1);
}

TEST(CursorHiding, HidesAfterTheDelayOfKeyboardUseAndMovementRevealsIt) {
  WindowFixture f;
  f.script("1 key 13 down\n2 key 13 up\n");
  const uint32_t start = headlessClock(f.rt->platform);
  bool hidden = false;
  while (!hidden) {
    f.frame();
    hidden = !headlessCursorShown(f.rt->platform);
    // Ends the test if the cursor never hides; the loop has no other bound.
    ASSERT_LT(f.rt->app.frameNumber, 400u);
  }
  const uint32_t elapsed = headlessClock(f.rt->platform) - start;
  // Hiding is noticed only at a frame, so the elapsed time may pass the 2500 delay by a little,
  // here up to 50.
  EXPECT_GE(elapsed, 2500u);
  EXPECT_LE(elapsed, 2550u);

  InjectedInput move;
  move.kind = InjectedInputKind::Pointer;
  move.x = 20;
  move.y = 20;
  f.inject(move);
  f.frame();
  EXPECT_TRUE(headlessCursorShown(f.rt->platform));
  EXPECT_EQ(f.display().windows[0].hideTimerRunning, 0);
}

TEST(WindowEvents, KeysAltCombinationsAndMenuCommand) {
  WindowFixture f;
  // Key 18 stays down from frame 3 on, so key 13 in frame 4 arrives as Alt+Enter. No system key
  // may replace the 65 in `lastKeyCode`.
  f.script("1 key 65 down\n2 key 121 down\n3 key 18 down\n3 key 8 down\n4 key 13 down\n");
  f.frame();
  EXPECT_EQ(f.input().lastKeyCode, 65);
  f.frame();
  EXPECT_EQ(f.input().lastKeyCode, 65) << "F10 is a system key";
  f.frame();
  EXPECT_EQ(f.input().lastKeyCode, 65) << "Alt is a system key";
  EXPECT_EQ(f.input().lastMenuCommand, kWindowSizeResetCommand) << "Alt+Backspace";
  f.frame();
  EXPECT_TRUE(f.display().fullScreen) << "Alt+Enter";
  EXPECT_EQ(f.input().lastKeyCode, 65);
}

TEST(WindowEvents, DroppedFilesReplaceTheLastDrop) {
  WindowFixture f;
  for (const char* name : {"/tmp/first.png", "/tmp/二.txt"}) {
    PlatformEvent e;
    e.kind = PlatformEventKind::FileDropped;
    e.text = name;
    handleWindowEvent(f.runtime(), e);
  }
  // The names of one drop gather until this event. The next file after it begins a new list, so
  // the later drop leaves one name, not three.
  PlatformEvent done;
  done.kind = PlatformEventKind::DropComplete;
  handleWindowEvent(f.runtime(), done);
  ASSERT_EQ(f.input().droppedFiles.size(), 2u);
  EXPECT_EQ(f.input().droppedFiles[1], sjis("/tmp/二.txt"));

  PlatformEvent drop;
  drop.kind = PlatformEventKind::FileDropped;
  // The prefix and the letters fill 5 + 255 = 260 bytes. The last character needs two more in
  // Shift-JIS and is left out whole, never cut in half.
  drop.text = "/tmp/" + std::string(255, 'a') + "二";  // the character would end past byte 260
  handleWindowEvent(f.runtime(), drop);
  handleWindowEvent(f.runtime(), done);
  ASSERT_EQ(f.input().droppedFiles.size(), 1u);
  EXPECT_EQ(f.input().droppedFiles[0].size(), 260u);
  EXPECT_EQ(f.input().droppedFiles[0].back(), 'a');
}

TEST(InputVariables, ScriptsReadAndOverwriteTheStatesAndLatches) {
  WindowFixture f;
  Runtime& rt = f.runtime();
  f.input().joystickPolling = 1;
  InjectedInput pad;
  pad.kind = InjectedInputKind::JoystickButtons;
  pad.code = 2;
  pad.buttons = 1u << 5;
  f.inject(pad);
  f.script("1 key 13 down\n1 button right down\n2 close\n");
  f.frames(2);
  EXPECT_EQ(readSystemInteger(rt, 109, 13), 2);
  EXPECT_EQ(readSystemInteger(rt, 109, 0), 0) << "element 0 is not an input code here";
  EXPECT_EQ(readSystemInteger(rt, 110, 0), 13);
  EXPECT_EQ(readSystemInteger(rt, 111, 0), 2);
  EXPECT_EQ(readSystemInteger(rt, 84, 0), 1) << "close box reported";
  // Button elements are joystick times 32 plus button: bit 5 of joystick 2 is element 2 * 32 + 5 =
  // 69.
  EXPECT_EQ(readSystemInteger(rt, 245, 2 * 32 + 5), 2);
  EXPECT_EQ(readSystemInteger(rt, 379, 2 * 32 + 5), 1);
  EXPECT_EQ(readSystemInteger(rt, 241, 2), -2);
  EXPECT_EQ(readSystemInteger(rt, 241, 16), 0) << "no joystick 16";
  // The three reads below go through this map entry and give the state, the press count and the
  // code of key 13.
  rt.script.compiled.inputCodeMap[3] = 13;  // the command definitions map entry 3 to Enter
  EXPECT_EQ(readSystemInteger(rt, 112 + 3, 0), 2);
  EXPECT_EQ(readSystemInteger(rt, 246 + 3, 0), 1);
  EXPECT_EQ(readSystemInteger(rt, 380 + 3, 0), 13);

  EXPECT_EQ(storeSystemInteger(rt, 109, 13, 100), 0);
  EXPECT_EQ(storeSystemInteger(rt, 84, 0, 0), 0);
  // Key 13 is still held, so counting goes on from the stored 100 to 101. The cleared close report
  // stays 0, as no new close request comes.
  f.frame();
  EXPECT_EQ(f.input().stateCounter[13], 101);
  EXPECT_EQ(readSystemInteger(rt, 84, 0), 0);

  for (const char* name : {"/a.png", "/b.png"}) {
    PlatformEvent e;
    e.kind = PlatformEventKind::FileDropped;
    e.text = name;
    handleWindowEvent(rt, e);
  }
  PlatformEvent done;
  done.kind = PlatformEventKind::DropComplete;
  handleWindowEvent(rt, done);
  char text[300];
  EXPECT_EQ(readSystemInteger(rt, 15, 0), 2);
  readSystemText(rt, 14, 1, text, sizeof text);
  EXPECT_STREQ(text, "/b.png");
  // Storing 0 in the count empties the list, so element 1 then reads as an empty text.
  EXPECT_EQ(storeSystemInteger(rt, 15, 0, 0), 0);
  EXPECT_EQ(readSystemText(rt, 14, 1, text, sizeof text), 0u);
}

TEST(DragArea, OnlyNonBlackPixelsOfTheLayerDrag) {
  // A 4 x 2 layer at (2, 1): the pixel at (1, 0) of the layer is black with alpha.
  // Points are first held to the layer's size as window coordinates, so (3, 2) does
  // not drag although it lies on a coloured pixel of the layer.
  uint8_t pixels[4 * 2 * 4] = {};
  // Gives all eight pixels a colour in their first byte; pixel 1 then loses it and gets only a
  // fourth byte of 255.
  for (int i = 0; i < 8; ++i) pixels[i * 4] = 10;
  pixels[1 * 4] = 0;
  pixels[1 * 4 + 3] = 255;
  PixelView layer{pixels, 4, 2, 16, 2, 1};
  // Window point (2, 1) is layer pixel (0, 0) and drags; (3, 1) is the black pixel (1, 0). (5, 1)
  // would be the coloured pixel (3, 0), but 5 is not below the layer width of 4.
  const struct {
    int x, y;
    bool drags;
  } cases[] = {{2, 1, true}, {3, 1, false}, {1, 1, false}, {3, 2, false}, {5, 1, false}, {2, 3, false}, {-1, 1, false}};
  for (const auto& c : cases) EXPECT_EQ(dragTest(layer, c.x, c.y), c.drags) << c.x << "," << c.y;
}

}  // namespace
}  // namespace tamsel::test
