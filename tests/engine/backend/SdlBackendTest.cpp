// The window backend's input, driven with SDL events pushed into its queue
// on SDL's offscreen video driver: what becomes a touch (and where, in
// design units), what is ignored, what reaches the keys, and the window's
// life (minimise, quit).
#include <SDL.h>
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define NEKO_LSAN_OFF() __lsan_disable()
#define NEKO_LSAN_ON() __lsan_enable()
#else
#define NEKO_LSAN_OFF()
#define NEKO_LSAN_ON()
#endif

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/asset/FileUtils.h"
#include "engine/backend/Backend.h"
#include "engine/backend/ScriptDriver.h"
#include "engine/base/Application.h"
#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/GameController.h"

namespace engine {
namespace {

struct RecordingApp : Application {
  int background = 0, foreground = 0;
  bool applicationDidFinishLaunching() override { return true; }
  void applicationDidEnterBackground() override { ++background; }
  void applicationWillEnterForeground() override { ++foreground; }
};

class SdlBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The video driver's own one-time allocations (shared objects SDL
    // opens at run time) are no leak of ours.
    NEKO_LSAN_OFF();
    if (const char* v = std::getenv("SDL_VIDEODRIVER")) oldDriver = v;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Director::getInstance()->resetForTests();
    ASSERT_EQ(SDL_Init(0), 0);
    backend.reset(createSdlBackend());
    ASSERT_NE(backend, nullptr);
    RunOptions o;
    o.width = 540;
    o.height = 960;
    o.sizeGiven = true;
    if (!backend->init(o)) GTEST_SKIP() << "no offscreen video driver here: " << SDL_GetError();
    Director* d = Director::getInstance();
    d->setOpenGLView(GLView::createWithRect("test", Rect(0, 0, 540, 960)));
    d->getOpenGLView()->setDesignResolutionSize(1080, 1920, ResolutionPolicy::SHOW_ALL);
    auto* touches = EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [this](Touch* t, Event*) {
      log.push_back({'b', t->getLocation()});
      return true;
    };
    touches->onTouchMoved = [this](Touch* t, Event*) { log.push_back({'m', t->getLocation()}); };
    touches->onTouchEnded = [this](Touch* t, Event*) { log.push_back({'e', t->getLocation()}); };
    touches->onTouchCancelled = [this](Touch* t, Event*) { log.push_back({'c', t->getLocation()}); };
    d->getEventDispatcher()->addEventListenerWithFixedPriority(touches, 1);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](EventKeyboard::KeyCode k, Event*) { pressed.push_back(k); };
    d->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1);
  }
  void TearDown() override {
    Director::getInstance()->getEventDispatcher()->removeAllEventListeners();
    if (backend) backend->shutdown();
    backend.reset();
    Director::getInstance()->resetForTests();
    SDL_Quit();
    if (oldDriver.empty()) unsetenv("SDL_VIDEODRIVER");
    else setenv("SDL_VIDEODRIVER", oldDriver.c_str(), 1);
    NEKO_LSAN_ON();
  }
  Uint32 windowId() const {
    for (Uint32 id = 1; id < 8; ++id)
      if (SDL_GetWindowFromID(id)) return id;
    return 0;
  }
  void button(Uint32 type, Uint8 which, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = windowId();
    e.button.button = which;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  void motion(int x, int y, Uint32 state, int xrel = 0, int yrel = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId();
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    e.motion.state = state;
    SDL_PushEvent(&e);
  }
  // A virtual controller (SDL's own) plugged in and opened by the backend;
  // -1 where SDL has none.
  int attachPad(SDL_Joystick*& stick) {
    const int index = engine::attachVirtualController("test pad");
    if (index < 0) return -1;
    backend->pollInput(app);  // the controller arrives and is opened
    stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    return stick ? index : -1;
  }
  void padButton(SDL_Joystick* stick, int b, Uint8 state) {
    SDL_JoystickSetVirtualButton(stick, b, state);
    SDL_JoystickUpdate();
    backend->pollInput(app);
  }
  InputDevice lastInput() const { return Director::getInstance()->getEventDispatcher()->getLastInput(); }
  void keyDown(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = windowId();
    e.key.keysym.sym = k;
    SDL_PushEvent(&e);
  }
  void windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId();
    e.window.event = what;
    SDL_PushEvent(&e);
  }

  struct Seen {
    char kind;
    Vec2 at;
  };
  std::string oldDriver;
  std::unique_ptr<Backend> backend;
  RecordingApp app;
  std::vector<Seen> log;
  std::vector<EventKeyboard::KeyCode> pressed;
};

TEST_F(SdlBackendTest, TheLeftButtonIsTheTouchAtTheDesignPointAndNothingElseIs) {
  motion(100, 100, 0);                        // bare motion
  button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10);
  button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 10, 10);
  button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 270, 480);  // the window's middle
  motion(280, 470, SDL_BUTTON_LMASK);
  button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 0, 960);      // its bottom left corner
  EXPECT_TRUE(backend->pollInput(app));
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].kind, 'b');
  EXPECT_NEAR(log[0].at.x, 540, 1);  // a 540 x 960 window shows the 1080 x 1920 design at half size
  EXPECT_NEAR(log[0].at.y, 960, 1);
  EXPECT_EQ(log[1].kind, 'm');
  EXPECT_NEAR(log[1].at.x, 560, 1);
  EXPECT_NEAR(log[1].at.y, 980, 1);
  EXPECT_EQ(log[2].kind, 'e');
  EXPECT_NEAR(log[2].at.x, 0, 1);
  EXPECT_NEAR(log[2].at.y, 0, 1);
}

TEST_F(SdlBackendTest, KeysReachTheGameButFullScreenStaysWithTheWindow) {
  keyDown(SDLK_F11);
  {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = windowId();
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.mod = KMOD_LALT;  // Alt+Enter: full screen too
    SDL_PushEvent(&e);
  }
  keyDown(SDLK_ESCAPE);
  keyDown(SDLK_RETURN);
  keyDown(SDLK_PAGEDOWN);
  EXPECT_TRUE(backend->pollInput(app));
  EXPECT_EQ(pressed, (std::vector<EventKeyboard::KeyCode>{EventKeyboard::KeyCode::KEY_ESCAPE,
                                                          EventKeyboard::KeyCode::KEY_ENTER,
                                                          EventKeyboard::KeyCode::KEY_PG_DOWN}));
}

TEST_F(SdlBackendTest, AMinimiseCancelsATouchAndGoesToTheBackgroundOnce) {
  button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100);
  windowEvent(SDL_WINDOWEVENT_MINIMIZED);
  windowEvent(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_TRUE(backend->pollInput(app));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].kind, 'c');
  EXPECT_EQ(app.background, 1);
  windowEvent(SDL_WINDOWEVENT_RESTORED);
  EXPECT_TRUE(backend->pollInput(app));
  EXPECT_EQ(app.foreground, 1);
}

// A controller plays like the keyboard: a virtual one (SDL's own) is plugged
// in, its buttons and stick come out as the keys the game knows.
TEST_F(SdlBackendTest, AControllerIsTheKeyboard) {
  const int index = engine::attachVirtualController("test pad");
  if (index < 0) GTEST_SKIP() << "no virtual joystick: " << SDL_GetError();
  EXPECT_TRUE(backend->pollInput(app));  // the controller arrives and is opened
  SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_NE(stick, nullptr);
  using K = EventKeyboard::KeyCode;
  const std::pair<int, K> buttons[] = {{SDL_CONTROLLER_BUTTON_A, K::KEY_ENTER},
                                       {SDL_CONTROLLER_BUTTON_B, K::KEY_ESCAPE},
                                       {SDL_CONTROLLER_BUTTON_X, K::KEY_Z},
                                       {SDL_CONTROLLER_BUTTON_Y, K::KEY_H},
                                       {SDL_CONTROLLER_BUTTON_START, K::KEY_S},
                                       {SDL_CONTROLLER_BUTTON_DPAD_LEFT, K::KEY_LEFT_ARROW},
                                       {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, K::KEY_E}};
  for (const auto& [b, key] : buttons) {
    pressed.clear();
    SDL_JoystickSetVirtualButton(stick, b, SDL_PRESSED);
    SDL_JoystickUpdate();
    EXPECT_TRUE(backend->pollInput(app));
    SDL_JoystickSetVirtualButton(stick, b, SDL_RELEASED);
    SDL_JoystickUpdate();
    EXPECT_TRUE(backend->pollInput(app));
    EXPECT_EQ(pressed, std::vector<K>{key}) << "button " << b;
  }
  pressed.clear();
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, 30000);  // pushed down
  SDL_JoystickUpdate();
  EXPECT_TRUE(backend->pollInput(app));
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, 31000);  // held: no second arrow
  SDL_JoystickUpdate();
  EXPECT_TRUE(backend->pollInput(app));
  EXPECT_EQ(pressed, std::vector<K>{K::KEY_DOWN_ARROW});
  SDL_JoystickDetachVirtual(index);
  EXPECT_TRUE(backend->pollInput(app));
}

// The real device path and the script's `pad` meet in one mapping: every
// button of a plugged-in controller comes out as keyForControllerButton()
// says (nothing for the buttons the game leaves alone), marked as the
// controller's; a key after it is the keyboard's.
TEST_F(SdlBackendTest, EveryControllerButtonGoesThroughTheSharedMapping) {
  SDL_Joystick* stick = nullptr;
  const int index = attachPad(stick);
  if (index < 0) GTEST_SKIP() << "no virtual joystick: " << SDL_GetError();
  using K = EventKeyboard::KeyCode;
  int mapped = 0;
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
    pressed.clear();
    keyDown(SDLK_TAB);  // the keyboard first, so the controller must take over
    backend->pollInput(app);
    ASSERT_EQ(lastInput(), InputDevice::KEYBOARD);
    pressed.clear();
    padButton(stick, b, SDL_PRESSED);
    padButton(stick, b, SDL_RELEASED);
    const K want = keyForControllerButton(b);
    if (want == K::KEY_NONE) {
      EXPECT_TRUE(pressed.empty()) << "button " << b;
      EXPECT_EQ(lastInput(), InputDevice::KEYBOARD) << "button " << b;
      continue;
    }
    ++mapped;
    EXPECT_EQ(pressed, std::vector<K>{want}) << "button " << b;
    EXPECT_EQ(lastInput(), InputDevice::CONTROLLER) << "button " << b;
  }
  EXPECT_EQ(mapped, 11);  // d-pad, A B X Y, Start and the two shoulders
  SDL_JoystickDetachVirtual(index);
  backend->pollInput(app);
}

// In a window a script's `pad` is pressed on SDL's virtual controller and
// comes back as that device's events. A slow frame runs two script steps
// (the press, then the release) before the window next polls: the press
// must still arrive, once, as the controller's.
TEST_F(SdlBackendTest, AScriptsPadPressComesThroughTheDeviceEvenOnASlowFrame) {
  std::vector<ScriptCommand> cmds;
  std::string err;
  ASSERT_TRUE(ScriptDriver::parse("pad a\npad dpleft\n", cmds, err)) << err;
  ScriptDriver d;
  d.setCommands(cmds);
  auto noShots = [](const std::string&) { return true; };
  ASSERT_TRUE(d.beginFrame(noShots));  // a down
  ASSERT_TRUE(d.beginFrame(noShots));  // a up, before any poll
  if (SDL_NumJoysticks() == 0) GTEST_SKIP() << "no virtual joystick: " << SDL_GetError();
  EXPECT_TRUE(pressed.empty()) << "the press went round the device";
  backend->pollInput(app);
  using K = EventKeyboard::KeyCode;
  EXPECT_EQ(pressed, std::vector<K>{K::KEY_ENTER});
  EXPECT_EQ(lastInput(), InputDevice::CONTROLLER);
  pressed.clear();
  ASSERT_TRUE(d.beginFrame(noShots));  // dpleft down, polled, then up
  backend->pollInput(app);
  ASSERT_TRUE(d.beginFrame(noShots));
  backend->pollInput(app);
  EXPECT_EQ(pressed, std::vector<K>{K::KEY_LEFT_ARROW});
}

// The mouse moved with no button down says the player points again, but
// only once it has really travelled: a window's appearing under the cursor
// or a nudge of the desk gives a few pixels.
TEST_F(SdlBackendTest, AMouseMoveIsPointingAgainOnceItTravels) {
  keyDown(SDLK_DOWN);
  backend->pollInput(app);
  ASSERT_EQ(lastInput(), InputDevice::KEYBOARD);
  motion(101, 100, 0, 1, 0);
  motion(102, 102, 0, 1, 2);
  backend->pollInput(app);
  EXPECT_EQ(lastInput(), InputDevice::KEYBOARD) << "3 px is no move";
  motion(106, 104, 0, 4, 2);
  backend->pollInput(app);
  EXPECT_EQ(lastInput(), InputDevice::POINTER);
  EXPECT_TRUE(log.empty()) << "a move with no button held is no touch";
  // A key starts the count again.
  keyDown(SDLK_DOWN);
  motion(110, 104, 0, 4, 0);
  backend->pollInput(app);
  EXPECT_EQ(lastInput(), InputDevice::KEYBOARD);
}

// Without --size the window remembers where it was, how big and whether it
// was full screen, in the data folder.
TEST_F(SdlBackendTest, TheWindowComesBackWhereAndAsBigAsItWas) {
  backend->shutdown();
  const std::string dir = ::testing::TempDir() + "neko_window_" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(dir);
  FileUtils::getInstance()->setWritablePath(dir);
  RunOptions o;  // no --size
  backend.reset(createSdlBackend());
  ASSERT_TRUE(backend->init(o));
  SDL_Window* w = SDL_GetWindowFromID(windowId());
  ASSERT_NE(w, nullptr);
  SDL_SetWindowSize(w, 400, 700);
  backend->pollInput(app);
  backend->shutdown();
  std::ifstream in(dir + "window.txt");
  int x = 0, y = 0, width = 0, height = 0, fs = 1;
  ASSERT_TRUE(in >> x >> y >> width >> height >> fs);
  EXPECT_EQ(width, 400);
  EXPECT_EQ(height, 700);
  EXPECT_EQ(fs, 0);

  backend.reset(createSdlBackend());
  ASSERT_TRUE(backend->init(o));
  int gotW = 0, gotH = 0;
  SDL_GetWindowSize(SDL_GetWindowFromID(windowId()), &gotW, &gotH);
  EXPECT_EQ(gotW, 400);
  EXPECT_EQ(gotH, 700);
  std::filesystem::remove_all(dir);
}

TEST_F(SdlBackendTest, QuitEndsTheLoop) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  EXPECT_FALSE(backend->pollInput(app));
}

}  // namespace
}  // namespace engine
