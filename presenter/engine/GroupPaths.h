// Group paths: a group written as the ids that lead to it, from the innermost
// outward, joined by ':' ("3:12" is member 3 of the top-level group 12). A
// path that begins with 'N' names the top level.
#pragma once

#include <string>
#include <string_view>

class CRPInstancGrp;

// The path of a live group: its id, then the ids of the groups enclosing it.
// Empty for the top level (null).
std::string GroupPathOf(const CRPInstancGrp* group);

// Resolves an absolute path: the last id in the global id table, each
// earlier one a member of the group the rest names; every step must be a
// group instance. False when the path names no group (group is left null);
// a path beginning with 'N' is the top level (true, null).
bool ResolveGroupPath(std::string_view path, CRPInstancGrp*& group);

// Resolves a group name written in the context of a group: "G" is the
// context group; a name ending in 'G' is the path before the 'G' followed by
// ':' and the context group's own path; any other name is an absolute path.
bool ResolveGroupName(std::string_view name, CRPInstancGrp* context, CRPInstancGrp*& group);

// A path written relative to a group: the path, ':' and the group's own path
// (the path alone at the top level).
std::string CompleteGroupPath(std::string_view path, const CRPInstancGrp* group);
