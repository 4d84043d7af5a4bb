#pragma once
// The account side's panels in the start-up scene and the menu, added through
// ScenePanels: the intro (disclaimer, two title-card clips, skip buttons, the
// black fade layer) and the sign-in form with its ban panel in "MainLoad";
// the ban guard and the wallet line in "MenuScene".
//
// The intro and the menu's ban panel sit on canvases of their own above the
// scene's: the intro covers the form until it has played, and the ban panel
// covers every panel of the menu, whoever added it. The intro hides the
// scene's "LoadingObjects" (the loading screen's) while it plays, shows them
// when it ends and hands over to the loading screen.
namespace hw {

class GameObject;
class World;

inline constexpr const char* kSignInFormName = "SignInForm";
inline constexpr const char* kWithoutAccountButtonName = "WithoutAccountButton";
inline constexpr const char* kSignInBanPanelName = "SignInBanPanel";
inline constexpr const char* kIntroCanvasName = "IntroCanvas";
inline constexpr const char* kMenuBanGuardName = "MenuBanGuard";
inline constexpr const char* kMenuBanPanelName = "MenuBanPanel";
inline constexpr const char* kWalletLineName = "WalletLine";
inline constexpr const char* kMenuSignInName = "MenuSignIn";
inline constexpr const char* kMenuSignInButtonName = "MenuSignInButton";
/// Sorting orders: the intro above the start-up scene, the ban panel above everything in the menu.
inline constexpr int kIntroSortingOrder = 500;
inline constexpr int kBanPanelSortingOrder = 1000;

/// Adds every panel below to the World's ScenePanels, once however often it is called.
void RegisterAccountPanels(World& world);

void BuildIntroPanel(World& world, GameObject& canvas);
void BuildSignInPanel(World& world, GameObject& canvas);
void BuildMenuBanGuard(World& world, GameObject& canvas);
void BuildWalletLine(World& world, GameObject& canvas);
/// "Войти" beside the wallet line while nobody is signed in, opening a sign-in form in the profile editor's place.
void BuildMenuSignIn(World& world, GameObject& canvas);

}  // namespace hw
