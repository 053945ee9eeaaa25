/*
 * Holds the settings the next StubEntity copies when it is constructed.
 */
#include "GameTestSupport.h"

StubEntityConfig StubEntity::c_next;
