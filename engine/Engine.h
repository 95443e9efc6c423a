// Every public header of the engine.
#pragma once

#include "engine/ActionManager.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/ClipNode.h"
#include "engine/Director.h"
#include "engine/DrawList.h"
#include "engine/EditBox.h"
#include "engine/Geometry.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Node.h"
#include "engine/ParticleSystem.h"
#include "engine/ProgressTimer.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/TextInputHost.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"
#if __has_include("engine/Texture2D.h")
#include "engine/Texture2D.h"
#endif
#if __has_include("engine/TextureCache.h")
#include "engine/TextureCache.h"
#endif
#if __has_include("engine/SpriteFrame.h")
#include "engine/SpriteFrame.h"
#endif
#if __has_include("engine/SpriteFrameCache.h")
#include "engine/SpriteFrameCache.h"
#endif
#if __has_include("engine/FileUtils.h")
#include "engine/FileUtils.h"
#endif
#if __has_include("engine/FontResolver.h")
#include "engine/FontResolver.h"
#endif
#if __has_include("engine/UserDefault.h")
#include "engine/UserDefault.h"
#endif
#if __has_include("engine/HttpClient.h")
#include "engine/HttpClient.h"
#endif
#if __has_include("engine/Application.h")
#include "engine/Application.h"
#endif
#if __has_include("engine/Image.h")
#include "engine/Image.h"
#endif
#if __has_include("engine/Log.h")
#include "engine/Log.h"
#endif
