// The front end's message ids (15000-15204, 27003-27006 and the ends of a
// game it is sent), by the names the front end's code uses for them.
// MessageIds.h includes this header, so every game source sees them; the
// front end's notices that other tasks send in a round's flow
// (MSG_FE_UNBLOCK_INPUT 26030, MSG_FE_BLOCK_INPUT 26031,
// MSG_FE_LEAVE_FOR_GAME 26041, MSG_FE_ASK_QUIT_PROGRAM 26057,
// MSG_FE_DIALOG_BROADCAST 26058) stay in MessageIds.h's round-flow group.
//
// Screen ids and message ids are one number space: sending or posting a
// screen's id as a message id requests that screen (FrontendTask). The
// screen requests that have no name of their own are listed by number in
// FrontendTask.
//
// Data slots: MSG_BUTTON_GONE, MSG_FE_RELEASE_WIDGET, MSG_FE_SET_FOCUS_WIDGET
// and MSG_FE_FOCUS_WIDGET carry a widget (Button*); a posted
// MSG_BUTTON_GONE arrives after its widget has been deleted, so its
// receiver compares the pointer and never reads through it. The queries
// (MSG_FE_QUERY_*, MSG_GET_FRONT_END_SCREEN) carry the address of the
// answer.
#pragma once

// Widgets.
constexpr int MSG_BUTTON_GONE = 15000;
constexpr int MSG_BUTTON_SELECTED = 15001;

// Screen requests, front-end settings and game set-up.
constexpr int MSG_FE_SHOW_TITLE = 15005;
constexpr int MSG_FE_CLEAR = 15006;
constexpr int MSG_FE_NEW_TYPE1_GAME = 15012;
// The second id that answers the screen query (see MSG_FE_QUERY_SCREEN).
constexpr int MSG_FE_QUERY_SCREEN_2 = 15016;
constexpr int MSG_FE_NEW_TYPE3_GAME = 15022;
constexpr int MSG_FE_SHOW_SCREEN_N = 15023;
constexpr int MSG_FE_PLAYER_SETUP = 15026;
constexpr int MSG_FE_PREV_CHARACTER = 15029;
constexpr int MSG_FE_NEXT_CHARACTER = 15030;
constexpr int MSG_FE_CHARACTER_CHOSEN = 15031;
constexpr int MSG_FE_SHOW_DEBUG_MENU = 15032;
constexpr int MSG_FE_PAUSE = 15037;
constexpr int MSG_FE_RESUME = 15038;
constexpr int MSG_FE_SET_SOUND_FLAG = 15039;
constexpr int MSG_FE_SET_SFX_VOLUME = 15040;
constexpr int MSG_FE_SET_MUSIC_VOLUME = 15041;
constexpr int MSG_FE_ENTRY_ADD_CHAR = 15042;
constexpr int MSG_FE_ENTRY_DELETE = 15043;
constexpr int MSG_FE_ENTRY_DONE = 15044;
constexpr int MSG_FE_RELEASE_WIDGET = 15045;
constexpr int MSG_FE_SHOW_CREDITS = 15046;
constexpr int MSG_FE_SHOW_ATTRACT = 15047;
constexpr int MSG_FE_AFTER_GAME = 15048;
constexpr int MSG_FE_SCREEN_WITH_PARAM = 15049;
constexpr int MSG_FE_QUIT_GAME = 15050;
constexpr int MSG_FE_CONTROLS_ACCEPT = 15052;
constexpr int MSG_FE_CONTROLS_CANCEL = 15053;
constexpr int MSG_FE_SET_CHAR_OPTION = 15054;
constexpr int MSG_FE_TEST_JINGLE = 15059;
constexpr int MSG_FE_SHOW_MAP = 15060;
constexpr int MSG_FE_LEAVE_TO_GAME = 15061;
constexpr int MSG_FE_MODE_CHOSEN = 15063;
constexpr int MSG_FE_MODE_PAGE_UP = 15064;
constexpr int MSG_FE_MODE_PAGE_DOWN = 15065;
constexpr int MSG_FE_ASK_QUIT_TO_MENU = 15067;
constexpr int MSG_FE_DIALOG_ANSWER = 15068;
constexpr int MSG_FE_DIALOG_INPUT = 15070;
constexpr int MSG_FE_QUERY_ACTIVE = 15071;
constexpr int MSG_FE_QUERY_SCREEN = 15072;
// Routed as menu input: a dialog's answer (MSG_FE_DIALOG_ANSWER resent) and
// the campaign map's half-way signal; the second is a dialog's too.
constexpr int MSG_FE_ROUTED_INPUT = 15075;
constexpr int MSG_FE_ROUTED_INPUT_2 = 15076;
constexpr int MSG_FE_ASK_QUIT_GAME = 15077;
constexpr int MSG_FE_CONTROLLER_LOST = 15078;
constexpr int MSG_FE_SET_CONTROL_SCHEME = 15079;
constexpr int MSG_FE_NEW_TYPE2_GAME = 15080;
constexpr int MSG_FE_LEAVE_TO_GAME_2 = 15082;
constexpr int MSG_FE_SET_OPTION_1000201 = 15083;
constexpr int MSG_FE_START_MISSION = 15084;
constexpr int MSG_FE_MISSION_PAGE_UP = 15085;
constexpr int MSG_FE_MISSION_PAGE_DOWN = 15086;
constexpr int MSG_FE_SET_PLAYER_TAG = 15090;
constexpr int MSG_FE_SET_ROUNDS = 15091;
constexpr int MSG_FE_SET_GAME_PARAM = 15092;
constexpr int MSG_FE_QUIT = 15094;
constexpr int MSG_FE_BACK_FROM_TITLE = 15095;
constexpr int MSG_FE_LANGUAGE_CHOSEN = 15097;
constexpr int MSG_FE_RELOAD_TEXT_DATA = 15098;
constexpr int MSG_GAME_DATA_RELOADED = MSG_FE_RELOAD_TEXT_DATA;
constexpr int MSG_FE_SET_FOCUS_WIDGET = 15099;
constexpr int MSG_FE_NEW_TYPE3_CPU_GAME = 15100;
constexpr int MSG_FE_NEW_TYPE3_PAIR_GAME = 15101;
constexpr int MSG_RESET_ROUND_STATE = 15106;
constexpr int MSG_FE_QUIT_TO_MAP = 15107;
constexpr int MSG_FE_FOCUS_WIDGET = 15109;
constexpr int MSG_FE_BROADCAST_SET_VISIBLE = 15110;
constexpr int MSG_FE_ASK_LOAD_DEFAULTS = 15111;
constexpr int MSG_FE_CONTROLLER_DIALOG_DONE = 15113;
constexpr int MSG_FE_APPLY_SCREEN_OFFSET = 15114;
constexpr int MSG_FE_ASK_REPLAY = 15115;
constexpr int MSG_FE_BACK_TO_TITLE = 15117;
constexpr int MSG_FE_RESUME_INPUT = 15118;
constexpr int MSG_FE_QUERY_SELECT_SOUND = 15119;
constexpr int MSG_FE_ENABLE_PLAYER_INPUT = 15121;
constexpr int MSG_FE_SHOW_DEMO_SCREEN = 15123;
constexpr int MSG_FE_BROADCAST_CHAR_FLAG = 15197;
constexpr int MSG_FE_SET_VIBRATION_TEXT = 15199;
constexpr int MSG_FE_REFRESH_MAPPER = 15200;
constexpr int MSG_FE_LOAD_DEFAULT_SCORES = 15201;
constexpr int MSG_FE_ASK_LOAD_DEFAULT_SAVE = 15202;
constexpr int MSG_FE_LOAD_DEFAULT_SAVE = 15203;
constexpr int MSG_FE_SET_MUSIC_FLAG = 15204;

// Menu controls of the Input Task that only the front end takes: a second
// select-like press (counted only once the front end has run an update)
// and the screen-position reset.
constexpr int MSG_INPUT_ALT_SELECT_PRESSED = 17010;
constexpr int MSG_INPUT_RESET_PRESSED = 17121;
// To the Wiper Task: hold the panels' setting until the next uncover.
constexpr int MSG_WIPER_HOLD_PANELS = 17120;

// The ends of a game, sent through a wipe by the Game Logic Task: the
// post-game clean-up, then the map (15060), the match result (15018), the
// title (15005) or the route-completed screen (15105).
constexpr int MSG_FE_END_GAME_TO_MAP = 26056;
constexpr int MSG_FE_END_GAME_TO_RESULT = 26059;
constexpr int MSG_FE_END_GAME_TO_TITLE = 26060;
constexpr int MSG_FE_END_GAME_TO_ROUTE_DONE = 26061;

// Front-end queries and switches.
constexpr int MSG_FE_SELECT_SOUND_OFF = 27003;
constexpr int MSG_FE_SELECT_SOUND_ON = 27004;
// Escape turned into menu input while the select sound is on.
constexpr int MSG_FE_ESCAPE_INPUT = 27005;
constexpr int MSG_FE_QUERY_DIALOG = 27006;
