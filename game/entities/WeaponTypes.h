// The weapon entity type ids by family, as the character's weapon handling
// tells them apart: the weapon list's type of each family, then the crate
// types in red, green, purple, orange, yellow.
#pragma once

inline bool IsBazookaType(int type) { return type == 1302 || (type >= 1625 && type <= 1629); }
inline bool IsShotgunType(int type) { return type == 1304 || (type >= 1632 && type <= 1636); }
inline bool IsGrenadeType(int type) { return type == 1305 || (type >= 1639 && type <= 1643); }
inline bool IsDynamiteType(int type) { return type == 1307 || (type >= 1646 && type <= 1650); }
inline bool IsLaserType(int type) { return type == 1623; }
