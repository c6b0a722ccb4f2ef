#pragma once
// The native side of the binding assembly (managed/): internal calls for the framework and
// engine classes the script uses. Registered once per process, before any script runs.

#include <string>

// GameLogger, AppConst, HotFixMgr, LogCat.
void RegisterFrameworkBindings();
// NativeObjects' proxy table, Object, SceneObject, Component, Transform, Time.
void RegisterEngineBindings();
// Tweens and Tweener: the tweening library with script getters, setters and callbacks.
void RegisterTweenBindings();
// ResMgr and the asset classes.
void RegisterResourceBindings();
// TweenClip, TweenClipCurve and their AnimationCurve, read from ".anim" assets.
void RegisterTweenClipBindings();
// NativeCallback: framework callbacks the script invokes.
void RegisterActionBindings();
// DelegateConvertor's registry lookup.
void RegisterDelegateBindings();
// FoodItem's fields and its lookup by a script predicate.
void RegisterFoodItemBindings();
// ComponentInstance<T>.instance and PrefabBinder.GetObj.
void RegisterComponentBindings();
// LanguageMgr and I18N.
void RegisterI18NBindings();
// AudioMgr: every operation of the audio service and the table's rows.
void RegisterAudioBindings();
// VersionMgr: the app and resource versions and their comparison.
void RegisterVersionBindings();
// Texture2D, Sprite, Image, RawImage, Button, ParticleSystem, SpriteManager, GameIconSO,
// ParticleManager and its pool and timer, AnimationEventTrigger, EffPlayer, ScreenCapture.
void RegisterSpriteBindings();
// ScrollRect, ScrollRectBase, MainUIScrollRectInsideCtrl, ScrollRectEx, PageView.
void RegisterPagingBindings();
// Views: the loop scroll list with a script item filler and the script's data.
void RegisterUiLoopBindings();
// GlobalObjs, the guide masks, NewGuide and TapColMgr; Canvas lookup.
void RegisterUiGuideBindings();
// The delegate adaptors and convertors of the script contract, in their registration order.
void RegisterScriptDelegates();
// UGUITool, UIEventListener, the value controls and the small widgets (Drag, the prize wheel,
// CameraCol, InputUtils).
void RegisterUiBindingBindings();
// Graphic, Text's layout members, Selectable, Button.onClick, the value controls'
// onValueChanged, RectTransform, and the hierarchy members of Transform and SceneObject.
void RegisterUiControlsBindings();
// ClientNet: connect, send table requests, the connection's states and answers.
void RegisterNetBindings();
// The game server ("HOST:PORT") the script connects to; empty for none.
void SetScriptGameServer(std::string hostPort);
