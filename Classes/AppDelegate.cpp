#include "AppDelegate.h"

#include "Ad.h"
#include "Extension/ExSound.h"
#include "Helper.h"
#include "MainScene.h"
#include "Native.h"
#include "SaveData.h"
#include "engine/asset/FileUtils.h"
#include "engine/asset/SpriteFrameCache.h"
#include "engine/asset/TextureCache.h"
#include "engine/asset/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/GLView.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"
#include "neko_deployment.h"

using namespace engine;

namespace {
int g_launchLanguage = -1;

const char* const kAtlasesJa[] = {"texture/tp_main.dat",   "texture/tp_game.dat", "texture/tp_stage.dat",
                                  "texture/tp_option.dat", "texture/tp_shop.dat", "texture/tp_gacha.dat",
                                  "texture/tp_other.dat",  nullptr};
const char* const kAtlasesSp[] = {"texture/tp_sp_main.dat",   "texture/tp_sp_game.dat", "texture/tp_sp_stage.dat",
                                  "texture/tp_sp_option.dat", "texture/tp_sp_shop.dat", "texture/tp_sp_gacha.dat",
                                  "texture/tp_sp_other.dat",  nullptr};
const char* const kAtlasesEn[] = {"texture/tp_en_main.dat",   "texture/tp_en_game.dat", "texture/tp_en_stage.dat",
                                  "texture/tp_en_option.dat", "texture/tp_en_shop.dat", "texture/tp_en_gacha.dat",
                                  "texture/tp_en_other.dat",  nullptr};
// The file layer keeps these pointers for the life of the process.
const char kScrambleExtension[] = ".dat";

// The launch picture: the application icon drawn on the launch backdrop. A
// plain BMP, read before the scramble settings exist and without the picture
// library.
const char kLaunchPicture[] = "texture/launch.bmp";
const Color4B kLaunchBackdrop(255, 226, 191, 255);
constexpr float kLaunchFade = 0.25f;

// What the player sees while the atlases, the save and the title are
// prepared: the backdrop and the icon, nothing that needs a font or an atlas.
Scene* createLaunchScene() {
  Scene* scene = Scene::create();
  const Size visible = Director::getInstance()->getVisibleSize();
  const Vec2 origin = Director::getInstance()->getVisibleOrigin();
  LayerColor* backdrop = LayerColor::create(kLaunchBackdrop, visible.width + 2, visible.height + 2);
  backdrop->setPosition(origin.x - 1, origin.y - 1);
  scene->addChild(backdrop);
  if (Sprite* icon = Sprite::create(kLaunchPicture)) {
    icon->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2 + 60);
    scene->addChild(icon);
  } else {
    NEKO_LOGW("launch picture \"%s\" missing; the launch frame shows the backdrop only", kLaunchPicture);
  }
  return scene;
}
}  // namespace

const char* const* AppDelegate::atlasesForLanguage(int code) {
  if (code == 5) return kAtlasesSp;
  if (code == 9) return kAtlasesJa;
  return kAtlasesEn;
}

int AppDelegate::getLaunchLanguage() { return g_launchLanguage; }

bool AppDelegate::usesFixedWidth(float w, float h) { return w > 0 && h / w > 1.5f; }

void AppDelegate::initGLContextAttrs() {
  GLContextAttrs attrs;
  attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
  attrs.depthBits = 24;
  attrs.stencilBits = 8;
  GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
  auto* director = Director::getInstance();
  GLView* view = director->getOpenGLView();
  if (!view) {
    view = GLView::create("ネコミチ");
    director->setOpenGLView(view);
  }
  director->setAnimationInterval(1.0 / 60.0);
  const Size frame = view->getFrameSize();
  view->setDesignResolutionSize(1080, 1620, usesFixedWidth(frame.width, frame.height)
                                                 ? ResolutionPolicy::FIXED_WIDTH
                                                 : ResolutionPolicy::FIXED_HEIGHT);

  // Show the launch frame first and do the heavy part on the next frame, so
  // the window has a picture at once instead of staying blank while the
  // atlases, the save and the title are prepared.
  // Sound opens once the title is up (see startGame): SDL_mixer, its codec
  // libraries and the device would otherwise hold the first screens back.
  ExSound::getInstance()->deferAudio();
  Scene* launch = createLaunchScene();
  director->runWithScene(launch);
  launch->scheduleOnce(
      [](float) {
        if (!startGame()) {
          NEKO_LOGE("the root layer could not be built");
          Director::getInstance()->end();
        }
      },
      0.0f, "start");
  return true;
}

bool AppDelegate::startGame() {
  auto* director = Director::getInstance();
  Ad::preProcess();
  Helper::initRand();

  auto* files = FileUtils::getInstance();
  files->setEncryptExtension(kScrambleExtension);
  files->setEncryptKey(neko::deployment::kSCRAMBLE_KEY);

  auto* frames = SpriteFrameCache::getInstance();
  for (const char* const* atlas = atlasesForLanguage(Helper::getCurrentLanguage()); *atlas; ++atlas)
    frames->addSpriteFramesWithFile(*atlas);
  frames->addSpriteFramesWithFile("texture/tp_thumbnail.dat");
  g_launchLanguage = Helper::getCurrentLanguage();
  // The title's page of the main atlas inflates on a worker while the save
  // is read and the screens are built.
  if (SpriteFrame* box = frames->getSpriteFrameByName("ui_top_box.png"))
    if (Texture2D* page = box->getTexture()) page->prefetch();

  Native::connectSaveData();
  SaveData::load();
  ExSound::getInstance()->setBackgroundMusicVolume(static_cast<float>(SaveData::getVolumeBGM()) / 100.0f);
  ExSound::getInstance()->setEffectVolume(static_cast<float>(SaveData::getVolumeSE()) / 100.0f);

  Scene* scene = Scene::create();
  MainScene* root = MainScene::create();
  if (!root) return false;
  scene->addChild(root);
  director->replaceScene(TransitionCrossFade::create(kLaunchFade, scene));
  // The launch sprite keeps its picture for the fade; nothing needs it after.
  TextureCache::getInstance()->removeTextureForKey(kLaunchPicture);
  // This frame's present is the first with the title in it (the cross-fade
  // starts now): sound opens right after it, and the title's tune, asked for
  // by the root layer above, starts then.
  director->afterNextPresent([] {
    markMoment("title");
    ExSound::getInstance()->openAudio();
  });
  return true;
}

void AppDelegate::applicationDidEnterBackground() {
  Director::getInstance()->stopAnimation();
  ExSound::getInstance()->pause();
}

void AppDelegate::applicationWillEnterForeground() {
  Director::getInstance()->startAnimation();
  ExSound::getInstance()->resume();
  // A video that never reported back counts as declined once we are back.
  Ad::getInstance()->onEnterForeground();
  // A language change while away needs the other atlases: end, and the next
  // start loads them.
  if (Helper::getCurrentLanguage() != g_launchLanguage) Director::getInstance()->end();
}
