// The entity factory's table and what the game root knows of entity
// families: the entity type ids that MSG_CREATE_ENTITY can make, with the
// class each names and the argument its constructor gets, and the colour
// rule of the coloured weapon ids. The classes come from the entity, weapon
// and front-end families, which register from their own files:
//
// - a creator per type id (it allocates through BaseEntity's operator new
//   and constructs the class with the argument):
//     const EntityRegistration c_boats({1110, 1211, 1212}, &MakeBoat, &BoatSide);
// - a side reader per type id, for the types whose side the root asks
//   (side freeze, the waters of each side, parachutes by side);
// - hooks of the bases: the missiles' detonate operation (the root calls it
//   on MSG_GME_CLEAR_PROJECTILES), the weapons' SetColour and the crate-
//   weapon flag setter (the factory's colour rule).
//
// Registering a creator, side reader or hook where one is set replaces it
// and gives the previous one back, so a test can put a stand-in in place and
// restore it. An id of the table whose family is not registered yet makes
// nothing (the root logs it once per id); an id outside the table makes
// nothing silently.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

class BaseEntity;

using EntityCreator = BaseEntity* (*)(int argument);
// The side of an entity as its family keeps it: 0/1 for the half of the
// field (water, fish, buoy, mine), or the side field of a character, boat,
// sea monster or parachute (a player index; its low bit is the half).
using EntitySideReader = int (*)(const BaseEntity* entity);
using EntityHook = void (*)(BaseEntity* entity);
using WeaponColourHook = void (*)(BaseEntity* weapon, int colour);

struct EntityTypeInfo {
  int typeId;
  const char* className;
  int argument;      // the constructor's argument (model id, character id, fish kind, flag), or 0
  int colour;        // the colour the factory sets right after construction, or -1 for none
  bool crateWeapon;  // the factory also sets the weapon's crate-weapon flag
};

class EntityRegistry {
 public:
  static constexpr int kNoColour = -1;

  // The row of a type id, or null.
  static const EntityTypeInfo* Find(int typeId);
  // Every row, in type-id order.
  static const EntityTypeInfo* GetTypes(size_t* count);

  // Replace and return the previous one; an id outside the table registers
  // nothing and returns null.
  static EntityCreator Register(int typeId, EntityCreator creator);
  static EntityCreator GetCreator(int typeId);
  // Side readers take any 14-bit type id; others register nothing.
  static EntitySideReader RegisterSideReader(int typeId, EntitySideReader reader);
  static EntitySideReader GetSideReader(int typeId);

  static EntityHook SetDetonateHook(EntityHook hook);
  static EntityHook GetDetonateHook();
  static WeaponColourHook SetWeaponColourHook(WeaponColourHook hook);
  static WeaponColourHook GetWeaponColourHook();
  static EntityHook SetCrateWeaponHook(EntityHook hook);
  static EntityHook GetCrateWeaponHook();
};

// Registers a family's creator (and side reader) for its type ids while the
// program loads.
struct EntityRegistration {
  EntityRegistration(std::initializer_list<int> typeIds, EntityCreator creator,
                     EntitySideReader sideReader = nullptr);
};
