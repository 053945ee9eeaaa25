// The game's message ids, by the names the game's code uses for them. Every
// message is an int id with an int param and a data slot (Message.h); the
// receivers that act on each range are named above its group. Where two
// parts of the game name one id differently, the receiver's name is the
// constant and the other name an alias of the same value.
//
// Ids whose data slot carries a plain integer rather than a pointer (put
// and taken with MessageDataFromInt / MessageDataToInt, never dereferenced):
//   MSG_MISSILE_IN_WATER (20000)      the side's half, side & 1
//   19001                             the side's half, side & 1
//   MSG_ADD_SCORE (21109)             the points
//   MSG_GIVE_WEAPON (21113)           the weapon's entity type id
//   MSG_COLLECT_TITLE_LETTER (24019)  the letter index 0-4
//   MSG_HUD_SHOW_TITLE_LETTER (24023) the letter index 0-4
//   MSG_HUD_SET_HEALTH_MAX (25103), MSG_HUD_SET_HEALTH (25104)  the health
//   MSG_HUD_SET_WINS (25105)          the round wins
//   MSG_HUD_SET_LIVES (25112)         the lives
//   MSG_CREATE_TASK (2000) for the Player Task (1011)  the player index
//
// Ids whose param names an object carry a handle of the kernel's handle
// table (GameObjectValue.h), never a pointer cut to 32 bits.
//
// A name that stands for two ids has a twin with the suffix _2.
// MSG_FE_PLAYER_SETUP stands for 15026-15028 and MSG_FE_SHOW_SCREEN_N for
// 15023-15025 (the first id of each range is the constant).
#pragma once

#include "tasks/FrontendMessageIds.h"

// Tasks: made by the root's task factory, deleted by the root; 2301 and 2302 end a game.
constexpr int MSG_CREATE_TASK = 2000;
constexpr int MSG_DELETE_TASK = 2100;
constexpr int MSG_DELETE_ALL_TASKS = 2200;
constexpr int MSG_PURGE_GAME_ENTITIES = 2301;
constexpr int MSG_GAME_TASKS_GO_AWAY = 2302;

// Timers: acted on by the Timer Task; both are sent, never posted.
constexpr int MSG_ADD_TIMER = 3000;
constexpr int MSG_REMOVE_TIMER = 3500;

// Entities: the root's entity factory and entity list.
constexpr int MSG_CREATE_ENTITY = 4000;
constexpr int MSG_ENTITY_CREATED = 4001;
constexpr int MSG_ENTITY_REMOVED = 4002;
constexpr int MSG_DELETE_ALL_ENTITIES = 4200;
constexpr int MSG_KILL_ENTITIES_OF_TYPE = 4300;

// Sea monster.
constexpr int MSG_SEA_MONSTER_GONE = 7001;

// Water Task: water heights, levels and ripples.
constexpr int MSG_GET_WATER_LEVEL = 8500;
constexpr int MSG_SET_WATER_LEVEL = 8502;
constexpr int MSG_WATER_RIPPLE = 8504;
// The surface height at a point: data {x, z, out y}.
constexpr int MSG_GET_WATER_HEIGHT = 8506;
// A half's wave strength (param the half, data a float), which the Water
// Task keeps; the entities that raise "their half's water target" by these
// ids (the Sailors Delight, the rain cloud) shift it under the alias names.
constexpr int MSG_GET_WAVE_STRENGTH = 8508;
constexpr int MSG_GET_WATER_TARGET = MSG_GET_WAVE_STRENGTH;
constexpr int MSG_SET_WAVE_STRENGTH = 8510;
constexpr int MSG_SET_WATER_TARGET = MSG_SET_WAVE_STRENGTH;
constexpr int MSG_GET_WATER_DEPTH = 8600;

// Raw input changes, sent to every task by the Input Task.
constexpr int MSG_INPUT_RAW_PRESSED = 9600;
constexpr int MSG_KEY_DOWN = MSG_INPUT_RAW_PRESSED;
constexpr int MSG_INPUT_RAW_RELEASED = 9601;
constexpr int MSG_KEY_UP = MSG_INPUT_RAW_RELEASED;

// Particle Task.
constexpr int MSG_SPAWN_PARTICLES = 13000;

// Land Task (14000-14899) and the Player Task's position queries (14400, 14401).
constexpr int MSG_LAND_SPEED_TICK = 14000;
constexpr int MSG_LAND_ADD_ROW = 14100;
constexpr int MSG_LAND_RUMBLE = 14200;
constexpr int MSG_BLOCK_REMOVED = 14300;
constexpr int MSG_BLOCK_LOST = MSG_BLOCK_REMOVED;
constexpr int MSG_GET_PLAYER_POSITION = 14400;
constexpr int MSG_BOAT_HIT_PANIC = 14401;
constexpr int MSG_GET_BLOCK_GRID = 14410;
constexpr int MSG_LAND_RELEASE_CRATES = 14411;
constexpr int MSG_GHOST_CRATES = MSG_LAND_RELEASE_CRATES;
constexpr int MSG_LAND_RECOLOUR_AREA = 14412;
constexpr int MSG_PAINT_BLOCKS = MSG_LAND_RECOLOUR_AREA;
constexpr int MSG_LAND_DESTROY_AREA = 14413;
constexpr int MSG_DESTROY_BLOCKS = MSG_LAND_DESTROY_AREA;
constexpr int MSG_LAND_PURGE_DEAD = 14414;
constexpr int MSG_FORGET_DEAD_BLOCKS = MSG_LAND_PURGE_DEAD;
constexpr int MSG_GET_LAND_GEOMETRY = 14415;
constexpr int MSG_GET_GRID_GEOMETRY = MSG_GET_LAND_GEOMETRY;
constexpr int MSG_START_LEVEL_FILE = 14500;
constexpr int MSG_LAND_LOAD_FILE = 14501;
constexpr int MSG_LOAD_WEAPON_LIST_FILE = 14503;
// The land's next level row of a side wrapped to the level's last row.
constexpr int MSG_LAND_WRAPPED_SIDE0 = 14505;
constexpr int MSG_LAND_WRAPPED_SIDE1 = 14506;
constexpr int MSG_LAND_PAUSE_SIDE0 = 14507;
constexpr int MSG_LAND_PAUSE_SIDE1 = 14508;
constexpr int MSG_LOAD_LEVEL = 14509;
constexpr int MSG_RESTART_LEVEL = 14510;
constexpr int MSG_BLOCK_HIT = 14800;
constexpr int MSG_BLOCK_STRUCK = MSG_BLOCK_HIT;
constexpr int MSG_LAND_RESET = 14899;

// Front end (15000-15204): FrontendMessageIds.h, included above.

// Start and stop of a game.
constexpr int MSG_START_GAME = 15500;
constexpr int MSG_STOP_GAME = 15501;
constexpr int MSG_PICKUP_REMOVED = 15502;
constexpr int MSG_PICKUP_RELEASED = MSG_PICKUP_REMOVED;

// Audio Task: music and sound cues.
constexpr int MSG_MUSIC_GAME_START = 16000;
constexpr int MSG_MUSIC_STOP = 16001;
constexpr int MSG_MUSIC_GAME_PAUSE = 16002;
constexpr int MSG_MUSIC_GAME_RESUME = 16003;
constexpr int MSG_MUSIC_VINDALOO = 16006;
constexpr int MSG_MUSIC_DOUBLE_DAMAGE = 16007;
constexpr int MSG_SOUND_BOAT_SUNK = 16009;
constexpr int MSG_MUSIC_INVISIBLE = 16010;
constexpr int MSG_MUSIC_CONTROLS_REVERSED = 16012;
constexpr int MSG_MUSIC_END_OF_ROUND = 16013;
constexpr int MSG_MUSIC_FIRESTORM = 16014;
constexpr int MSG_MUSIC_WATER_FREEZE = 16016;
constexpr int MSG_MUSIC_SPECIAL_CONDITION_ENDS = 16018;
constexpr int MSG_MUSIC_REPAIR_DOCK_APPEARS = 16019;
constexpr int MSG_SOUND_HEALTH_RESTORED = 16020;
constexpr int MSG_MUSIC_TARGET_DESTROYED = 16022;
constexpr int MSG_MUSIC_CRATE_PICKUP = 16024;
constexpr int MSG_MUSIC_STAR_PICKUP = 16025;
constexpr int MSG_MUSIC_STAR_BLOWS_UP = 16026;
constexpr int MSG_PLAY_MUSIC = 16028;
constexpr int MSG_MUSIC_SET_LEVEL = 16029;
constexpr int MSG_MUSIC_STOP_2 = 16036;
constexpr int MSG_MUSIC_ECLIPSE = 16037;
constexpr int MSG_MUSIC_HAVOC_ON = 16038;
constexpr int MSG_MUSIC_HAVOC_MODE_ON = MSG_MUSIC_HAVOC_ON;
constexpr int MSG_MUSIC_HAVOC_OFF = 16039;
constexpr int MSG_MUSIC_HAVOC_MODE_OFF = MSG_MUSIC_HAVOC_OFF;
constexpr int MSG_MUSIC_GROOVE_LOW = 16040;
constexpr int MSG_MUSIC_GROOVE_MED_LOW = 16041;
constexpr int MSG_MUSIC_GROOVE_MED = 16042;
constexpr int MSG_MUSIC_GROOVE_MED_HI = 16043;
constexpr int MSG_MUSIC_GROOVE_HIGH = 16044;
constexpr int MSG_MUSIC_READY = 16050;
constexpr int MSG_MUSIC_UNLOAD_ALL = 16052;

// Player controls, posted by control bindings.
constexpr int MSG_INPUT_RIGHT_PRESSED = 17000;
constexpr int MSG_INPUT_RIGHT_RELEASED = 17001;
constexpr int MSG_INPUT_LEFT_PRESSED = 17002;
constexpr int MSG_INPUT_LEFT_RELEASED = 17003;
constexpr int MSG_INPUT_UP_PRESSED = 17004;
constexpr int MSG_INPUT_UP_RELEASED = 17005;
constexpr int MSG_INPUT_DOWN_PRESSED = 17006;
constexpr int MSG_INPUT_DOWN_RELEASED = 17007;
constexpr int MSG_INPUT_FIRE_PRESSED = 17008;
constexpr int MSG_INPUT_FIRE_RELEASED = 17009;
constexpr int MSG_INPUT_SWAP_PRESSED = 17012;
constexpr int MSG_INPUT_SWAP_RELEASED = 17013;
constexpr int MSG_INPUT_START_PRESSED = 17014;

// Input Task requests (all sent).
constexpr int MSG_INPUT_BIND_CONTROL = 17100;
constexpr int MSG_INPUT_UNBIND_CONTROL = 17101;
constexpr int MSG_INPUT_DISABLE_OWNER = 17102;
constexpr int MSG_INPUT_DISABLE_BINDINGS = MSG_INPUT_DISABLE_OWNER;
constexpr int MSG_INPUT_ENABLE_OWNER = 17103;
constexpr int MSG_INPUT_ENABLE_BINDINGS = MSG_INPUT_ENABLE_OWNER;
constexpr int MSG_INPUT_REGISTER_KEY_SEQUENCE = 17104;
constexpr int MSG_INPUT_UNREGISTER_KEY_SEQUENCE = 17105;
constexpr int MSG_INPUT_GET_KEY_STATE = 17106;
constexpr int MSG_INPUT_GET_CONTROL_NAME = 17107;
constexpr int MSG_INPUT_FIND_CONFLICT_OWNER = 17108;
constexpr int MSG_INPUT_ESCAPE_PRESSED = 17109;
constexpr int MSG_INPUT_ESCAPE = MSG_INPUT_ESCAPE_PRESSED;
constexpr int MSG_INPUT_HAS_CONFLICT = 17110;
constexpr int MSG_INPUT_COUNT_INPUT_USES = 17111;
constexpr int MSG_INPUT_COUNT_CONTROL_USERS = MSG_INPUT_COUNT_INPUT_USES;
constexpr int MSG_INPUT_GET_INPUT_NAME = 17112;
constexpr int MSG_INPUT_SET_CONTROLLER_CHECKSTATE = 17113;
constexpr int MSG_INPUT_CONTROLLER_CHECK_OFF = 17114;
constexpr int MSG_INPUT_CONTROLLER_CHECK_ON = 17115;
constexpr int MSG_INPUT_SET_VIBRATION_FLAG = 17116;
constexpr int MSG_INPUT_ADD_RUMBLE = 17118;
constexpr int MSG_INPUT_FEEDBACK = MSG_INPUT_ADD_RUMBLE;

// Debug and cheat displays.
constexpr int MSG_DEBUG_NEXT_BACKDROP = 17200;
constexpr int MSG_DEBUG_TOGGLE_PROFILING = 17900;
constexpr int MSG_DEBUG_AI_GAUGES = 17901;
constexpr int MSG_DEBUG_AI_OPEN_BLOCKS = 17902;
constexpr int MSG_DEBUG_AI_PREDICTED_TRAJECTORIES = 17903;
constexpr int MSG_DEBUG_AI_TRAJECTORY_CALCULATIONS = 17904;
constexpr int MSG_DEBUG_AI_STACK = 17905;
constexpr int MSG_DEBUG_AI_DECISIONS = 17906;
constexpr int MSG_DEBUG_AI_TARGETS = 17907;
constexpr int MSG_DEBUG_AI_SAFE_ZONES = 17908;
constexpr int MSG_DEBUG_AI_CURRENT_ACTIVITIES = 17909;
constexpr int MSG_TOGGLE_BUILD_TEXT = 17910;

// Pickups and water events.
constexpr int MSG_PICKUP_FLOAT_TIMER = 18000;
constexpr int MSG_CRATE_NO_WEAPON = 18002;
// Sealife Task: a creature of the type in param for the side that data
// names (null side 0, not null side 1).
constexpr int MSG_SPAWN_SEALIFE = 19000;
constexpr int MSG_MISSILE_IN_WATER = 20000;
// Water Task: the sea rebuilt with param sides (1, else 2), a side lowered,
// the front-end sea, the waters back at z = 0, the front-end sea hidden.
constexpr int MSG_WATER_SET_SIDES = 20001;
constexpr int MSG_LOWER_WATER = 20002;
constexpr int MSG_WATER_FRONT_END = 20003;
constexpr int MSG_WATER_REPLACE = 20004;
constexpr int MSG_WATER_HIDE = 20005;

// Game events of players, weapons and game logic.
constexpr int MSG_OUT_OF_LIVES = 21000;
constexpr int MSG_BOAT_SUNK = 21001;
constexpr int MSG_HIDE_PLAYER = 21004;
constexpr int MSG_SHOW_PLAYER = 21005;
constexpr int MSG_VOICE_LAUGH = 21006;
constexpr int MSG_SEA_MONSTER_GRAB = 21008;
constexpr int MSG_GET_SEA_MONSTER_POSITION = 21009;
constexpr int MSG_SEA_MONSTER_LET_GO = 21010;
constexpr int MSG_RELEASED_OFF = 21011;
constexpr int MSG_RELEASED_ON = 21012;
constexpr int MSG_END_OF_GAME_CLEANUP = 21013;
constexpr int MSG_SHIELD_ON = 21014;
constexpr int MSG_SHIELD_OFF = 21015;
constexpr int MSG_VOICE_OPPONENT_SUNK = 21017;
constexpr int MSG_PLAY_IDLE_SOUND = 21018;
constexpr int MSG_FISH_ATTRACT = 21100;
constexpr int MSG_FISH_ATTRACT_END = 21101;
constexpr int MSG_SCORE_PASSED_10000 = 21102;
constexpr int MSG_SCORE_PASSED_50000 = 21103;
constexpr int MSG_SCORE_PASSED_100000 = 21104;
constexpr int MSG_CRATE_COLLECTED = 21105;
constexpr int MSG_STAR_COLLECTED = 21106;
constexpr int MSG_BOAT_DAMAGED = 21107;
constexpr int MSG_FISH_FOOD_LANDED = 21108;
constexpr int MSG_ADD_SCORE = 21109;
constexpr int MSG_WEAPON_USED = 21110;
constexpr int MSG_ADD_MISSILE = 21111;
constexpr int MSG_REMOVE_MISSILE = 21112;
constexpr int MSG_GIVE_WEAPON = 21113;
constexpr int MSG_VOICE_PAIN = 21114;
constexpr int MSG_SPEED_UP_ON = 21115;
constexpr int MSG_SPEED_UP_OFF = 21116;
constexpr int MSG_DAMAGE_FACTOR_ON = 21117;
constexpr int MSG_DAMAGE_FACTOR_OFF = 21118;
constexpr int MSG_GET_DAMAGE_FACTOR = 21119;
constexpr int MSG_STOW_WEAPON = 21120;
constexpr int MSG_BOAT_DAMAGE = 21121;
constexpr int MSG_VOICE_DAMAGED_BY_SELF = 21122;
constexpr int MSG_VOICE_DAMAGED_BY_OPPONENT = 21123;
constexpr int MSG_FIRING_OFF = 21124;
constexpr int MSG_FIRING_ON = 21125;
constexpr int MSG_JUST_FIRING_OFF = 21126;
constexpr int MSG_MOVING_ON = 21127;
constexpr int MSG_CLEAR_PLAYER_INPUT = 21128;

// Game-mode counters of the Game Logic Task.
constexpr int MSG_GME_ACTIVATE_MODE = 22000;
constexpr int MSG_RESET_COUNTER_SIDE0 = 22001;
constexpr int MSG_RESET_COUNTER_SIDE1 = 22002;
constexpr int MSG_ADD_TO_COUNTER_SIDE0 = 22003;
constexpr int MSG_ADD_TO_COUNTER_SIDE1 = 22004;
constexpr int MSG_SET_COUNTER_SIDE0 = 22006;
constexpr int MSG_SET_COUNTER_SIDE1 = 22007;

// Game-mode events.
constexpr int MSG_GME_CREATE_TEXT = 23000;
constexpr int MSG_GME_WIN_CONDITION = 23001;
constexpr int MSG_GME_SET_LAND_SPEED = 23002;
constexpr int MSG_GME_DETONATE_BLOCK = 23003;
constexpr int MSG_GME_CHANGE_WATER_HEIGHT = 23004;
constexpr int MSG_GME_SPAWN_IN_BLOCK = 23008;
constexpr int MSG_GME_SET_BLOCK_COLOUR = 23009;
constexpr int MSG_GME_OPEN_DIVIDER = 23010;
constexpr int MSG_GME_CREATE_TIMER = 23012;
constexpr int MSG_GME_DELETE_TIMER = 23013;
constexpr int MSG_GME_RESTART_ROUND = 23014;
constexpr int MSG_GME_SET_LIVES = 23015;
constexpr int MSG_GME_GET_BLOCK_POSITION = 23016;
constexpr int MSG_GME_SET_START_LINES = 23017;
constexpr int MSG_GME_GAME_OVER = 23019;
constexpr int MSG_GME_LOSE_CONDITION = 23020;
constexpr int MSG_GME_CLOSE_DIVIDER = 23021;
// The Wiper Task: cover the screen with the word, then send the message in
// param (its other requests are its own constants).
constexpr int MSG_WIPE_WORD_THEN_SEND = 23022;
constexpr int MSG_GAME_STARTED = 23023;
constexpr int MSG_GME_GET_BLOCK_COLOUR = 23025;
constexpr int MSG_GME_CREATE_ICON = 23026;
constexpr int MSG_GME_SET_HIGHSCORE_TABLE = 23027;
constexpr int MSG_GME_SET_SCORE = 23028;
constexpr int MSG_GME_INCREMENT_SCORE = 23029;
constexpr int MSG_FREEZE_SCORES = 23030;
constexpr int MSG_GME_DEACTIVATE_SCORE = 23031;
constexpr int MSG_GME_ACTIVATE_SCORE = 23032;
constexpr int MSG_GME_CREATE_SCORE = 23033;
constexpr int MSG_GME_SET_BLOCK_Y_SCALE = 23034;
constexpr int MSG_GME_QUAKE_NO = 23035;
constexpr int MSG_GME_QUAKE_YES = 23036;
constexpr int MSG_FE_START_NEXT_GAME = 23037;
constexpr int MSG_GME_CREATE_POPUP_TEXT = 23038;
constexpr int MSG_GME_YELLOW_COMBO_DONE = 23111;
constexpr int MSG_GME_ORANGE_COMBO_DONE = 23115;
constexpr int MSG_GME_SET_GD_FLOAT = 23116;
constexpr int MSG_GME_SET_GD_INT = 23118;
constexpr int MSG_GME_CLEAR_BLOCKS = 23119;
constexpr int MSG_GME_SET_BOAT_POSITION = 23120;
constexpr int MSG_GME_UNLOCK_GAME_MODE = 23121;
constexpr int MSG_GME_UNLOCK_CHARACTER = 23122;
constexpr int MSG_GME_PAUSE_LAND_LEFT = 23123;
constexpr int MSG_GME_PAUSE_LAND_RIGHT = 23124;
constexpr int MSG_GME_UNPAUSE_LAND_LEFT = 23125;
constexpr int MSG_GME_UNPAUSE_LAND_RIGHT = 23126;
constexpr int MSG_GME_LOAD_WEAPON_LIST = 23127;
constexpr int MSG_GME_SET_NEXT_GAME_MODE = 23128;
constexpr int MSG_GME_SET_BACKDROP = 23129;
constexpr int MSG_GME_START_BRIEFING = 23130;
constexpr int MSG_GME_END_BRIEFING = 23131;
constexpr int MSG_GME_ENABLE_STAR_JINGLE = 23132;
constexpr int MSG_GME_DISABLE_STAR_JINGLE = 23133;
constexpr int MSG_GME_RANDOM_WEAPONS = 23134;
constexpr int MSG_GME_CLEAR_PROJECTILES = 23135;
constexpr int MSG_GME_EMPTY_SPECIAL_WEAPONS = 23136;
constexpr int MSG_GME_RELEASE_PROGRAMS = 23137;
constexpr int MSG_GME_DONT_COLLECT_STARS = 23138;
constexpr int MSG_GME_UNLOCK_COLOURS = 23139;
constexpr int MSG_GME_LOCK_COLOURS = 23140;

// World effects: weather, side freeze, sea life, bonus mode.
constexpr int MSG_GET_BOAT_TYPE = 24000;
constexpr int MSG_GET_BOAT_ROTATION = 24001;
constexpr int MSG_WEATHER_ENDED = 24003;
constexpr int MSG_START_WEATHER = 24004;
constexpr int MSG_IS_WEATHER_ACTIVE = 24005;
constexpr int MSG_IS_SEA_MONSTER_ACTIVE = 24006;
constexpr int MSG_REVERSE_CONTROLS_ON = 24007;
constexpr int MSG_REVERSE_CONTROLS_OFF = 24008;
constexpr int MSG_FREEZE_SIDE = 24010;
constexpr int MSG_UNFREEZE_SIDE = 24011;
constexpr int MSG_RESTORE_BOAT_HEALTH = 24012;
constexpr int MSG_PIRANHAS_ON = 24013;
constexpr int MSG_PIRANHAS_OFF = 24014;
constexpr int MSG_FISH_GONE = 24015;
constexpr int MSG_START_SEA_MONSTER = 24017;
constexpr int MSG_COLLECT_TITLE_LETTER = 24019;
constexpr int MSG_TITLE_LETTER = MSG_COLLECT_TITLE_LETTER;
constexpr int MSG_HAVOC_MODE_START = 24020;
constexpr int MSG_HAVOC_MODE_STARTED = MSG_HAVOC_MODE_START;
constexpr int MSG_HAVOC_MODE_END = 24022;
constexpr int MSG_HAVOC_MODE_ENDED = MSG_HAVOC_MODE_END;
constexpr int MSG_HUD_SHOW_TITLE_LETTER = 24023;
constexpr int MSG_LIGHT_HAVOC_LETTER = MSG_HUD_SHOW_TITLE_LETTER;
constexpr int MSG_GET_WEATHER_KIND = 24024;
constexpr int MSG_LIGHTNING_CLOUD_ON = 24025;
constexpr int MSG_LIGHTNING_CLOUD_OFF = 24026;

// Hud Task and the queries around it.
constexpr int MSG_HUD_RESET = 25102;
constexpr int MSG_HUD_SET_HEALTH_MAX = 25103;
constexpr int MSG_HUD_MAX_HEALTH = MSG_HUD_SET_HEALTH_MAX;
constexpr int MSG_HUD_SET_HEALTH = 25104;
constexpr int MSG_HUD_HEALTH = MSG_HUD_SET_HEALTH;
constexpr int MSG_HUD_SET_WINS = 25105;
constexpr int MSG_HUD_STORE_SCORE = 25111;
constexpr int MSG_HUD_SET_LIVES = 25112;
constexpr int MSG_HUD_LIVES = MSG_HUD_SET_LIVES;
constexpr int MSG_GET_HAVOC_MODE_SIDES = 25113;
constexpr int MSG_UNLOCK_ALL_CHARACTERS = 25114;
constexpr int MSG_UNLOCK_ALL_GAME_MODES = 25115;
constexpr int MSG_KILL_PARACHUTES_OF_SIDE = 25116;
constexpr int MSG_HUD_READY = 25117;
constexpr int MSG_GET_FRONT_END_SCREEN = 25118;
constexpr int MSG_HUD_ADD_WIN = 25119;
constexpr int MSG_HUD_WEAPON_UPDATE = 25120;
constexpr int MSG_WEAPON_HUD_UPDATE = MSG_HUD_WEAPON_UPDATE;
constexpr int MSG_HUD_RESET_TITLE_LETTERS = 25121;
constexpr int MSG_RESET_HAVOC_LETTERS = MSG_HUD_RESET_TITLE_LETTERS;
// Water Task: every wave of both waters cleared (a debug key).
constexpr int MSG_WATER_CLEAR_WAVES = 25999;

// Round flow.
constexpr int MSG_END_OF_ROUND = 26000;
// Water Task: both waters back at the default level with the current
// gradient (sent when a backdrop is applied and when a round restarts).
constexpr int MSG_WATER_RESET_LEVEL = 26004;
constexpr int MSG_BOAT_PULLED_UNDER = 26005;
constexpr int MSG_RESET_PLAYER_INPUT = 26006;
constexpr int MSG_GET_DIVIDER_STATUS = 26007;
constexpr int MSG_START_HAVOC_MODE = 26008;
constexpr int MSG_GET_SEALIFE_COUNT = 26009;
// Sealife Task: whether piranhas are on for the half in param (a byte out).
constexpr int MSG_GET_PIRANHA_FLAG = 26010;
constexpr int MSG_REVERSE_CONTROLS_ENDING = 26011;
constexpr int MSG_DAMAGE_FACTOR_ENDING = 26012;
constexpr int MSG_FREEZE_ENDING = 26013;
constexpr int MSG_SPEED_UP_ENDING = 26014;
constexpr int MSG_IS_FROZEN = 26015;
constexpr int MSG_CAN_GRAB_BOAT = 26016;
constexpr int MSG_FE_UNBLOCK_INPUT = 26030;
constexpr int MSG_FE_BLOCK_INPUT = 26031;
// The Wiper Task: cover the screen without the word, then send the message
// in param.
constexpr int MSG_WIPE_THEN_SEND = 26033;
constexpr int MSG_IS_BOAT_SINKING = 26040;
constexpr int MSG_FE_LEAVE_FOR_GAME = 26041;
constexpr int MSG_FE_ASK_QUIT_PROGRAM = 26057;
constexpr int MSG_FE_DIALOG_BROADCAST = 26058;
constexpr int MSG_DIVIDER_CLOSING = 26062;
constexpr int MSG_DIVIDER_OPENING = 26063;
